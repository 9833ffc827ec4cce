// Single-frame rendering in the main window: what the image view, the
// screen-view thumbnail and the histogram show for a buffered frame, and the
// stretch handlers that re-render it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "image/liveFrame.h"
#include "image/regionStats.h"
#include "image/renderOps.h"
#include "image/stretch.h"
#include "syntheticFrames.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

namespace {

struct RenderTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        p = mgrMenu->ui;
        window->buildStretchLut(0, 65535);
    }
    void TearDown() override
    {
        window.reset();
        setApplicationFolderForTests(QString());
    }

    // A star field of the size the fit-to-window tests take (larger than the
    // label, so the paint reduces it), of the given colour pattern (0 mono).
    static std::vector<uint8_t> viewStarField(int w, int h, int pattern)
    {
        synth::StarField f;
        f.width = w;
        f.height = h;
        f.stars = 80;
        f.sky = 6000;
        f.noise = 300;
        f.bayerPattern = pattern;
        return synth::starField16LE(f);
    }

    // The frame as the download thread leaves it: in the display buffer with
    // its geometry, marked good, taken in `mode`. The raw buffer holds other
    // bytes, so a render from the wrong buffer shows.
    void bufferFrame(const std::vector<uint8_t>& le, uint32_t w, uint32_t h, int mode)
    {
        ASSERT_TRUE(ix.displayBuffer.allocate(le.size()));
        std::memcpy(ix.displayBuffer.get(), le.data(), le.size());
        ASSERT_TRUE(ix.rawBuffer.allocate(le.size()));
        std::memset(ix.rawBuffer.get(), 0xA5, le.size());
        ix.showImageX = ix.imageX = w;
        ix.showImageY = ix.imageY = h;
        ix.workMode = mode;
        ix.frameMode = mode;
        ix.frameStatus = FrameReady;
        window->placeholderShown = false;
    }

    QImage shown() const { return window->shownImage().convertToFormat(QImage::Format_RGB888); }
    qint64 shownKey() const { return window->shownImage().cacheKey(); }
    QImage thumbnailShown() const
    {
        return p->img_screenView->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888);
    }

    // The frame stretched through the current table, as the renderer's grey.
    static cv::Mat stretched(const std::vector<uint8_t>& le, int w, int h)
    {
        cv::Mat grey(h, w, CV_8UC1);
        stretch::stretch16(le.data(), size_t(w) * h, ix.stretchLut, grey.data);
        return grey;
    }

    // Pixels of the top-left corner both cover where a painted image is not
    // the 32-bit picture want (the Format_RGB32 bytes: blue, green, red, 255).
    static int differingPixels(const QImage& painted, const cv::Mat& want)
    {
        int bad = 0;
        for (int y = 0; y < std::min(want.rows, painted.height()); ++y)
            for (int x = 0; x < std::min(want.cols, painted.width()); ++x) {
                const cv::Vec4b m = want.at<cv::Vec4b>(y, x);
                bad += painted.pixel(x, y) != qRgb(m[2], m[1], m[0]);
            }
        return bad;
    }

    // The bytes of a shown RGB888 image, row by row, against a 3-channel Mat.
    static bool sameBytes(const QImage& img, const cv::Mat& bgr)
    {
        if (img.width() != bgr.cols || img.height() != bgr.rows)
            return false;
        for (int y = 0; y < bgr.rows; ++y)
            if (std::memcmp(img.constScanLine(y), bgr.ptr<uint8_t>(y), size_t(bgr.cols) * 3) != 0)
                return false;
        return true;
    }

    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
};

std::vector<uint8_t> flatFrame(uint32_t w, uint32_t h, uint16_t v)
{
    return synth::toLittleEndian(std::vector<uint16_t>(size_t(w) * h, v));
}

}  // namespace

// --- capture renderer ---------------------------------------------------------

TEST_F(RenderTest, CaptureDebayersByPatternAndShowsTheFirstByteAsRed)
{
    // A sky much redder than it is blue. OpenCV names a Bayer code by the
    // colours of the second row's second and third pixels, not by pixel (0,0),
    // so each code of the pattern table leaves the red sites in the first byte
    // of the pixel; the capture view shows the first byte as red without a
    // swap, and so the sky shows red. A mosaic read with the wrong phase shows
    // blue or green instead.
    struct Case {
        int pattern;
        uint32_t bin;
        uint8_t convert;
        int code;
        bool colour;
    };
    const Case cases[] = {
        {1, 1, 1, cv::COLOR_BayerGB2BGR_VNG, true},
        {2, 1, 1, cv::COLOR_BayerGR2BGR_VNG, true},
        {3, 1, 1, cv::COLOR_BayerBG2BGR_VNG, true},
        {4, 1, 1, cv::COLOR_BayerRG2BGR_VNG, true},
        // Binned: bilinear, with the pattern's code (same-colour pixels are binned).
        {3, 2, 1, cv::COLOR_BayerBG2BGR, true},
        {4, 2, 1, cv::COLOR_BayerRG2BGR, true},
        {1, 3, 1, cv::COLOR_BayerGB2BGR, true},
        {2, 3, 1, cv::COLOR_BayerGR2BGR, true},
        {0, 1, 1, cv::COLOR_GRAY2BGR, false},  // unknown pattern stays grey
        {5, 1, 1, cv::COLOR_GRAY2BGR, false},
        {3, 1, 0, cv::COLOR_GRAY2BGR, false},  // conversion off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " bin " << c.bin << " convert "
                                        << int(c.convert));
        synth::StarField f;
        f.width = 320;
        f.height = 240;
        f.stars = 30;
        f.sky = 12000;
        f.noise = 30;
        f.bayerPattern = c.pattern >= 1 && c.pattern <= 4 ? c.pattern : 3;
        f.red = 1.0;
        f.green = 0.55;
        f.blue = 0.2;
        const auto le = synth::starField16LE(f);
        bufferFrame(le, 320, 240, WorkCapture);
        ix.ConvertColor = c.convert;
        ix.bayerPattern = c.pattern;
        // The frame's own binning counts, not the panel's.
        ix.frameRecord.binx = ix.frameRecord.biny = c.bin;
        ix.binx = ix.biny = 4;
        window->renderCaptureImageData(ix.showImageX, ix.showImageY, ix.displayBuffer.get());

        cv::Mat expected;
        cv::cvtColor(stretched(le, 320, 240), expected, c.code);
        const QImage img = shown();
        EXPECT_TRUE(sameBytes(img, expected));
        EXPECT_EQ(window->statusImageSize->text(), "320x240");

        const QRgb sky = img.pixel(161, 121);
        if (c.colour) {
            EXPECT_GT(qRed(sky), qGreen(sky) + 10);
            EXPECT_GT(qGreen(sky), qBlue(sky) + 10);
        } else if (c.code == cv::COLOR_GRAY2BGR) {
            EXPECT_EQ(qRed(sky), qGreen(sky));
            EXPECT_EQ(qGreen(sky), qBlue(sky));
        } else {
            EXPECT_GT(qBlue(sky), qRed(sky) + 10) << "binned, an RGGB mosaic is read as BGGR: red and blue swap";
        }
    }
}

