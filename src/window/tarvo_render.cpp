// Single-frame rendering in the main window: the preview and capture renderers,
// the single-frame histogram, the screen-view thumbnail with its box and the
// ignore-overscan switch. The pixel work is done by the render:: functions on
// plain buffers; this file hands them the frame and the work buffers and shows
// the results in the widgets.
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "app/logging.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "image/liveFrame.h"
#include "image/parallelStripes.h"
#include "image/renderOps.h"

namespace {

// The pixels of `target` (label coordinates) in the image the painter draws
// into, when a plain copy there is what drawing an opaque 32-bit picture at
// that place would do: the raster engine paints straight into an image of
// 32-bit pixels (the window's backing store), moved by a whole number of
// pixels and not scaled, and the rectangle lies wholly inside the part of
// the image this paint may touch. Otherwise (a pixmap, a scaled screen, a
// clip that cuts the rectangle) an empty matrix: the caller draws instead.
cv::Mat paintedPixels(QPainter& painter, const QRect& target)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() || target.isEmpty())
        return cv::Mat();
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return cv::Mat();
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32)
        return cv::Mat();
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return cv::Mat();
    const QRect at = target.translated(int(t.dx()), int(t.dy()));
    const QRegion clip = engine->systemClip();
    if (!image->rect().contains(at) || clip.isEmpty() || !(QRegion(at) - clip).isEmpty())
        return cv::Mat();
    return cv::Mat(image->height(), image->width(), CV_8UC4, image->bits(),
                   size_t(image->bytesPerLine()))(cv::Rect(at.x(), at.y(), at.width(), at.height()));
}

// An opaque 32-bit picture's rows `part` (picture coordinates) drawn at
// label point `to`: copied straight into the painter's image on all cores
// where paintedPixels allows, else drawn.
void paintWords(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& part)
{
    cv::Mat into = paintedPixels(painter, QRect(to, part.size()));
    if (into.empty()) {
        painter.drawImage(to, picture, part);
        return;
    }
    const size_t bytes = size_t(part.width()) * 4;
    stripes::forEach(size_t(part.height()), 64, [&](size_t b, size_t e) {
        for (size_t y = b; y < e; ++y)
            std::memcpy(into.ptr(int(y)), picture.constScanLine(part.top() + int(y)) + size_t(part.left()) * 4, bytes);
    });
}

// A work image over one of the shared frame buffers when the frame fits it, so
// that the stretched pixels land where the rest of the window reads them;
// otherwise (no camera has sized the buffers yet) over pixels of its own.
cv::Mat workImage(const FrameBuffer<uint8_t>& buffer, uint32_t width, uint32_t height, int type, cv::Mat& own)
{
    const size_t need = size_t(width) * height * CV_ELEM_SIZE(type);
    if (buffer && buffer.bytes() >= need)
        return cv::Mat(int(height), int(width), type, buffer.get());
    own.create(int(height), int(width), type);
    return own;
}

bool hasFrame(uint32_t width, uint32_t height, const uint8_t* data)
{
    return data && width > 0 && height > 0;
}

// A CV_8UC4 image over the picture's rows at bits, or CV_8UC1 over a grey
// picture's.
cv::Mat matOver(const QImage& picture, uchar* bits)
{
    const int type = picture.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC4;
    return cv::Mat(picture.height(), picture.width(), type, bits, size_t(picture.bytesPerLine()));
}

// The picture's pixels as the renders write them (its own, detached).
cv::Mat pictureMat(QImage& picture)
{
    return matOver(picture, picture.bits());
}

// The pixels the picture shares with its copies, without a copy of its own:
// to read, or to write where every copy is to see it.
cv::Mat sharedMat(const QImage& picture)
{
    return matOver(picture, const_cast<uchar*>(picture.constBits()));
}

