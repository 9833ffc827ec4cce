// The image view: zoom, the scroll positions kept per work mode, the overlay
// switches of the Preview section, presses on the image and the thumbnail, the
// cursor readout in the status bar and the full-screen toggle.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>

#include <algorithm>
#include <cstdint>

#include "image/renderOps.h"
#include "image/viewGeometry.h"
#include "window/borderLayout.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"

// --- zoom -------------------------------------------------------------------

void TARVO::zoomFitWindow()
{
    if (ix.zoomMode == ZoomFit)
        return;
    ix.zoomMode = ZoomFit;
    scrollArea_ImgShow->setWidgetResizable(true);
}

void TARVO::chooseZoom(double factor)
{
    if (singleZoom == factor && ix.zoomMode == ZoomFixed)
        return;
    ix.zoomFactor = factor;
    singleZoom = factor;
    ix.zoomMode = ZoomFixed;
    // The live display applies the factor to its next frame.
    if (ix.camStreamMode == StreamSingle)
        setZoomFactor(factor);
}

void TARVO::zoom0_25X()
{
    chooseZoom(0.25);
}
void TARVO::zoom0_5X()
{
    chooseZoom(0.5);
}
void TARVO::zoom0_75X()
{
    chooseZoom(0.75);
}
void TARVO::zoom1X()
{
    chooseZoom(1.0);
}
void TARVO::zoom1_5X()
{
    chooseZoom(1.5);
}
void TARVO::zoom2X()
{
    chooseZoom(2.0);
}

void TARVO::setZoomFactor(double factor)
{
    singleZoom = factor;
    scrollArea_ImgShow->setWidgetResizable(false);
    const cv::Size size = render::zoomedLabelSize(ix.imageX, ix.imageY, factor);
    ui->label_ImgShow->resize(size.width, size.height);
    if (ix.workMode == WorkCapture && ix.frameMode == WorkCapture && ix.frameStatus == FrameReady)
        screenViewBoxResize();
}

// --- scroll positions -------------------------------------------------------

void TARVO::hScrollBarValueChanged(int value)
{
    if (ix.workMode == WorkPreview)
        previewScrollX = value;
    else if (ix.workMode == WorkCapture)
        captureScrollX = value;
}

void TARVO::vScrollBarValueChanged(int value)
{
    if (ix.workMode == WorkPreview)
        previewScrollY = value;
    else if (ix.workMode == WorkCapture)
        captureScrollY = value;
}

// --- overlays ---------------------------------------------------------------

void TARVO::toggleOverlay(int32_t& overlaySwitch)
{
    overlaySwitch = overlaySwitch ? 0 : 1;
    // The buttons show the switches; the renderer reads the switches, so a
    // re-translated button text never turns an overlay off.
    mgrMenu->showOverlaySwitches();
    if (ix.workMode == WorkPreview && ix.frameMode == WorkPreview && ix.frameStatus == FrameReady)
        rerenderPreview();
}

void TARVO::mgrMenu_pBtn_cross_clicked()
{
    toggleOverlay(ix.showCross);
}
void TARVO::mgrMenu_pBtn_grid_clicked()
{
    toggleOverlay(ix.showGrid);
}
void TARVO::mgrMenu_pBtn_circle_clicked()
{
    toggleOverlay(ix.showCircle);
}

const uint8_t* TARVO::bufferedDisplayFrame() const
{
    const uint8_t* frame = ix.displayBuffer.get();
    if (!frame || ix.showImageX == 0 || ix.showImageY == 0 ||
        size_t(ix.showImageX) * ix.showImageY * 2 > ix.displayBuffer.bytes())
        return nullptr;
    return frame;
}

void TARVO::rerenderPreview()
{
    if (const uint8_t* frame = bufferedDisplayFrame())
        displayPreviewImage(ix.showImageX, ix.showImageY, view::kFocusBoxWidth, view::kFocusBoxHeight, focusCentreX,
                            focusCentreY, frame);
}

// --- presses ----------------------------------------------------------------