// The label paints the picture itself (no pixmap of it is made): what a grab
// of the label shows at 100 % is the rendered picture, pixel for pixel, a
// second frame of the same size is drawn into the same pixels, and a pixmap of
// the label's own (the black placeholder) is painted instead of the picture.
TEST_F(RenderTest, TheLabelPaintsTheRenderedPictureUnlessItHoldsAPixmap)
{
    synth::StarField f;
    f.width = 200;
    f.height = 120;
    f.stars = 10;
    f.sky = 9000;
    const auto le = synth::starField16LE(f);
    bufferFrame(le, 200, 120, WorkCapture);
    ix.ConvertColor = 1;
    ix.bayerPattern = 3;
    ix.binx = ix.biny = 1;
    ix.zoomMode = ZoomFixed;
    window->singleZoom = 1.0;
    QLabel* label = window->ui->label_ImgShow;
    window->renderCaptureImageData(200, 120, ix.displayBuffer.get());
    ASSERT_EQ(label->size(), QSize(200, 120));
    const QImage painted = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, window->shownImage().convertToFormat(QImage::Format_RGB32));
    const uchar* pixels = window->shownImage().constBits();
    // The paint covers the label, so nothing is painted beneath it; one
    // larger than its picture shows what the label shows without that.
    EXPECT_TRUE(label->testAttribute(Qt::WA_OpaquePaintEvent));
    const bool scaled = label->hasScaledContents();
    const auto onView = [&] {
        // As the window shows it, with what lies beneath the label.
        return window->grab(QRect(label->mapTo(window.get(), QPoint(0, 0)), label->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    label->setScaledContents(false);
    label->resize(260, 150);
    QApplication::processEvents();
    const QImage larger = onView();
    EXPECT_EQ(larger.copy(0, 0, 200, 120), painted);
    label->setAttribute(Qt::WA_OpaquePaintEvent, false);
    EXPECT_EQ(onView(), larger);
    label->resize(200, 120);
    label->setScaledContents(scaled);

    window->buildStretchLut(8000, 12000);
    window->renderCaptureImageData(200, 120, ix.displayBuffer.get());
    EXPECT_EQ(window->shownImage().constBits(), pixels) << "same size: the picture's pixels are refilled";
    EXPECT_NE(label->grab().toImage().convertToFormat(QImage::Format_RGB32), painted);

    // A caller holding the picture keeps what it got.
    const QImage held = window->shownImage();
    const QImage heldCopy = held.copy();
    window->buildStretchLut(0, 65535);
    window->renderCaptureImageData(200, 120, ix.displayBuffer.get());
    EXPECT_EQ(held, heldCopy);
    EXPECT_NE(window->shownImage(), held);

    // Shown at half size: the area means of the picture, as the thumbnail takes them.
    window->singleZoom = 0.5;
    window->renderCaptureImageData(200, 120, ix.displayBuffer.get());
    ASSERT_EQ(label->size(), QSize(100, 60));
    const QImage picture = window->shownImage().convertToFormat(QImage::Format_RGB32);
    const cv::Mat full(120, 200, CV_8UC4, const_cast<uchar*>(picture.constBits()), size_t(picture.bytesPerLine()));
    cv::Mat half(60, 100, CV_8UC4);
    render::areaReduce(full, half);
    const QImage reduced = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int bad = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const cv::Vec4b m = half.at<cv::Vec4b>(y, x);
            bad += reduced.pixel(x, y) != qRgb(m[2], m[1], m[0]);
        }
    EXPECT_EQ(bad, 0);

    QPixmap black(100, 60);
    black.fill(Qt::black);
    window->renderCaptureImageData(200, 120, ix.displayBuffer.get());
    window->showLabelPixmap(black);
    EXPECT_EQ(label->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(50, 30), qRgb(0, 0, 0));
    EXPECT_EQ(window->shownImage().pixel(50, 30), qRgb(0, 0, 0));
    // Past the pixmap, what any label shows, not what the picture left there.
    label->setScaledContents(false);
    label->resize(140, 90);
    const QImage withPixmap = onView();
    label->setAttribute(Qt::WA_OpaquePaintEvent, false);
    EXPECT_EQ(onView(), withPixmap);
    label->setScaledContents(scaled);
}

TEST_F(RenderTest, CapturePictureIsKeptAtTheSameSizeAndRemadeAtAnother)
{
    const auto a = flatFrame(200, 100, 4000);
    bufferFrame(a, 200, 100, WorkCapture);
    window->renderCaptureImageData(200, 100, ix.displayBuffer.get());
    const uchar* first = window->shownImage().constBits();
    ASSERT_NE(first, nullptr);
    window->renderCaptureImageData(200, 100, ix.displayBuffer.get());
    EXPECT_EQ(window->shownImage().constBits(), first) << "same size: nothing re-made";

    // A frame of another size, while imageX x imageY still name the old one.
    const auto b = flatFrame(150, 80, 4000);
    std::memcpy(ix.displayBuffer.get(), b.data(), b.size());
    window->renderCaptureImageData(150, 80, ix.displayBuffer.get());
    EXPECT_EQ(shown().size(), QSize(150, 80));
    EXPECT_EQ(window->shownImage().format(), QImage::Format_Grayscale8);

    // Something drawn on it makes it a 32-bit picture.
    ix.IgnoreOverScanArea = 1;
    ix.effectiveArea = Area {10, 10, 100, 50};
    window->renderCaptureImageData(150, 80, ix.displayBuffer.get());
    EXPECT_EQ(window->shownImage().format(), QImage::Format_RGB32);
    ix.IgnoreOverScanArea = 0;
}

// What the view shows and paints, and the thumbnail, against the capture
// render as it was before it wrote the 32-bit picture itself: the 3-channel
// display image with the noise grid and the effective area drawn on it, its
// thumbnail, and its 32-bit form, for mono and colour, at fit and at 1X.
TEST_F(RenderTest, CaptureShowsWhatTheThreeChannelRenderShowed)
{
    struct Case {
        const char* name;
        int pattern;  // 0 mono
        uint32_t bin;
        bool box, grid, fit;
    };
    const Case cases[] = {
        {"mono fit", 0, 1, false, false, true},        {"mono 1X", 0, 1, false, false, false},
        {"mono box grid fit", 0, 1, true, true, true}, {"mono grid 1X", 0, 1, false, true, false},
        {"VNG box fit", 3, 1, true, false, true},      {"VNG grid 1X", 4, 1, false, true, false},
        {"bilinear fit", 1, 2, false, false, true},    {"bilinear box grid 1X", 2, 2, true, true, false},
    };
    const int w = 1400, h = 1000;  // larger than the label at fit: the paint reduces it
    window->resize(1250, 800);
    window->show();
    QLabel* label = window->ui->label_ImgShow;
    ASSERT_TRUE(ix.stretchedBuffer.allocate(size_t(w) * h));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto le = viewStarField(w, h, c.pattern);
        bufferFrame(le, w, h, WorkCapture);
        std::memcpy(ix.rawBuffer.get(), le.data(), le.size());  // the noise grid's statistics
        ix.ConvertColor = c.pattern != 0;
        ix.bayerPattern = c.pattern;
        ix.frameRecord.binx = ix.frameRecord.biny = c.bin;
        ix.IgnoreOverScanArea = c.box;
        ix.effectiveArea = Area {12, 8, 440, 300};
        ix.overscanArea = Area {2, 4, 8, 300};
        mainMenu->actionNoiseAnalyse->setChecked(c.grid);
        ix.zoomMode = c.fit ? ZoomFit : ZoomFixed;
        window->singleZoom = 1.0;
        window->renderCaptureImageData(w, h, ix.displayBuffer.get());

        const cv::Mat grey = stretched(le, w, h);
        cv::Mat colour;
        render::convertForDisplay(grey, colour,
                                  render::captureConversion(ix.ConvertColor != 0, c.pattern, c.bin, c.bin));
        if (c.grid)
            stats::drawNoiseAnalysis(colour, ix.rawBuffer.get(), w, h, ix.overscanArea);
        if (c.box)
            render::drawEffectiveArea(colour, ix.effectiveArea);
        EXPECT_TRUE(sameBytes(shown(), colour));
        cv::Mat thumb;
        render::areaReduce(colour, thumb);
        EXPECT_EQ(cv::norm(thumb, window->screenViewImage, cv::NORM_INF), 0) << "thumbnail";
        EXPECT_EQ(cv::norm(window->greyView, grey, cv::NORM_INF), 0) << "the readout's grey";
        // Shown in 32 bits only where something coloured is.
        const bool plainGrey = c.pattern == 0 && !c.box && !c.grid;
        EXPECT_EQ(window->shownImage().format(), plainGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        size_t stride = 0;
        EXPECT_EQ(window->stretchedPixels(w, h, stride), window->greyView.data) << "where the readout reads";

        // The label's paint: the picture at 1X, its area means when it is fit to a smaller label.
        QApplication::processEvents();
        const QImage painted = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize at = c.fit ? label->contentsRect().size() : QSize(w, h);
        ASSERT_EQ(painted.size(), label->size());
        cv::Mat picture(h, w, CV_8UC4);
        live::toRgb32(colour, picture.data, picture.step);
        cv::Mat want = picture;
        if (c.fit) {
            ASSERT_LT(at.width(), w);
            ASSERT_LT(at.height(), h);
            want = cv::Mat(at.height(), at.width(), CV_8UC4);
            render::areaReduce(picture, want);
        }
        EXPECT_EQ(differingPixels(painted, want), 0);

        // What the window's own image (the screen) holds there after the
        // event pass painted it.
        label->update();
        QApplication::processEvents();
        const QPoint corner = label->mapTo(window.get(), QPoint(0, 0));
        const QImage onScreen =
            window->screen()
                ->grabWindow(window->winId(), corner.x(), corner.y(), label->width(), label->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(onScreen.isNull());
        const QRect seen = label->visibleRegion().boundingRect() & QRect(0, 0, want.cols, want.rows);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(differingPixels(onScreen.copy(seen), want(cv::Rect(seen.x(), seen.y(), seen.width(), seen.height()))),
                  0)
            << "on the screen";

        // Painted where the paint may touch two rectangles only: the same
        // pixels there (drawn, not copied), and nothing written beside them.
        const QRegion parts = QRegion(10, 5, 300, 200) + QRegion(200, 300, 400, 150);
        QImage clipped(label->size(), QImage::Format_ARGB32_Premultiplied);
        const QRgb marker = qRgb(1, 2, 3);
        clipped.fill(marker);
        // The region's corner lands at the offset: the label's own place.
        label->render(&clipped, parts.boundingRect().topLeft(), parts, QWidget::RenderFlags());
        int wrong = 0, beside = 0;
        for (int y = 0; y < clipped.height(); ++y)
            for (int x = 0; x < clipped.width(); ++x) {
                if (!parts.contains(QPoint(x, y))) {
                    beside += clipped.pixel(x, y) != marker;
                } else if (x < want.cols && y < want.rows) {
                    const cv::Vec4b m = want.at<cv::Vec4b>(y, x);
                    wrong += clipped.pixel(x, y) != qRgb(m[2], m[1], m[0]);
                }
            }
        EXPECT_EQ(wrong, 0) << "inside the clip";
        EXPECT_EQ(beside, 0) << "outside the clip";
    }
    mainMenu->actionNoiseAnalyse->setChecked(false);
}

TEST_F(RenderTest, CaptureAtFixedZoomSizesTheLabelAndFitModeLetsTheViewResize)
{
    const auto le = flatFrame(3000, 2000, 1000);
    bufferFrame(le, 3000, 2000, WorkCapture);
    ix.zoomMode = ZoomFixed;
    window->singleZoom = 0.25;
    window->renderCaptureImageData(3000, 2000, ix.displayBuffer.get());
    EXPECT_EQ(window->ui->label_ImgShow->size(), QSize(750, 500));
    EXPECT_FALSE(window->scrollArea_ImgShow->widgetResizable());

    // A flat frame shows flat, in the view and in the thumbnail.
    const uint8_t level = ix.stretchLut[1000];
    const QImage img = shown();
    EXPECT_EQ(img.pixel(0, 0), img.pixel(2999, 1999));
    EXPECT_EQ(qRed(img.pixel(1500, 1000)), level);
    cv::Mat thumb;
    cv::cvtColor(window->screenViewImage, thumb, cv::COLOR_BGR2GRAY);
    double lo = 0, hi = 0;
    cv::minMaxLoc(thumb, &lo, &hi);
    EXPECT_EQ(lo, level);
    EXPECT_EQ(hi, level);

    ix.zoomMode = ZoomFit;
    window->renderCaptureImageData(3000, 2000, ix.displayBuffer.get());
    EXPECT_TRUE(window->scrollArea_ImgShow->widgetResizable());
}

// A capture fit to a smaller window, plain grey and binned colour: the render
// reduces the picture to the label in its own pass (the colour picture's
// pixels are not even made), and the paint shows those means frame after
// frame; a resize of the window between frames is caught at the paint, and
// the next frame renders at the new size.
TEST_F(RenderTest, CaptureFitToTheWindowShowsItsAreaMeansAcrossFramesAndResizes)
{
    const int w = 1400, h = 1000;
    window->resize(1250, 800);
    window->show();
    QLabel* label = window->ui->label_ImgShow;
    ASSERT_TRUE(ix.stretchedBuffer.allocate(size_t(w) * h));
    for (const int pattern : {0, 3}) {
        SCOPED_TRACE(pattern ? "colour" : "grey");
        window->resize(1250, 800);
        QApplication::processEvents();
        const auto le = viewStarField(w, h, pattern);
        bufferFrame(le, w, h, WorkCapture);
        ix.ConvertColor = pattern != 0;
        ix.bayerPattern = pattern;
        ix.frameRecord.binx = ix.frameRecord.biny = 2;
        ix.IgnoreOverScanArea = 0;
        mainMenu->actionNoiseAnalyse->setChecked(false);
        ix.zoomMode = ZoomFit;
        auto paintedMatches = [&](const char* when) {
            QApplication::processEvents();
            const QImage painted = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QSize at = label->contentsRect().size();
            ASSERT_LT(at.width(), w) << when;
            ASSERT_LT(at.height(), h) << when;
            cv::Mat colour, picture(h, w, CV_8UC4), want(at.height(), at.width(), CV_8UC4);
            render::convertForDisplay(stretched(le, w, h), colour,
                                      render::captureConversion(pattern != 0, pattern, 2, 2));
            live::toRgb32(colour, picture.data, picture.step);
            render::areaReduce(picture, want);
            EXPECT_EQ(differingPixels(painted, want), 0) << when;
        };
        const uint16_t points[][2] = {{0, 65535}, {5000, 9000}, {6200, 7000}};
        for (const auto& p : points) {
            window->buildStretchLut(p[0], p[1]);
            window->renderCaptureImageData(w, h, ix.displayBuffer.get());
            paintedMatches("a frame");
        }
        const QSize before = label->size();
        window->resize(1000, 700);
        QApplication::processEvents();
        ASSERT_NE(label->size(), before);
        paintedMatches("the same frame after a resize");
        window->buildStretchLut(3000, 20000);
        window->renderCaptureImageData(w, h, ix.displayBuffer.get());
        paintedMatches("the next frame at the new size");
    }
}

// A binned colour capture at fixed zooms: at 1X and 2X, larger than the view,
// the paint makes the rows of the picture it shows as it shows them, first at
// the top, then scrolled to the bottom right; at 0.5X the picture is reduced
// whole. The whole picture, when asked for, is the render's, and the readout
// reads the frame's grey.
TEST_F(RenderTest, ColourCaptureAtFixedZoomsPaintsThePartItShows)
{
    const int w = 1400, h = 1100;
    window->resize(1250, 800);
    window->show();
    const auto le = viewStarField(w, h, 2);
    bufferFrame(le, w, h, WorkCapture);
    ix.ConvertColor = 1;
    ix.bayerPattern = 2;
    ix.frameRecord.binx = ix.frameRecord.biny = 2;
    ix.IgnoreOverScanArea = 1;
    ix.effectiveArea = Area {12, 8, 1300, 1000};
    mainMenu->actionNoiseAnalyse->setChecked(false);
    QWidget* viewport = window->scrollArea_ImgShow->viewport();
    QLabel* label = window->ui->label_ImgShow;

    // Each zoom stretches the frame another way, so that rows left from the
    // last picture show.
    const struct {
        double zoom;
        uint16_t black, white;
    } cases[] = {{1.0, 5000, 9000}, {2.0, 5500, 8000}, {0.5, 4000, 12000}};
    for (const auto& c : cases) {
        const double zoom = c.zoom;
        SCOPED_TRACE(zoom);
        window->buildStretchLut(c.black, c.white);
        const cv::Mat grey = stretched(le, w, h);
        cv::Mat colour, picture(h, w, CV_8UC4);
        render::convertForDisplay(grey, colour, render::captureConversion(true, 2, 2, 2));
        render::drawEffectiveArea(colour, ix.effectiveArea);
        live::toRgb32(colour, picture.data, picture.step);
        ix.zoomMode = ZoomFixed;
        window->singleZoom = zoom;
        window->renderCaptureImageData(w, h, ix.displayBuffer.get());
        QApplication::processEvents();
        const QSize labelSize = label->size();
        ASSERT_EQ(labelSize, QSize(int(w * zoom), int(h * zoom)));
        // What the label shows at each of its pixels.
        cv::Mat want = picture;
        if (zoom < 1) {
            want = cv::Mat(labelSize.height(), labelSize.width(), CV_8UC4);
            render::areaReduce(picture, want);
        }
        auto viewportMatches = [&](const char* when) {
            QApplication::processEvents();
            const QImage painted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint at = label->mapTo(viewport, QPoint(0, 0));
            int bad = 0, seen = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x) {
                    const int lx = x - at.x(), ly = y - at.y();
                    if (lx < 0 || ly < 0 || lx >= labelSize.width() || ly >= labelSize.height())
                        continue;
                    const int fx = zoom > 1 ? int(lx / zoom) : lx, fy = zoom > 1 ? int(ly / zoom) : ly;
                    const cv::Vec4b m = want.at<cv::Vec4b>(fy, fx);
                    bad += painted.pixel(x, y) != qRgb(m[2], m[1], m[0]);
                    ++seen;
                }
            EXPECT_GT(seen, 100000) << when;
            EXPECT_EQ(bad, 0) << when;
        };
        viewportMatches("at the top left");
        window->scrollArea_ImgShow->horizontalScrollBar()->setValue(
            window->scrollArea_ImgShow->horizontalScrollBar()->maximum());
        window->scrollArea_ImgShow->verticalScrollBar()->setValue(
            window->scrollArea_ImgShow->verticalScrollBar()->maximum());
        viewportMatches("scrolled to the bottom right");
        EXPECT_TRUE(sameBytes(shown(), colour));
        size_t stride = 0;
        const uint8_t* read = window->stretchedPixels(w, h, stride);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(cv::norm(cv::Mat(h, w, CV_8UC1, const_cast<uint8_t*>(read), stride), grey, cv::NORM_INF), 0);
        window->scrollArea_ImgShow->horizontalScrollBar()->setValue(0);
        window->scrollArea_ImgShow->verticalScrollBar()->setValue(0);
    }
    ix.IgnoreOverScanArea = 0;
}

// Where the render leaves a binned colour capture's picture to the paint:
// only where the view shows part of its rows. Fit to the window with the
// view reduced by the render, and a zoom that does not reduce it in a label
// taller than the viewport; not a frame enlarged to the window, one only
// wider than the viewport, a reducing zoom or a picture drawn on (the noise
// grid). What the paint leaves unmade stays so after a paint. The second
// frame of each counts.
TEST_F(RenderTest, ColourPictureIsLeftToThePaintOnlyWhereItShowsPartOfItsRows)
{
    struct Case {
        const char* name;
        int w, h;
        bool fit;
        double zoom;
        bool grid, pending;
    };
    const Case cases[] = {
        {"fit, reduced", 1400, 1100, true, 1, false, true},
        {"fit, enlarged", 600, 400, true, 1, false, false},
        {"1X, taller", 1400, 1100, false, 1, false, true},
        {"1X, only wider", 1400, 500, false, 1, false, false},
        {"0.5X", 1400, 1100, false, 0.5, false, false},
        {"2X", 700, 500, false, 2, false, true},
        {"1X with the noise grid", 1400, 1100, false, 1, true, false},
    };
    window->resize(1250, 800);
    window->show();
    QApplication::processEvents();
    ix.ConvertColor = 1;
    ix.bayerPattern = 1;
    ix.frameRecord.binx = ix.frameRecord.biny = 2;
    ix.IgnoreOverScanArea = 0;
    ix.overscanArea = Area {2, 4, 8, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto le = viewStarField(c.w, c.h, 1);
        bufferFrame(le, uint32_t(c.w), uint32_t(c.h), WorkCapture);
        std::memcpy(ix.rawBuffer.get(), le.data(), le.size());
        mainMenu->actionNoiseAnalyse->setChecked(c.grid);
        ix.zoomMode = c.fit ? ZoomFit : ZoomFixed;
        window->singleZoom = c.zoom;
        // The first frame of a mode lays out the view for the next.
        window->renderCaptureImageData(uint32_t(c.w), uint32_t(c.h), ix.displayBuffer.get());
        QApplication::processEvents();
        window->renderCaptureImageData(uint32_t(c.w), uint32_t(c.h), ix.displayBuffer.get());
        EXPECT_EQ(window->shownRowsPending(), c.pending);
        QApplication::processEvents();
        window->scrollArea_ImgShow->viewport()->grab();
        EXPECT_EQ(window->shownRowsPending(), c.pending) << "after a paint";
    }
    mainMenu->actionNoiseAnalyse->setChecked(false);
}

TEST_F(RenderTest, FlatWindowAndEmptyFramesRenderWithoutFault)
{
    // White equal to black: each step above the point is one level.
    window->buildStretchLut(1000, 1000);
    auto le = flatFrame(64, 48, 1100);
    bufferFrame(le, 64, 48, WorkCapture);
    window->renderCaptureImageData(64, 48, ix.displayBuffer.get());
    EXPECT_EQ(qRed(shown().pixel(10, 10)), 100);

    // Nothing to draw: the view and the thumbnail go blank, nothing is wrapped.
    window->renderCaptureImageData(0, 0, nullptr);
    EXPECT_TRUE(window->shownImage().isNull());
    EXPECT_EQ(window->statusImageSize->text(), "0x0");
    EXPECT_EQ(cv::countNonZero(window->screenViewImage.reshape(1)), 0);
    window->renderCaptureImageData(64, 0, ix.displayBuffer.get());
    EXPECT_TRUE(window->shownImage().isNull());

    window->displayPreviewImage(0, 48, 200, 100, 300, 300, ix.displayBuffer.get());
    EXPECT_TRUE(window->shownImage().isNull());

    window->drawHistogram(0, 0, nullptr);
    for (uint32_t c : ix.histogram)
        EXPECT_EQ(c, 0u);
    EXPECT_EQ(p->img_hist->pixmap(Qt::ReturnByValue).size(), QSize(249, 141));
}

TEST_F(RenderTest, IgnoreOverscanRedrawsTheBufferedCaptureWithTheEffectiveArea)
{
    const auto le = flatFrame(320, 240, 8000);
    bufferFrame(le, 320, 240, WorkCapture);
    ix.effectiveArea = Area {20, 10, 200, 150};
    window->viewBoxWidth = 60;
    window->viewBoxHeight = 40;
    window->viewBoxCentreX = 120;
    window->viewBoxCentreY = 90;
    window->renderCaptureImageData(320, 240, ix.displayBuffer.get());
    const QRgb grey = shown().pixel(20, 50);

    mainMenu->actionIgnoreOverscanArea->setEnabled(true);
    mainMenu->actionIgnoreOverscanArea->trigger();
    EXPECT_EQ(ix.IgnoreOverScanArea, 1);
    EXPECT_EQ(shown().pixel(20, 50), qRgb(0, 255, 0));
    EXPECT_EQ(shown().pixel(220, 50), qRgb(0, 255, 0));
    EXPECT_EQ(shown().pixel(100, 100), grey);
    // The box still marks the stored view, which the switch leaves alone.
    EXPECT_EQ(window->viewBoxCentreX, 120);
    const QImage thumb = thumbnailShown();
    EXPECT_EQ(thumb.pixel(90, 70), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(150, 110), qRgb(255, 0, 0));

    mainMenu->actionIgnoreOverscanArea->trigger();
    EXPECT_EQ(ix.IgnoreOverScanArea, 0);
    EXPECT_EQ(shown().pixel(20, 50), grey);

    // No capture frame buffered: only the switch is stored.
    ix.frameMode = WorkPreview;
    const qint64 key = shownKey();
    window->ignoreOverScanAreaClicked(true);
    EXPECT_EQ(ix.IgnoreOverScanArea, 1);
    EXPECT_EQ(shownKey(), key);
}

// --- preview renderer -----------------------------------------------------------

TEST_F(RenderTest, PreviewIsGreyAtFullSizeWithTheFocusBoxInBlue)
{
    synth::StarField f;
    f.width = 320;
    f.height = 240;
    f.bayerPattern = 3;
    f.red = 1.0;
    f.blue = 0.2;
    const auto le = synth::starField16LE(f);
    bufferFrame(le, 320, 240, WorkPreview);
    ix.ConvertColor = 1;
    ix.bayerPattern = 3;
    ix.zoomMode = ZoomFixed;
    window->singleZoom = 0.5;
    window->displayPreviewImage(320, 240, 200, 100, 160, 120, ix.displayBuffer.get());

    const QImage img = shown();
    ASSERT_EQ(img.size(), QSize(320, 240));
    EXPECT_EQ(window->ui->label_ImgShow->size(), QSize(320, 240)) << "the preview ignores the zoom";
    const cv::Mat grey = stretched(le, 320, 240);
    for (const QPoint at : {QPoint(5, 5), QPoint(300, 230), QPoint(160, 20)}) {
        const uint8_t v = grey.at<uint8_t>(at.y(), at.x());
        EXPECT_EQ(img.pixel(at), qRgb(v, v, v)) << at.x() << "," << at.y();
    }
    // Box (60, 70)-(260, 170) and the cross at its centre.
    EXPECT_EQ(img.pixel(60, 120), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(260, 100), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(160, 70), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(163, 120), qRgb(0, 0, 255));
    EXPECT_EQ(window->statusImageSize->text(), "320x240");
    // The thumbnail is taken before the box is drawn.
    for (int x = 44; x <= 49; ++x) {
        const cv::Vec3b t = window->screenViewImage.at<cv::Vec3b>(90, x);
        EXPECT_EQ(t[0], t[1]) << x;
        EXPECT_EQ(t[1], t[2]) << x;
    }

    // Overlays follow their switches.
    ix.showCross = 1;
    window->displayPreviewImage(320, 240, 200, 100, 160, 120, ix.displayBuffer.get());
    EXPECT_EQ(shown().pixel(10, 120), qRgb(0, 255, 0));
}

// --- live display ----------------------------------------------------------------

// The live display slot's picture against the 8-bit image, its colour
// conversion and the 32-bit form made of that, as the slot made it before it
// went to 32 bits in one pass where the conversion is only grey.
TEST_F(RenderTest, LiveDisplayShowsWhatTheEightBitPathShowed)
{
    struct Case {
        bool isColor, convert;
        int pattern;
        uint32_t bpp;
    };
    const Case cases[] = {
        {true, true, 5, 16},  // unknown pattern: grey to three channels
        {true, true, 0, 8},  {true, true, 3, 16}, {true, false, 3, 16}, {false, true, 4, 8},
    };
    const int w = 160, h = 120;
    synth::StarField f;
    f.width = w;
    f.height = h;
    f.bayerPattern = 3;
    const auto samples = synth::starField16(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.isColor << " convert " << c.convert << " pattern "
                                        << c.pattern << " bits " << c.bpp);
        std::vector<uint8_t> frame;
        if (c.bpp == 8)
            for (uint16_t v : samples)
                frame.push_back(uint8_t(v >> 8));
        else
            frame = synth::toLittleEndian(samples);
        ASSERT_TRUE(ix.displayBuffer.allocate(frame.size()));
        std::memcpy(ix.displayBuffer.get(), frame.data(), frame.size());
        ix.showImageX = w;
        ix.showImageY = h;
        ix.showImageBpp = c.bpp;
        ix.showImageChannels = 1;
        ix.isColor = c.isColor;
        ix.ConvertColor = c.convert;
        ix.bayerPattern = c.pattern;
        ix.zoomMode = ZoomFixed;
        ix.zoomFactor = 1.0;
        window->displayLiveImage();

        const live::Format lf {uint32_t(w), uint32_t(h), c.bpp, 1};
        cv::Mat grey, colour;
        live::stretch(frame.data(), lf, ix.stretchLut, grey);
        const int code = live::displayConversion(c.isColor, 1, c.convert, c.pattern);
        if (code >= 0)
            render::convertForDisplay(grey, colour, code);
        cv::Mat want(h, w, CV_8UC4);
        live::toRgb32(code >= 0 ? colour : grey, want.data, want.step);
        const QImage got = window->shownImage();
        ASSERT_EQ(got.size(), QSize(w, h));
        ASSERT_EQ(got.format(), QImage::Format_RGB32);
        int bad = 0;
        for (int y = 0; y < h; ++y)
            bad += std::memcmp(got.constScanLine(y), want.ptr(y), size_t(w) * 4) != 0;
        EXPECT_EQ(bad, 0);
    }
}