// A picture shown reduced is reduced to grey bytes when it is grey, else to
// words.
QImage::Format reducedFormat(const QImage& picture)
{
    return picture.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

// The words or grey bytes `part` of `picture` (picture coordinates) drawn at
// label point `to`: grey ones spread to 32-bit words straight into the
// painter's image on all cores where it allows (the painter would convert
// them on one), else through `scratch`, a picture of the part; false when
// the memory for that is not there.
bool paintPart(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& part, QImage& scratch)
{
    if (picture.format() != QImage::Format_Grayscale8) {
        paintWords(painter, to, picture, part);
        return true;
    }
    const cv::Mat shown = sharedMat(picture)(cv::Rect(part.x(), part.y(), part.width(), part.height()));
    cv::Mat into = paintedPixels(painter, QRect(to, part.size()));
    if (!into.empty()) {
        live::toRgb32(shown, into.data, into.step);
        return true;
    }
    if (scratch.size() != part.size())
        scratch = QImage(part.size(), QImage::Format_RGB32);
    if (scratch.isNull())
        return false;
    live::toRgb32(shown, scratch.bits(), size_t(scratch.bytesPerLine()));
    painter.drawImage(to, scratch);
    return true;
}

QString sizeText(uint32_t width, uint32_t height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

}  // namespace

void TARVO::displayPreviewImage(uint32_t width, uint32_t height, int boxWidth, int boxHeight, int centreX, int centreY,
                                const uint8_t* data)
{
    render::PreviewJob job;
    job.frame = data;
    job.width = width;
    job.height = height;
    job.lut = ix.stretchLut;
    job.boxWidth = boxWidth;
    job.boxHeight = boxHeight;
    job.boxCentreX = centreX;
    job.boxCentreY = centreY;
    // The overlays follow their switches, never the button texts, which a
    // re-translation of the panel would reset.
    job.cross = ix.showCross != 0;
    job.grid = ix.showGrid != 0;
    job.circle = ix.showCircle != 0;

    cv::Mat grey, picture;
    QLabel* label = ui->label_ImgShow;
    // The preview is always shown at 100 %, whatever the zoom.
    liftImageLabelLimits();
    scrollArea_ImgShow->setWidgetResizable(false);
    const bool drawn = hasFrame(width, height, data) && ensurePicture(previewPicture_, int(width), int(height));
    if (drawn) {
        grey = workImage(ix.stretchedBuffer, width, height, CV_8UC1, ownGrey_);
        picture = pictureMat(previewPicture_);
    }
    render::renderPreview(job, grey, picture, screenViewImage);
    statusImageSize->setText(sizeText(width, height));
    if (drawn) {
        showImage(previewPicture_);
        label->resize(previewPicture_.size());
    } else {
        showImage(QImage());
        label->resize(0, 0);
    }
}

bool TARVO::ensurePicture(QImage& picture, int width, int height, QImage::Format format)
{
    // The view lets go of it until it is filled again; a picture still shared
    // otherwise (a caller holds a copy) is not written over: the next one gets
    // pixels of its own.
    if (shownImage_.constBits() == picture.constBits()) {
        shownImage_ = QImage();
        pendingPicture_.clear();
        updateImageLabelOpacity();
    }
    if (picture.width() != width || picture.height() != height || picture.format() != format || !picture.isDetached())
        picture = QImage(width, height, format);
    return !picture.isNull();
}

void TARVO::showImage(const QImage& image)
{
    QLabel* label = ui->label_ImgShow;
    shownImage_ = image;
    pendingPicture_.clear();
    // The label's own pixmap (placeholder, focus strip) would be painted over it.
    if (!label->pixmap(Qt::ReturnByValue).isNull())
        label->clear();
    updateImageLabelOpacity();
    label->update();
}

void TARVO::showLabelPixmap(const QPixmap& pixmap)
{
    ui->label_ImgShow->setPixmap(pixmap);
    updateImageLabelOpacity();
}

void TARVO::showPanelPixmap(QLabel* label, const QPixmap& pixmap)
{
    label->setPixmap(pixmap);
    // A pixmap without alpha that fills the label leaves nothing of the
    // group box and panel beneath it to be seen: they are not painted
    // first, each frame.
    const QSize size = pixmap.isNull() ? QSize() : pixmap.size() / pixmap.devicePixelRatio();
    const bool covers =
        !pixmap.isNull() && !pixmap.hasAlphaChannel() && label->contentsRect() == label->rect() &&
        label->margin() == 0 &&
        (label->hasScaledContents() || (size.width() >= label->width() && size.height() >= label->height()));
    label->setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TARVO::updateImageLabelOpacity()
{
    // While the paint covers the whole label with the picture, what lies
    // beneath it (a view's worth of background, each frame) is not painted
    // first. Scaled, the picture always fills the label (it has no frame or
    // margin); unscaled only at its own size.
    QLabel* label = ui->label_ImgShow;
    const bool covers = !shownImage_.isNull() && label->pixmap(Qt::ReturnByValue).isNull() &&
                        label->contentsRect() == label->rect() &&
                        (label->hasScaledContents() || label->size() == shownImage_.size());
    label->setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

QImage TARVO::shownImage() const
{
    const QPixmap own = ui->label_ImgShow->pixmap(Qt::ReturnByValue);
    if (!own.isNull())
        return own.toImage();
    makeShownRows(0, shownImage_.height());
    return shownImage_;
}

bool TARVO::shownRowsPending() const
{
    return pendingPicture_.pending();
}

qint64 TARVO::shownImageKey() const
{
    const QPixmap own = ui->label_ImgShow->pixmap(Qt::ReturnByValue);
    return own.isNull() ? shownImage_.cacheKey() : own.cacheKey();
}

void TARVO::makeShownRows(int y0, int y1) const
{
    if (!pendingPicture_.pending())
        return;
    // Written in place: the view and the render's own image share these
    // pixels, and no copy of them leaves the window before every row is made
    // (shownImage makes them all first). The image's cache key stays: the
    // raster paint reads the pixels each time and keeps nothing by the key.
    cv::Mat picture = sharedMat(shownImage_);
    pendingPicture_.makeRows(picture, y0, y1);
}

bool TARVO::shownReducedOnPaint(QRect& area) const
{
    return reducedOnPaint(shownImage_.size(), area);
}

bool TARVO::reducedOnPaint(const QSize& picture, QRect& area) const
{
    // Drawn as the label draws a pixmap: over the whole label when its
    // contents scale, else at the top left. A picture shown smaller (fit to
    // the window, zoom below 1) is reduced by area means once per picture and
    // size, as the label smooths a pixmap, so faint stars stay visible; a
    // larger one is drawn directly, each frame pixel a block, only where the
    // paint needs it.
    const QLabel* label = ui->label_ImgShow;
    area = label->contentsRect();
    return label->hasScaledContents() && area.size() != picture && !area.isEmpty() && area.width() <= picture.width() &&
           area.height() <= picture.height();
}

bool TARVO::paintShownImage(const QRect& exposed)
{
    QLabel* label = ui->label_ImgShow;
    if (shownImage_.isNull() || !label->pixmap(Qt::ReturnByValue).isNull())
        return false;
    QPainter painter(label);
    QRect area;
    if (!shownReducedOnPaint(area)) {
        const bool unscaled = !label->hasScaledContents() || area.size() == shownImage_.size();
        if (unscaled && shownImage_.format() == QImage::Format_Grayscale8) {
            // Only the part the paint needs is spread to 32-bit words.
            const QRect part = exposed & QRect(area.topLeft(), shownImage_.size());
            if (!part.isEmpty() &&
                !paintPart(painter, part.topLeft(), shownImage_, part.translated(-area.topLeft()), shownPart_))
                return false;
        } else if (unscaled) {
            const QRect part = exposed & QRect(area.topLeft(), shownImage_.size());
            if (part.isEmpty())
                return true;
            makeShownRows(part.top() - area.top(), part.bottom() + 1 - area.top());
            paintWords(painter, part.topLeft(), shownImage_, part.translated(-area.topLeft()));
        } else {
            // The picture's rows under the exposed label rows, and one more
            // each side for the scaling's rounding.
            const QRect part = exposed & area;
            if (!part.isEmpty()) {
                const double perRow = double(shownImage_.height()) / double(area.height());
                makeShownRows(int(std::floor((part.top() - area.top()) * perRow)) - 1,
                              int(std::ceil((part.bottom() + 1 - area.top()) * perRow)) + 1);
            }
            painter.drawImage(area, shownImage_);
        }
        return true;
    }
    if (shownReducedKey_ != shownImage_.cacheKey() || shownReduced_.size() != area.size() ||
        shownReduced_.format() != reducedFormat(shownImage_)) {
        if (!reduceShown(area.size()))
            return false;
    }
    const QRect part = exposed & QRect(area.topLeft(), shownReduced_.size());
    return part.isEmpty() ||
           paintPart(painter, part.topLeft(), shownReduced_, part.translated(-area.topLeft()), shownPart_);
}

bool TARVO::reduceShown(const QSize& size, bool madeInRender)
{
    const QImage::Format format = reducedFormat(shownImage_);
    if (!madeInRender || shownReduced_.size() != size || shownReduced_.format() != format) {
        if (shownReduced_.size() != size || shownReduced_.format() != format)
            shownReduced_ = QImage(size, format);
        if (shownReduced_.isNull())
            return false;
        // A grey picture reduces in its one channel, to grey means the paint
        // spreads to words.
        const cv::Mat from = sharedMat(shownImage_);
        cv::Mat to = pictureMat(shownReduced_);
        makeShownRows(0, shownImage_.height());
        render::areaReduce(from, to);
    }
    shownReducedKey_ = shownImage_.cacheKey();
    return true;
}

void TARVO::reduceShownNow(bool madeInRender)
{
    // Made with the render rather than at the paint, right after the
    // picture; the paint takes it while the picture and the label's size
    // stay. The render's own reduction serves while the label kept the size
    // it was made for.
    QRect area;
    if (shownReducedOnPaint(area))
        reduceShown(area.size(), madeInRender);
}

void TARVO::liftImageLabelLimits()
{
    // A frame of another mode redrawn in focus mode stays in the focus
    // layout's strip above the focus assistant.
    if (ix.workMode == WorkFocus)
        return;
    ui->label_ImgShow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TARVO::renderCaptureImageData(uint32_t width, uint32_t height, const uint8_t* data)
{
    render::CaptureJob job;
    job.frame = data;
    job.width = width;
    job.height = height;
    job.lut = ix.stretchLut;
    // The binning the held frame was taken with: the panel's may have changed
    // since (a work-mode switch redraws a frame of another mode).
    job.conversion =
        render::captureConversion(ix.ConvertColor != 0, ix.bayerPattern, ix.frameRecord.binx, ix.frameRecord.biny);
    job.drawEffectiveArea = ix.IgnoreOverScanArea != 0;
    if (mainMenu && mainMenu->actionNoiseAnalyse->isChecked())
        job.annotate = [this, width, height](cv::Mat& picture) { ImageAnalyze(picture, width, height); };
    job.effectiveArea = ix.effectiveArea;

    render::CaptureTargets targets;
    // A plain grey frame is shown as its 8-bit grey: a quarter of the bytes
    // of a 32-bit picture to write, and the readout reads it there.
    const bool greyPicture = render::pictureIsGrey(job);
    const bool drawn =
        hasFrame(width, height, data) && ensurePicture(capturePicture_, int(width), int(height),
                                                       greyPicture ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (drawn && greyPicture) {
        targets.grey =
            cv::Mat(int(height), int(width), CV_8UC1, capturePicture_.bits(), size_t(capturePicture_.bytesPerLine()));
    } else if (drawn) {
        // The mosaic stays with the picture, whose rows are made from it as
        // the view shows them when the render leaves them.
        captureGrey_.create(int(height), int(width), CV_8UC1);
        targets.grey = captureGrey_;
        targets.picture = pictureMat(capturePicture_);
    }
    targets.demosaiced = colorView;
    targets.thumbnail = screenViewImage;
    // Fit to a window smaller than the frame, the paint shows the picture
    // reduced to the label: made in the render's pass, at the label's size
    // now (which the fit keeps from frame to frame), straight into the words
    // the paint draws. Until the picture is shown they belong to no picture.
    QRect viewArea;
    if (drawn && ix.zoomMode == ZoomFit && scrollArea_ImgShow->widgetResizable() &&
        reducedOnPaint(QSize(int(width), int(height)), viewArea)) {
        const QImage::Format format = reducedFormat(capturePicture_);
        if (shownReduced_.size() != viewArea.size() || shownReduced_.format() != format)
            shownReduced_ = QImage(viewArea.size(), format);
        shownReducedKey_ = 0;
        if (!shownReduced_.isNull())
            targets.viewReduced = pictureMat(shownReduced_);
    }
    // A colour picture is left to the paint where it shows only part of its
    // rows: fit to the window, reduced by the render; at a zoom that does not
    // reduce it, in a label taller than the viewport (as wide as it gets:
    // with a horizontal scroll bar when the label is wider). Drawn or reduced
    // whole, it is made in the pass.
    if (drawn && !greyPicture) {
        if (ix.zoomMode == ZoomFit) {
            targets.deferPicture = !targets.viewReduced.empty();
        } else {
            cv::Size zoomed = render::zoomedLabelSize(ix.imageX, ix.imageY, singleZoom);
            if (ix.workMode == WorkFocus) {
                // The focus layout keeps the label in its strip.
                const QSize most = ui->label_ImgShow->maximumSize();
                zoomed = cv::Size(std::min(zoomed.width, most.width()), std::min(zoomed.height, most.height()));
            }
            QSize viewport = scrollArea_ImgShow->maximumViewportSize();
            if (zoomed.width > viewport.width())
                viewport.rheight() -= scrollArea_ImgShow->horizontalScrollBar()->sizeHint().height();
            const bool reduced = zoomed.width <= int(width) && zoomed.height <= int(height) &&
                                 (zoomed.width != int(width) || zoomed.height != int(height));
            targets.deferPicture = !reduced && zoomed.height > viewport.height();
        }
    }
    // A frame there is no picture for renders as none: a blank view and thumbnail.
    if (!drawn)
        job.frame = nullptr;
    render::renderCapture(job, targets);
    // The stretch pass counted the histogram of this frame; the histogram
    // image drawn next takes it instead of reading the frame again.
    std::copy(targets.histogram, targets.histogram + 256, renderedHistogram);
    renderedHistogramFrame = drawn ? data : nullptr;
    renderedHistogramSamples = size_t(width) * height;
    greyView = targets.grey;
    colorView = targets.demosaiced;
    screenViewImage = targets.thumbnail;
    statusImageSize->setText(sizeText(width, height));

    if (!drawn) {
        showImage(QImage());
        return;
    }
    showImage(capturePicture_);
    pendingPicture_.reset(targets.deferred);
    QLabel* label = ui->label_ImgShow;
    if (ix.zoomMode == ZoomFit) {
        scrollArea_ImgShow->setWidgetResizable(true);
    } else {
        liftImageLabelLimits();
        scrollArea_ImgShow->setWidgetResizable(false);
        const cv::Size zoomed = render::zoomedLabelSize(ix.imageX, ix.imageY, singleZoom);
        label->resize(zoomed.width, zoomed.height);
    }
    reduceShownNow(!targets.viewReduced.empty());
}

void TARVO::drawHistogram(uint32_t width, uint32_t height, const uint8_t* data)
{
    uint32_t counts[256] = {};
    if (hasFrame(width, height, data)) {
        if (data == renderedHistogramFrame && size_t(width) * height == renderedHistogramSamples)
            std::copy(renderedHistogram, renderedHistogram + 256, counts);
        else
            render::highByteHistogram(data, size_t(width) * height, counts);
    }
    renderedHistogramFrame = nullptr;  // good for the one frame just rendered
    cv::Mat bars;
    try {
        render::renderHistogram(counts, bars);
    } catch (const std::bad_alloc&) {
        return;  // no memory for the picture: the counts keep the last frame's
    } catch (const cv::Exception&) {
        return;
    }
    std::copy(counts, counts + 256, ix.histogram);
    const std::unique_ptr<QImage> image(matToQImage(bars));
    if (image)
        showPanelPixmap(mgrMenu->ui->img_hist, QPixmap::fromImage(*image));
}

void TARVO::drawScreenViewBox(int width, int height, int centreX, int centreY)
{
    // Drawn on a copy, so that moving the box does not re-render the frame.
    cv::Mat shown;
    render::drawScreenViewBox(screenViewImage, shown, width, height, centreX, centreY);
    const std::unique_ptr<QImage> image(shown.empty() ? nullptr : matToQImage(shown));
    if (image)
        showPanelPixmap(mgrMenu->ui->img_screenView, QPixmap::fromImage(*image));
}

void TARVO::screenViewBoxResize()
{
    const QLabel* thumb = mgrMenu->ui->img_screenView;
    const QLabel* label = ui->label_ImgShow;
    const cv::Size thumbSize(thumb->width(), thumb->height());
    const cv::Size labelSize(label->width(), label->height());
    const cv::Size box = render::viewBoxFromWidgets(
        thumbSize, cv::Size(scrollArea_ImgShow->width(), scrollArea_ImgShow->height()), labelSize);
    viewBoxWidth = box.width;
    viewBoxHeight = box.height;
    drawScreenViewBox(viewBoxWidth, viewBoxHeight, viewBoxCentreX, viewBoxCentreY);
    writeLog("KAVRINTARVO | %s | %s | WorkMode_Capture", __FILE__, "screenViewBoxResize");
    const cv::Point scroll =
        render::scrollFromViewBox(cv::Point(viewBoxCentreX, viewBoxCentreY), box, thumbSize, labelSize);
    scrollArea_ImgShow->horizontalScrollBar()->setValue(scroll.x);
    scrollArea_ImgShow->verticalScrollBar()->setValue(scroll.y);
}

void TARVO::screenViewAreaMouseDown(int posX, int posY)
{
    if (ix.workMode != WorkCapture)
        return;
    viewBoxCentreX = posX;
    viewBoxCentreY = posY;
    screenViewBoxResize();
}

void TARVO::ignoreOverScanAreaClicked(bool checked)
{
    ix.IgnoreOverScanArea = checked ? 1 : 0;
    if (!render::overscanToggleRerenders(ix.workMode, ix.frameMode, ix.frameStatus))
        return;
    const uint8_t* frame = ix.displayBuffer.get();
    if (!frame || size_t(ix.showImageX) * ix.showImageY * 2 > ix.displayBuffer.bytes())
        return;
    renderCaptureImageData(ix.showImageX, ix.showImageY, frame);
    // The box keeps marking the part of the frame the view shows.
    drawScreenViewBox(viewBoxWidth, viewBoxHeight, viewBoxCentreX, viewBoxCentreY);
}