void TARVO::displayedImageMouseDown(int posX, int posY)
{
    if (ix.frameStatus != FrameReady || ix.showImageX == 0)
        return;
    if (ix.workMode == WorkPreview && ix.frameMode == WorkPreview) {
        const view::FramePoint at = view::labelScaled(posX, posY, shownPicture());
        const view::FramePoint centre = view::focusBoxCentre(at.x, at.y, ix.showImageX, ix.showImageY);
        // Inside the frame, so within 16 bits for any sensor the SDK reports.
        focusCentreX = uint16_t(std::min<int64_t>(centre.x, UINT16_MAX));
        focusCentreY = uint16_t(std::min<int64_t>(centre.y, UINT16_MAX));
        rerenderPreview();
    } else if (ix.workMode == WorkFocus && ix.frameMode == WorkFocus) {
        // The star is kept in strip-window pixels.
        const view::FramePoint at = view::labelScaled(posX, posY, shownPicture());
        if (at.x >= 0 && at.y >= 0 && at.x < 800 && at.y < 200) {
            focusStarX = int(at.x);
            focusStarY = int(at.y);
        }
        if (const uint8_t* frame = bufferedDisplayFrame())
            displayFocusImage(ix.showImageX, ix.showImageY, frame);
    }
}

view::LabelPicture TARVO::shownPicture() const
{
    view::LabelPicture shown;
    shown.labelWidth = ui->label_ImgShow->width();
    shown.labelHeight = ui->label_ImgShow->height();
    if (ix.workMode == WorkFocus) {
        // The focus label shows a window of the strip, not the whole frame.
        shown.pictureWidth = uint32_t(focusWindowWidth);
        shown.pictureHeight = uint32_t(focusWindowRows);
        shown.originX = focusWindowX0;
    } else {
        shown.pictureWidth = ix.imageX;
        shown.pictureHeight = ix.imageY;
    }
    return shown;
}

// --- event filter, cursor readout, resize -----------------------------------

void TARVO::setImageMouseTracking(bool on)
{
    ui->label_ImgShow->setMouseTracking(on);
    scrollArea_ImgShow->setMouseTracking(on);
    ui->centralWidget->setMouseTracking(on);
    setMouseTracking(on);
}