// --- histogram ------------------------------------------------------------------

TEST_F(RenderTest, HistogramCountsTheHighBytes)
{
    std::vector<uint16_t> samples;
    samples.insert(samples.end(), 60, 0x00AB);
    samples.insert(samples.end(), 30, 0x1234);
    samples.insert(samples.end(), 10, 0xFF01);
    const auto le = synth::toLittleEndian(samples);
    window->drawHistogram(10, 10, le.data());
    EXPECT_EQ(ix.histogram[0], 60u);
    EXPECT_EQ(ix.histogram[0x12], 30u);
    EXPECT_EQ(ix.histogram[255], 10u);
    uint32_t total = 0;
    for (uint32_t c : ix.histogram)
        total += c;
    EXPECT_EQ(total, 100u);

    const QImage bars = p->img_hist->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(bars.size(), QSize(249, 141));
    EXPECT_GT(qRed(bars.pixel(0, 138)), 200) << "bin 0 is the tallest bar";
    EXPECT_LT(qRed(bars.pixel(124, 138)), 30) << "an empty bin draws nothing";

    // A star field: every sample counted once, into the bin of its high byte.
    synth::StarField f;
    const auto field = synth::starField16(f);
    const auto fieldLe = synth::toLittleEndian(field);
    window->drawHistogram(uint32_t(f.width), uint32_t(f.height), fieldLe.data());
    uint32_t naive[256] = {};
    for (uint16_t v : field)
        ++naive[v >> 8];
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ix.histogram[i], naive[i]) << i;

    // After a capture render the counts of its stretch pass are taken, and
    // they are the same; the next other frame is counted afresh.
    window->renderCaptureImageData(uint32_t(f.width), uint32_t(f.height), fieldLe.data());
    std::fill(std::begin(ix.histogram), std::end(ix.histogram), 0u);
    window->drawHistogram(uint32_t(f.width), uint32_t(f.height), fieldLe.data());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ix.histogram[i], naive[i]) << i;
    window->drawHistogram(10, 10, le.data());
    EXPECT_EQ(ix.histogram[0x12], 30u);
}

