// Drawing services shared by the renderers: chart background, image wrapping
// and the false-colour palettes.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "image/renderOps.h"

// Draws chart backgrounds, wraps OpenCV images for Qt and keeps the 256-colour table used for
// false colour. The palette buttons go through loadFalseColorTable, which shows the chosen bitmap
// and copies its colours into ix.palette; the member applyFalseColor reads that table at its next
// call.
void drawChartGrid(QImage& image)
{
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.setBrush(QBrush(QColor(10, 10, 10), Qt::SolidPattern));
    painter.setPen(QPen(QColor(128, 128, 128), 4, Qt::SolidLine));
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.setPen(QPen(QColor(64, 64, 64), 1, Qt::SolidLine));
    // Integer division sets the spacing: a height of 100 gives lines at 0, 25, 50 and 75. Below 4
    // rows or 6 columns the step is 0, and the break inside the loop keeps it from running
    // forever.
    const int s = h / 4, t = w / 6;
    for (int y = 0; y < h; y += s) {
        painter.drawLine(0, y, w, y);
        if (s == 0)
            break;
    }
    for (int x = 0; x < w; x += t) {
        painter.drawLine(x, 0, x, h);
        if (t == 0)
            break;
    }
}

void TARVO::drawChartGrid(QImage* image)
{
    if (image)
        ::drawChartGrid(*image);
}

// The QImage shares the mat's pixels, so the mat must outlive it; the caller deletes the returned
// object. Rows must lie without padding, as the stride comes from the column count. Three-channel
// data is read as R, G, B.
QImage* TARVO::matToQImage(const cv::Mat& mat)
{
    const int elem = mat.depth() == CV_16U || mat.depth() == CV_16S ? 2 : 1;
    if (mat.channels() == 1)
        return new QImage(mat.data, mat.cols, mat.rows, mat.cols * elem, QImage::Format_Indexed8);
    if (mat.channels() == 3)
        return new QImage(mat.data, mat.cols, mat.rows, 3 * mat.cols * elem, QImage::Format_RGB888);
    return nullptr;
}

void applyFalseColor(const cv::Mat& src, cv::Mat& dst, const uint8_t (&palette)[256][3])
{
    // One palette pass for the whole program: the capture render's false
    // colour uses the same function.
    render::applyFalseColour(src, dst, palette);
}

void TARVO::applyFalseColor(const cv::Mat& src, cv::Mat& dst)
{
    ::applyFalseColor(src, dst, ix.palette);
}

// A missing or too small bitmap returns false before the table is touched, so the earlier palette
// stays.
bool loadPaletteTable(const QString& resourceName, uint8_t (&palette)[256][3])
{
    const QImage bitmap(QStringLiteral(":/image/") + resourceName);
    if (bitmap.width() < 256 || bitmap.height() < 4)
        return false;
    for (int i = 0; i < 256; ++i) {
        // Column i of the fourth row gives the colour for level i, stored blue first in OpenCV's
        // channel order.
        const QRgb c = bitmap.pixel(i, 3);
        palette[i][0] = uint8_t(qBlue(c));
        palette[i][1] = uint8_t(qGreen(c));
        palette[i][2] = uint8_t(qRed(c));
    }
    return true;
}

void TARVO::loadFalseColorTable(const QString& name)
{
    ui->falseColor_focusAssistant->setPixmap(QPixmap(QStringLiteral(":/image/") + name));
    loadPaletteTable(name, ix.palette);
}

void TARVO::on_pBtn_linear_clicked()
{
    loadFalseColorTable(QStringLiteral("Linear.bmp"));
}
void TARVO::on_pBtn_thermal_clicked()
{
    loadFalseColorTable(QStringLiteral("ThermalMAP.bmp"));
}
void TARVO::on_pBtn_false_clicked()
{
    loadFalseColorTable(QStringLiteral("FalseColor.bmp"));
}
void TARVO::on_pBtn_invert_clicked()
{
    loadFalseColorTable(QStringLiteral("NegativeFilm.bmp"));
}