bool TARVO::eventFilter(QObject* watched, QEvent* event)
{
    if (ui && watched == ui->label_ImgShow) {
        switch (event->type()) {
        case QEvent::Enter: setImageMouseTracking(true); break;
        case QEvent::Leave:
            setImageMouseTracking(false);
            statusCursorPos->clear();
            statusPixelValue->clear();
            break;
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
                displayedImageMouseDown(view::roundHalfUp(e->localPos().x()), view::roundHalfUp(e->localPos().y()));
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: toggleFullScreen(); break;
        case QEvent::Resize: updateImageLabelOpacity(); break;
        case QEvent::Paint:
            if (paintShownImage(static_cast<QPaintEvent*>(event)->rect()))
                return true;
            if (ui->label_ImgShow->testAttribute(Qt::WA_OpaquePaintEvent)) {
                // A pixmap set on the label behind showLabelPixmap's back:
                // painted again, with the background beneath it.
                ui->label_ImgShow->setAttribute(Qt::WA_OpaquePaintEvent, false);
                ui->label_ImgShow->update();
                return true;
            }
            break;
        default: break;
        }
    } else if (mgrMenu && watched == mgrMenu->ui->img_screenView && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            if (ix.workMode == WorkCapture) {
                viewBoxCentreX = view::roundHalfUp(e->localPos().x());
                viewBoxCentreY = view::roundHalfUp(e->localPos().y());
                screenViewBoxResize();
            }
            return true;
        }
    } else if (ui && watched == ui->image1_focusAssistant && event->type() == QEvent::MouseButtonDblClick) {
        focusAssistantImageDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TARVO::toggleFullScreen()
{
    ++fullScreenCount;
    if (fullScreenCount % 2 == 1) {
        // The side panel leaves the layout but stays where it was.
        borderLayout->removeWidget(ui->scrollArea_manager);
        borderLayout->removeWidget(mainMenu);
        borderLayout->removeWidget(ui->statusBar);
        mainMenu->hide();
        ui->statusBar->hide();
        ix.savedZoomMode = ix.zoomMode;
        ix.zoomMode = ZoomFit;
        // A capture frame fills the screen at once; the other views take the
        // fit mode with their next frame.
        if (ix.camStreamMode == StreamSingle && ix.workMode == WorkCapture)
            scrollArea_ImgShow->setWidgetResizable(true);
        showFullScreen();
    } else {
        borderLayout->addWidgetAt(ui->scrollArea_manager, BorderLayout::West);
        borderLayout->addWidgetAt(mainMenu, BorderLayout::North);
        borderLayout->addWidgetAt(ui->statusBar, BorderLayout::South);
        mainMenu->show();
        ui->statusBar->show();
        showNormal();
        ix.zoomMode = ix.savedZoomMode;
        if (ix.zoomMode == ZoomFit)
            scrollArea_ImgShow->setWidgetResizable(true);
        else
            setZoomFactor(ix.zoomFactor);
    }
}

const uint8_t* TARVO::stretchedPixels(uint32_t width, uint32_t height, size_t& stride) const
{
    // A plain grey capture is shown as its grey, a colour capture's mosaic
    // is the window's own; the other renders stretch into the shared buffer
    // when it holds the frame, else into pixels of their own.
    const bool shown = shownImage_.width() == int(width) && shownImage_.height() == int(height) &&
                       ui->label_ImgShow->pixmap(Qt::ReturnByValue).isNull();
    if (shown && shownImage_.format() == QImage::Format_Grayscale8) {
        stride = size_t(shownImage_.bytesPerLine());
        return shownImage_.constBits();
    }
    if (shown && shownImage_.constBits() == capturePicture_.constBits() && captureGrey_.cols == int(width) &&
        captureGrey_.rows == int(height)) {
        stride = captureGrey_.step;
        return captureGrey_.data;
    }
    stride = width;
    const size_t need = size_t(width) * height;
    if (ix.stretchedBuffer && ix.stretchedBuffer.bytes() >= need)
        return ix.stretchedBuffer.get();
    if (ownGrey_.data && size_t(ownGrey_.cols) * size_t(ownGrey_.rows) == need)
        return ownGrey_.data;
    return nullptr;
}

void TARVO::showCursorReadout(int labelX, int labelY)
{
    const auto at = view::labelToFrame(labelX, labelY, shownPicture(), ix.imageX, ix.imageY);
    size_t stride = 0;
    const uint8_t* grey = stretchedPixels(ix.imageX, ix.imageY, stride);
    if (!at || !grey) {
        // Between the label's edge and the viewport, or past the last pixel.
        statusCursorPos->clear();
        statusPixelValue->clear();
        return;
    }
    statusCursorPos->setText(QStringLiteral("(%1,%2)").arg(at->x).arg(at->y));
    const QString v = QString::number(grey[size_t(at->y) * stride + size_t(at->x)]);
    statusPixelValue->setText(tr("i:") + v + QStringLiteral("  ") + tr("r:") + v + QStringLiteral(",") + tr("g:") + v +
                              QStringLiteral(",") + tr("b:") + v);
}

void TARVO::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    if (ix.workMode != ix.frameMode || ix.frameStatus != FrameReady)
        return;
    QLabel* label = ui->label_ImgShow;
    if (!isAncestorOf(label))
        return;
    // Mapped through the widget tree, so the scroll area's frame and the
    // label's scroll offset are both accounted for.
    const QPoint inWindow(view::roundHalfUp(event->localPos().x()), view::roundHalfUp(event->localPos().y()));
    const QPoint inLabel = label->mapFrom(this, inWindow);
    showCursorReadout(inLabel.x(), inLabel.y());
}

void TARVO::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (ix.workMode == WorkCapture && mgrMenu && scrollArea_ImgShow)
        screenViewBoxResize();
}