// The thumbnail and the histogram cover their labels whole, so the group
// boxes and panel beneath them are not painted first; a pixmap that leaves
// part of its label showing, or lets it show through, keeps them painted.
TEST_F(RenderTest, PanelPicturesThatCoverTheirLabelsAreNotPaintedOver)
{
    EXPECT_TRUE(p->img_screenView->testAttribute(Qt::WA_OpaquePaintEvent)) << "the black placeholder fills it";
    synth::StarField f;
    const auto fieldLe = synth::toLittleEndian(synth::starField16(f));
    bufferFrame(fieldLe, uint32_t(f.width), uint32_t(f.height), WorkCapture);
    window->renderCaptureImageData(uint32_t(f.width), uint32_t(f.height), ix.displayBuffer.get());
    window->drawScreenViewBox(100, 100, 98, 64);
    window->drawHistogram(uint32_t(f.width), uint32_t(f.height), ix.displayBuffer.get());
    EXPECT_TRUE(p->img_screenView->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(p->img_hist->testAttribute(Qt::WA_OpaquePaintEvent));
    // Painted, the labels show their pixmaps all the same.
    EXPECT_EQ(p->img_hist->grab().toImage().convertToFormat(QImage::Format_RGB32),
              p->img_hist->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32));

    struct Case {
        QSize pixmap;
        bool alpha, frame, margin, scaled;
        qreal ratio;
        bool covers;
    };
    const Case cases[] = {
        {{249, 141}, false, false, false, false, 1, true},   // the label's size
        {{300, 200}, false, false, false, false, 1, true},   // larger: clipped, still covering
        {{300, 128}, false, false, false, false, 1, false},  // the placeholder: bands above and below
        {{200, 141}, false, false, false, false, 1, false},  // narrower
        {{249, 141}, true, false, false, false, 1, false},   // see-through
        {{249, 141}, false, true, false, false, 1, false},   // inside a frame the label draws itself
        {{249, 141}, false, false, true, false, 1, false},   // inside a margin
        {{50, 20}, false, false, false, true, 1, true},      // scaled to the label
        {{498, 282}, false, false, false, false, 2, true},   // the label's size at twice the pixels
        {{300, 200}, false, false, false, false, 2, false},  // half the label at twice the pixels
        {{0, 0}, false, false, false, false, 1, false},      // none
    };
    QLabel label;
    label.setFixedSize(249, 141);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixmap.width() << "x" << c.pixmap.height() << " at " << c.ratio
                                        << (c.alpha ? " alpha" : "") << (c.frame ? " framed" : "")
                                        << (c.margin ? " margin" : "") << (c.scaled ? " scaled" : ""));
        label.setFrameShape(c.frame ? QFrame::Box : QFrame::NoFrame);
        label.setMargin(c.margin ? 3 : 0);
        label.setScaledContents(c.scaled);
        QPixmap pixmap;
        if (!c.pixmap.isEmpty()) {
            QImage image(c.pixmap, c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            image.fill(c.alpha ? qRgba(0, 0, 255, 128) : qRgb(0, 0, 255));
            pixmap = QPixmap::fromImage(image);
            pixmap.setDevicePixelRatio(c.ratio);
        }
        TARVO::showPanelPixmap(&label, pixmap);
        EXPECT_EQ(label.testAttribute(Qt::WA_OpaquePaintEvent), c.covers);
    }
}

