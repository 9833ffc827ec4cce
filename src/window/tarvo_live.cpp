// The live display: the 30 ms display timer and the 500 ms histogram timer turn
// the live thread's display and histogram copies into pictures, and the live
// thread's start and stop around the panel's live switches.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <memory>

#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "image/liveFrame.h"
#include "image/renderOps.h"
#include "window/managementMenu.h"

namespace {
// A live thread ends within this time once its stop flag is set: the SDK's
// frame read gives up after at most a few tens of milliseconds.
constexpr unsigned long kLiveStopTimeoutMs = 3000;
}  // namespace

void TARVO::displayLiveImage()
{
    const std::lock_guard<std::mutex> lock(displayMutex);
    const live::Format f {ix.showImageX, ix.showImageY, ix.showImageBpp, ix.showImageChannels};
    // Nothing yet since the buffers were made, or a size they cannot hold.
    if (!live::usable(f, ix.displayBuffer.bytes()) || f.width > 20000 || f.height > 20000)
        return;
    // The picture is kept from tick to tick and painted by the label as it
    // is: a fresh 32-bit picture of 26 megapixels, or a pixmap made of it,
    // costs more in first touches of new memory than the timer period.
    // The last picture shares the pixels; let go of it so they are refilled in place.
    if (liveImage)
        *liveImage = QImage();
    if (!ensurePicture(livePicture_, int(f.width), int(f.height)))
        return;
    QImage& picture = livePicture_;
    const int code = live::displayConversion(ix.isColor, f.channels, ix.ConvertColor, ix.bayerPattern);
    double mean = 0;
    try {
        // Grey to three equal channels and then to 32 bits is the grey
        // word itself: one pass. Only a demosaic needs the 8-bit mosaic
        // and its colour image (kept from tick to tick).
        if (code < 0 || code == cv::COLOR_GRAY2BGR) {
            mean = live::stretchToRgb32(ix.displayBuffer.get(), f, ix.stretchLut, picture.bits(),
                                        size_t(picture.bytesPerLine()));
        } else {
            // A grey capture's work image is its picture, a colour
            // capture's the mosaic its picture is made from: the live frames
            // get pixels of their own.
            if (greyView.data == capturePicture_.constBits() || greyView.data == captureGrey_.data)
                greyView.release();
            mean = live::stretch(ix.displayBuffer.get(), f, ix.stretchLut, greyView);
            render::convertForDisplay(greyView, colorView, code);
            live::toRgb32(colorView, picture.bits(), size_t(picture.bytesPerLine()));
        }
    } catch (const cv::Exception&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!liveImage)
        liveImage = new QImage;
    *liveImage = picture;
    showImage(picture);
    if (ix.zoomMode == ZoomFit) {
        scrollArea_ImgShow->setWidgetResizable(true);
    } else {
        ui->label_ImgShow->setMaximumSize(16777215, 16777215);
        scrollArea_ImgShow->setWidgetResizable(false);
        ui->label_ImgShow->resize(int(f.width * ix.zoomFactor), int(f.height * ix.zoomFactor));
    }
    statusImageSize->setText(QStringLiteral("%1x%2").arg(f.width).arg(f.height));
    statusMean->setText(QStringLiteral("AVG : ") + QString::number(mean, 'f', 1));
}

void TARVO::displayHistogramImageLive()
{
    const std::lock_guard<std::mutex> lock(histMutex);
    const live::Format f {ix.histImageX, ix.histImageY, ix.histImageBpp, ix.histImageChannels};
    uint32_t counts[256];
    // A copy the buffer cannot hold counts nothing: an empty bar image.
    live::greyHistogram(live::usable(f, ix.histBuffer.bytes()) ? ix.histBuffer.get() : nullptr, f, counts);
    cv::Mat bars;
    try {
        render::renderHistogram(counts, bars);
    } catch (const cv::Exception&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    const std::unique_ptr<QImage> image(matToQImage(bars));
    if (!image)
        return;
    mgrMenu->ui->img_hist->clear();
    showPanelPixmap(mgrMenu->ui->img_hist, QPixmap::fromImage(*image));
}

bool TARVO::stopLiveThread(LiveStreamStop* streamStop)
{
    if (streamStop)
        *streamStop = LiveStreamStop::NotSent;
    if (!liveCapThread || !liveCapThread->isRunning())
        return true;
    if (!liveCapThread->stopAndWait(kLiveStopTimeoutMs)) {
        // A frame read that does not return: stopping the camera's stream ends
        // it, then the thread gets one more chance.
        writeLog("TARVOWARNING | %s | %s | live thread did not end; stopping the stream", __FILE__, __func__);
        const bool stopped = sdk::StopKAVRINLive(camHandle) != KAVRIN_FAILURE;
        if (streamStop)
            *streamStop = stopped ? LiveStreamStop::Stopped : LiveStreamStop::Failed;
        if (!liveCapThread->stopAndWait(kLiveStopTimeoutMs)) {
            writeLog("TARVOWARNING | %s | %s | live thread still runs", __FILE__, __func__);
            if (statusEvents)
                statusEvents->setText(tr("Live thread did not stop; reconnect after it ends"));
            return false;
        }
    }
    // The finished thread deletes itself; the next start needs a fresh object.
    makeLiveCapThread();
    endPendingLiveSaves();
    return true;
}

void TARVO::startLiveThread()
{
    if (!liveCapThread)
        makeLiveCapThread();
    if (!liveCapThread->isRunning())
        liveCapThread->start(QThread::InheritPriority);
}
