// The focus assistant: the shown window of the focus strip, the enlarged star
// in false colour, its FWHM and peak with their history charts, and the
// star's profile in the screen-view label. The measurement itself is
// image/focusMeasure; this file hands it the pixels and draws the results.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <memory>

#include "image/focusMeasure.h"
#include "image/stretch.h"
#include "window/managementMenu.h"

namespace {

// Qt drawing on the opaque pictures of the charts and the profile: SourceIn
// paints the pen colour as it is.
void drawOnPicture(QLabel* label, const std::function<void(QPainter&)>& draw, bool labelSized = false)
{
    QImage picture = label->pixmap(Qt::ReturnByValue).toImage();
    if (labelSized && (picture.width() < label->width() || picture.height() < label->height())) {
        // The screen view may still show its small placeholder: the profile
        // needs the label's whole width.
        picture = QImage(label->size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    if (picture.isNull())
        return;
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        draw(painter);
    }
    // The screen view (the one label-sized picture) as the panel shows its
    // pictures.
    if (labelSized)
        TARVO::showPanelPixmap(label, QPixmap::fromImage(picture));
    else
        label->setPixmap(QPixmap::fromImage(picture));
}

QPoint toQt(cv::Point p)
{
    return QPoint(p.x, p.y);
}

}  // namespace

void TARVO::displayFocusImage(uint32_t width, uint32_t height, const uint8_t* data)
{
    if (!data || width == 0 || height == 0)
        return;
    // The whole strip stretched (the cursor readout reads it), then only the
    // shown window made three-channel.
    cv::Mat grey;
    const size_t need = size_t(width) * height;
    if (ix.stretchedBuffer && ix.stretchedBuffer.bytes() >= need) {
        grey = cv::Mat(int(height), int(width), CV_8UC1, ix.stretchedBuffer.get());
    } else {
        ownGrey_.create(int(height), int(width), CV_8UC1);
        grey = ownGrey_;
    }
    stretch::stretch16(data, need, ix.stretchLut, grey.data);

    const focus::StripWindow win = focus::stripWindow(focusCentreX, ix.maxBinX, width);
    // A strip lower than 200 rows (a small sensor) is shown with its own rows.
    const int rows = std::min<int>(int(height), focus::kStripRows);
    focusWindowX0 = win.x0;
    focusWindowWidth = win.width;
    focusWindowRows = rows;
    cv::Mat window;
    cv::cvtColor(grey(cv::Rect(win.x0, 0, win.width, rows)), window, cv::COLOR_GRAY2BGR);

    analyzeFocusStar(window);
    statusImageSize->setText(QStringLiteral("%1x%2").arg(win.width).arg(rows));

    cv::cvtColor(window, focusWindowRgb_, cv::COLOR_BGR2RGB);
    delete focusImage;
    focusImage = matToQImage(focusWindowRgb_);
    if (focusImage) {
        QLabel* label = ui->label_ImgShow;
        label->setMaximumHeight(rows);
        label->setMaximumWidth(win.width);
        scrollArea_ImgShow->setWidgetResizable(false);
        showLabelPixmap(QPixmap::fromImage(*focusImage));
        label->adjustSize();
    }
}

void TARVO::analyzeFocusStar(const cv::Mat& window)
{
    const focus::StarAnalysis star = focus::analyseStar(window, focusStarX, focusStarY, starNearestZoom, focusStats);
    focusStarX = star.star.starX;
    focusStarY = star.star.starY;
    if (star.enlarged.empty())
        return;
    focusStatsCurrent = star.current;
    const FocusStats& s = focusStats;

    cv::Mat coloured;
    applyFalseColor(star.enlarged, coloured);

    // History charts; a stale FWHM gets no point and its value shows a dash.
    const focus::HistoryStep step = focus::advanceHistory(focusHistory, s, focusStatsCurrent);
    if (step.drawFwhm) {
        drawOnPicture(ui->image2_focusAssistant, [&](QPainter& p) {
            p.setPen(QPen(QColor(255, 0, 0), 2));
            p.drawLine(toQt(step.fwhmFrom), toQt(step.fwhmTo));
        });
    }
    ui->fwhm_value_focusAssistant->setText(focusStatsCurrent ? QString::number(s.fwhm) : QString::fromUtf8("\u2013"));
    drawOnPicture(ui->image3_focusAssistant, [&](QPainter& p) {
        p.setPen(QPen(QColor(0, 0, 255), 1));
        p.drawLine(toQt(step.peakFrom), toQt(step.peakTo));
    });
    ui->peak_value_focusAssistant->setText(QString::number(s.range));
    if (step.cleared) {
        QImage chart(QStringLiteral(":/image/black.bmp"));
        drawChartGrid(&chart);
        ui->image2_focusAssistant->setPixmap(QPixmap::fromImage(chart));
        ui->image3_focusAssistant->setPixmap(QPixmap::fromImage(chart));
    }

    // The star's horizontal profile in the screen-view label (larger values lower).
    drawOnPicture(
        mgrMenu->ui->img_screenView,
        [&](QPainter& p) {
            p.setPen(QPen(QColor(0, 255, 0), 1));
            p.setBrush(QColor(0, 0, 0));
            p.drawRect(0, 0, 248, 248);
            QPolygon profile;
            profile << QPoint(0, 0);
            for (int i = 0; i < focus::kEnlargedSize; ++i)
                profile << QPoint(i, std::min<int>(s.horizontalProfile[i], 249));
            p.drawPolyline(profile);
            p.setPen(QPen(QColor(255, 0, 0), 1));
            p.drawLine(0, s.min, 249, s.min);
            p.setPen(QPen(QColor(255, 255, 0), 1));
            p.drawLine(s.maxX, 0, s.maxX, 249);
            p.setPen(QPen(QColor(255, 0, 0), 1));
            p.drawLine(s.left, 0, s.left, 249);
            p.drawLine(s.right, 0, s.right, 249);
        },
        true);

    // The peak ringed on the false-coloured star.
    cv::circle(coloured, cv::Point(s.maxX, s.maxY), 5, cv::Scalar(255, 0, 0), 1);
    cv::cvtColor(coloured, focusPatchRgb_, cv::COLOR_BGR2RGB);
    delete focusImage;
    focusImage = matToQImage(focusPatchRgb_);
    if (focusImage)
        ui->image1_focusAssistant->setPixmap(QPixmap::fromImage(*focusImage));
}

void TARVO::focusAssistantImageDblClick()
{
    starNearestZoom = !starNearestZoom;
    if (const uint8_t* frame = bufferedDisplayFrame())
        displayFocusImage(ix.showImageX, ix.showImageY, frame);
}