// --- screen-view box -----------------------------------------------------------

TEST_F(RenderTest, ScreenViewBoxIsDrawnOnACopyOfTheThumbnail)
{
    bufferFrame(flatFrame(320, 240, 0), 320, 240, WorkCapture);
    window->renderCaptureImageData(320, 240, ix.displayBuffer.get());
    window->drawScreenViewBox(100, 100, 98, 64);
    const QImage t = thumbnailShown();
    ASSERT_EQ(t.size(), QSize(249, 181));
    for (const QPoint at : {QPoint(48, 14), QPoint(148, 114), QPoint(98, 14), QPoint(48, 64)})
        EXPECT_EQ(t.pixel(at), qRgb(255, 0, 0)) << at.x() << "," << at.y();
    EXPECT_EQ(t.pixel(98, 64), qRgb(0, 0, 0));
    EXPECT_EQ(t.pixel(47, 14), qRgb(0, 0, 0));
    EXPECT_EQ(cv::countNonZero(window->screenViewImage.reshape(1)), 0) << "the thumbnail itself stays clean";
}

TEST_F(RenderTest, PressOnTheThumbnailMovesTheBoxAndScrollsTheView)
{
    window->resize(1250, 800);
    window->show();
    QScrollArea* area = window->scrollArea_ImgShow;
    QLabel* label = window->ui->label_ImgShow;
    area->setWidgetResizable(false);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->resize(2490, 1810);  // ten image pixels per thumbnail pixel

    ix.workMode = WorkPreview;
    window->screenViewAreaMouseDown(120, 90);
    EXPECT_EQ(window->viewBoxCentreX, 98) << "outside capture mode nothing moves";

    ix.workMode = WorkCapture;
    window->screenViewAreaMouseDown(120, 90);
    EXPECT_EQ(window->viewBoxCentreX, 120);
    EXPECT_EQ(window->viewBoxCentreY, 90);
    EXPECT_EQ(window->viewBoxWidth, area->width() * 249 / 2490);
    EXPECT_EQ(window->viewBoxHeight, area->height() * 181 / 1810);
    QScrollBar* h = area->horizontalScrollBar();
    const int wantX = (120 - window->viewBoxWidth / 2) * 10;
    EXPECT_EQ(h->value(), std::clamp(wantX, h->minimum(), h->maximum()));
    EXPECT_EQ(thumbnailShown().pixel(120 - window->viewBoxWidth / 2, 90), qRgb(255, 0, 0));

    // A view narrower than one thumbnail pixel of the frame: the box truncates
    // to no width, and the view still scrolls to the box centre.
    label->resize(400000, 1810);
    window->screenViewAreaMouseDown(100, 90);
    EXPECT_EQ(window->viewBoxWidth, 0);
    const int64_t want = int64_t(100) * 400000 / 249;
    EXPECT_EQ(h->value(), int(std::min<int64_t>(want, h->maximum())));

    // Nothing shown yet (a label of no size): the box is the whole thumbnail.
    label->resize(0, 0);
    window->screenViewAreaMouseDown(100, 90);
    EXPECT_EQ(window->viewBoxWidth, 249);
    EXPECT_EQ(window->viewBoxHeight, 181);
}

// --- stretch handlers ------------------------------------------------------------

TEST_F(RenderTest, SliderReleaseRerendersFromTheDisplayBufferOnly)
{
    synth::StarField f;
    f.width = 320;
    f.height = 240;
    const auto le = synth::starField16LE(f);
    bufferFrame(le, 320, 240, WorkCapture);
    window->renderCaptureImageData(320, 240, ix.displayBuffer.get());

    p->hSlider_bPos->setValue(800);
    emit p->hSlider_bPos->sliderReleased();
    p->hSlider_wPos->setValue(9000);
    emit p->hSlider_wPos->sliderReleased();
    EXPECT_EQ(window->captureBPos, 800);
    EXPECT_EQ(window->captureWPos, 9000);
    uint8_t want[stretch::kLutSize];
    stretch::buildLut(want, 9000, 800);
    EXPECT_EQ(std::memcmp(want, ix.stretchLut, sizeof want), 0);
    cv::Mat expected;
    cv::cvtColor(stretched(le, 320, 240), expected, cv::COLOR_GRAY2BGR);
    EXPECT_TRUE(sameBytes(shown(), expected)) << "the frame is re-stretched from the display buffer";
    EXPECT_EQ(window->previewBPos, 0) << "only the mode's own pair changes";

    // No re-render while the next download runs, nor when the view shows a
    // placeholder or a frame of another mode; the point and the table still change.
    const qint64 key = shownKey();
    struct Hold {
        int frameStatus, frameMode;
        bool placeholder;
    };
    const Hold holds[] = {{FramePending, WorkCapture, false},
                          {FrameFailed, WorkCapture, false},
                          {FrameReady, WorkCapture, true},
                          {FrameReady, WorkPreview, false}};
    int black = 1000;
    for (const Hold& hold : holds) {
        ix.frameStatus = hold.frameStatus;
        ix.frameMode = hold.frameMode;
        window->placeholderShown = hold.placeholder;
        std::memset(ix.displayBuffer.get(), 0x5A, ix.displayBuffer.bytes());
        p->hSlider_bPos->setValue(black);
        emit p->hSlider_bPos->sliderReleased();
        EXPECT_EQ(window->captureBPos, black);
        EXPECT_EQ(ix.stretchLut[black], 0);
        EXPECT_EQ(ix.stretchLut[black + 1], stretch::lutEntry(uint32_t(black + 1), 9000, uint16_t(black)));
        EXPECT_EQ(shownKey(), key);
        black += 100;
    }
}

TEST_F(RenderTest, SliderReleaseByModeLiveAndNoMode)
{
    bufferFrame(flatFrame(320, 240, 3000), 320, 240, WorkPreview);
    window->focusCentreX = 160;
    window->focusCentreY = 120;
    p->hSlider_wPos->setValue(6000);
    emit p->hSlider_wPos->sliderReleased();
    EXPECT_EQ(window->previewWPos, 6000);
    EXPECT_EQ(qRed(shown().pixel(5, 5)), stretch::lutEntry(3000, 6000, 0));
    EXPECT_EQ(shown().pixel(60, 120), qRgb(0, 0, 255)) << "re-rendered as a preview, box at its centre";

    ix.workMode = WorkFocus;
    p->hSlider_wPos->setValue(7000);
    emit p->hSlider_wPos->sliderReleased();
    EXPECT_EQ(window->focusWPos, 7000);
    EXPECT_EQ(window->previewWPos, 6000);

    // No work mode: nothing at all.
    ix.workMode = WorkNone;
    std::vector<uint8_t> before(ix.stretchLut, ix.stretchLut + stretch::kLutSize);
    p->hSlider_wPos->setValue(100);
    emit p->hSlider_wPos->sliderReleased();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ix.stretchLut));
    EXPECT_EQ(window->focusWPos, 7000);

    // Live: the live pair, and the live display draws the next frame itself.
    ix.camStreamMode = StreamLive;
    ix.workMode = WorkPreview;
    const qint64 key = shownKey();
    p->hSlider_bPos->setValue(512);
    emit p->hSlider_bPos->sliderReleased();
    EXPECT_EQ(window->liveBPos, 512);
    EXPECT_EQ(window->previewBPos, 0);
    uint8_t want[stretch::kLutSize];
    stretch::buildLut(want, 65535, 512);
    EXPECT_EQ(std::memcmp(want, ix.stretchLut, sizeof want), 0) << "the live pair keeps its own white point";
    EXPECT_EQ(shownKey(), key);
}

TEST_F(RenderTest, StepButtonsMoveTheirSliderByTheStep)
{
    bufferFrame(flatFrame(64, 48, 3000), 64, 48, WorkCapture);
    p->pBtn_stretchPlusB->click();
    EXPECT_EQ(p->hSlider_bPos->value(), 256);
    EXPECT_EQ(window->captureBPos, 256);

    p->pBtn_coarse->click();
    EXPECT_EQ(ix.stretchStep, 16);
    EXPECT_EQ(p->pBtn_coarse->text(), "Fine");
    EXPECT_EQ(p->pBtn_stretchMinusB->text(), "<");
    EXPECT_EQ(p->pBtn_stretchPlusW->text(), ">");
    p->pBtn_stretchPlusB->click();
    EXPECT_EQ(window->captureBPos, 272);
    p->pBtn_coarse->click();
    EXPECT_EQ(ix.stretchStep, 256);
    EXPECT_EQ(p->pBtn_coarse->text(), "Coarse");
    EXPECT_EQ(p->pBtn_stretchPlusB->text(), ">>");

    // The slider clamps at its end.
    p->pBtn_stretchMinusB->click();
    p->pBtn_stretchMinusB->click();
    EXPECT_EQ(window->captureBPos, 0);
    p->pBtn_stretchPlusW->click();
    EXPECT_EQ(window->captureWPos, 65535);

    // White stepped below black pushes the black slider, but only the white
    // point is stored: the pair may then hold white below black.
    p->hSlider_bPos->setValue(1000);
    emit p->hSlider_bPos->sliderReleased();
    p->hSlider_wPos->setValue(1100);
    emit p->hSlider_wPos->sliderReleased();
    p->pBtn_stretchMinusW->click();
    EXPECT_EQ(p->hSlider_wPos->value(), 844);
    EXPECT_EQ(p->hSlider_bPos->value(), 843);
    EXPECT_EQ(window->captureWPos, 844);
    EXPECT_EQ(window->captureBPos, 1000);
    EXPECT_EQ(ix.stretchLut[1000], 0);
    EXPECT_EQ(ix.stretchLut[1010], 255) << "a white point below the black point gives 255 above it";
}

TEST_F(RenderTest, AutoStretchSetsBothSlidersFromTheHistogramOrOverscan)
{
    bufferFrame(flatFrame(64, 48, 3000), 64, 48, WorkCapture);
    std::fill(std::begin(ix.histogram), std::end(ix.histogram), 5u);
    ix.histogram[100] = 900;
    ix.histogram[255] = 100000;  // saturated pixels take no part
    window->overScanBlack = 60000;
    struct Case {
        int mode;
        int black, white;
    };
    const Case cases[] = {
        {0, 99 * 256, 101 * 256},  // Noise Floor
        {4, 0, 65535},             // Max Range
        {10, 60000, 65535},        // OverScan X8: the white point stops at the top
        {11, 0, 1},                // unknown mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ix.AutoStretchMode = c.mode;
        p->pBtn_auto_histogram->click();
        EXPECT_EQ(p->hSlider_bPos->value(), c.black);
        EXPECT_EQ(p->hSlider_wPos->value(), c.white);
        EXPECT_EQ(window->captureBPos, c.black);
        EXPECT_EQ(window->captureWPos, c.white);
        EXPECT_EQ(ix.stretchLut[3000], stretch::lutEntry(3000, uint16_t(c.white), uint16_t(c.black)));
        EXPECT_EQ(qRed(shown().pixel(5, 5)), ix.stretchLut[3000]);
    }

    // Choosing an entry of the list stores the mode and runs it at once.
    p->cBox_autoStretchList->setCurrentIndex(3);
    p->cBox_autoStretchList->setCurrentIndex(0);
    EXPECT_EQ(ix.AutoStretchMode, 0);
    EXPECT_EQ(window->captureBPos, 99 * 256);
    p->cBox_autoStretchList->setCurrentIndex(4);
    EXPECT_EQ(ix.AutoStretchMode, 4);
    EXPECT_EQ(window->captureWPos, 65535);
}

TEST_F(RenderTest, StretchMarkersFollowTheSliders)
{
    const int x0 = p->img_hist->x(), w = p->img_hist->width();
    p->hSlider_wPos->setValue(32768);
    EXPECT_EQ(p->lineW->x(), x0 + 32768 * w / 65536);
    EXPECT_EQ(p->label_W->x(), p->lineW->x() - p->label_W->width() / 2 + 1);
    p->hSlider_bPos->setValue(16384);
    EXPECT_EQ(p->lineB->x(), x0 + 16384 * w / 65536);

    // Dragging one past the other pushes it.
    p->hSlider_wPos->setValue(100);
    EXPECT_EQ(p->hSlider_bPos->value(), 99);
    p->hSlider_bPos->setValue(500);
    EXPECT_EQ(p->hSlider_wPos->value(), 501);
    p->hSlider_wPos->setValue(500);
    EXPECT_EQ(p->hSlider_bPos->value(), 500) << "equal points are allowed";
}
