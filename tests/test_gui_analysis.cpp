// Region statistics, overscan and the focus assistant in the main window: the
// messages and state the window keeps around the plain measures, the strip
// window it shows, the charts and labels it draws.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "image/focusMeasure.h"
#include "syntheticFrames.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// A strip w x h on a sky with one Gaussian star of width sigma at (sx, sy).
std::vector<uint8_t> starStrip(uint32_t w, uint32_t h, double sx, double sy, double sigma, double peak = 40000,
                               double sky = 2000)
{
    std::vector<uint16_t> s(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double r2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
            s[size_t(y) * w + x] = uint16_t(sky + peak * std::exp(-r2 / (2 * sigma * sigma)));
        }
    return synth::toLittleEndian(s);
}

struct AnalysisTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        p = mgrMenu->ui;
        w = window->ui;
        window->buildStretchLut(0, 65535);
        ix.maxBinX = 1;
    }
    void TearDown() override
    {
        window.reset();
        setApplicationFolderForTests(QString());
    }

    // A good frame of `mode` in the display and raw buffers.
    void bufferFrame(const std::vector<uint8_t>& le, uint32_t width, uint32_t height, int mode)
    {
        for (FrameBuffer<uint8_t>* b : {&ix.displayBuffer, &ix.rawBuffer}) {
            ASSERT_TRUE(b->allocate(le.size()));
            std::memcpy(b->get(), le.data(), le.size());
        }
        ASSERT_TRUE(ix.stretchedBuffer.allocate(size_t(width) * height));
        ix.showImageX = ix.imageX = width;
        ix.showImageY = ix.imageY = height;
        ix.workMode = ix.frameMode = mode;
        ix.frameStatus = FrameReady;
        window->placeholderShown = false;
    }
    void showFocus() { window->displayFocusImage(ix.showImageX, ix.showImageY, ix.displayBuffer.get()); }

    static QImage picture(const QLabel* l)
    {
        return l->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
    Ui::TARVO* w = nullptr;
};

}  // namespace

// --- statistics and overscan ------------------------------------------------

TEST_F(AnalysisTest, RegionStatisticsReportRegionsOutsideTheFrame)
{
    std::vector<uint16_t> f(100 * 50, 300);
    f[0] = 100;
    const auto le = synth::toLittleEndian(f);
    float sd = -1, mean = -1;
    double max = -1, min = -1;
    g_messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(keepMessage);
    EXPECT_TRUE(window->getImageInfo(le.data(), 100, 50, Area {0, 0, 2, 1}, sd, mean, max, min));
    EXPECT_FLOAT_EQ(mean, 200);
    EXPECT_FLOAT_EQ(sd, 100);
    EXPECT_EQ(max, 300);
    EXPECT_EQ(min, 100);
    // One pixel past the right edge: logged, and every number 0 (the maximum
    // and minimum were left unset before).
    EXPECT_FALSE(window->getImageInfo(le.data(), 100, 50, Area {1, 0, 100, 1}, sd, mean, max, min));
    EXPECT_EQ(sd, 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(min, 0);
    EXPECT_FALSE(window->getImageInfo(le.data(), 100, 50, Area {5, 5, 0, 3}, sd, mean, max, min));
    qInstallMessageHandler(old);
    EXPECT_EQ(g_messages, QStringList {"getImageInfo Error: Out of image size. can not roi..."});

    // Without a camera the SDK reports no overscan area: black level 0.
    window->overScanBlack = 777;
    window->getOverScanBlack(le.data(), 100, 50);
    EXPECT_EQ(window->overScanBlack, 0);
}

TEST_F(AnalysisTest, OverscanCalibrationSaysALowOffsetOncePerConnect)
{
    // 20 x 10 frame, overscan the first 4 columns at 900, the rest at 5000.
    std::vector<uint16_t> f(200, 5000);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 4; ++x)
            f[size_t(y) * 20 + x] = 900;
    auto le = synth::toLittleEndian(f);
    ix.CalConstant = 1000;
    EXPECT_EQ(window->calibrateOverscan(le.data(), le.data(), 20, 10, 0, 0, 4, 10), 1);
    EXPECT_EQ(le[2 * 5] | (le[2 * 5 + 1] << 8), 5100);
    EXPECT_EQ(window->statusEvents->text(), "Offset is too low,Please increase the offset!");

    // Not again until the next connect.
    window->statusEvents->setText("other");
    le = synth::toLittleEndian(f);
    EXPECT_EQ(window->calibrateOverscan(le.data(), le.data(), 20, 10, 0, 0, 4, 10), 1);
    EXPECT_EQ(window->statusEvents->text(), "other");
    window->camera_connected();
    le = synth::toLittleEndian(f);
    window->calibrateOverscan(le.data(), le.data(), 20, 10, 0, 0, 4, 10);
    EXPECT_EQ(window->statusEvents->text(), "Offset is too low,Please increase the offset!");

    const QtMessageHandler old = qInstallMessageHandler(keepMessage);
    g_messages.clear();
    EXPECT_EQ(window->calibrateOverscan(le.data(), le.data(), 20, 10, 0, 0, 0, 10), 0);
    EXPECT_EQ(window->calibrateOverscan(le.data(), le.data(), 20, 10, 18, 0, 4, 10), -1);
    EXPECT_EQ(window->calibrateOverscan(nullptr, le.data(), 20, 10, 0, 0, 4, 10), -1);
    qInstallMessageHandler(old);
    EXPECT_EQ(g_messages, QStringList {"calibrateOverscan Error: Out of image size..."});
}

TEST_F(AnalysisTest, NoiseAnalyseDrawsTheGridAndMeasuresTheRawOverscan)
{
    std::vector<uint16_t> f(300 * 200, 20000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 10; ++x)
            f[size_t(y) * 300 + x] = 1234;
    bufferFrame(synth::toLittleEndian(f), 300, 200, WorkCapture);
    ix.overscanArea = Area {0, 0, 10, 200};
    mainMenu->actionNoiseAnalyse->setChecked(true);
    window->renderCaptureImageData(300, 200, ix.displayBuffer.get());
    EXPECT_EQ(window->overScanBlack, 1234);
    // The shown capture image (first byte as red): a cell corner drawn as
    // (0, 0, 255) shows blue.
    const QImage shown = window->shownImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(33, 22), qRgb(0, 0, 255));

    mainMenu->actionNoiseAnalyse->setChecked(false);
    window->renderCaptureImageData(300, 200, ix.displayBuffer.get());
    EXPECT_NE(window->shownImage().convertToFormat(QImage::Format_RGB32).pixel(33, 22), qRgb(0, 0, 255));
}

// --- focus assistant --------------------------------------------------------

TEST_F(AnalysisTest, StripWindowSizeAndPlace)
{
    struct Case {
        uint32_t width, height;
        int centreX;
        uint32_t maxBin;
        int x0;
        const char* size;
    };
    for (const Case& c : {Case {600, 200, 300, 1, 0, "600x200"},
                          {3000, 200, 300, 2, 200, "800x200"},
                          {1000, 120, 300, 1, 0, "800x120"}}) {
        // Each column's own level, so that the shown column tells its place.
        std::vector<uint16_t> s(size_t(c.width) * c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                s[size_t(y) * c.width + x] = uint16_t((x % 256) << 8);
        bufferFrame(synth::toLittleEndian(s), c.width, c.height, WorkFocus);
        window->focusCentreX = c.centreX;
        ix.maxBinX = c.maxBin;
        showFocus();
        EXPECT_EQ(window->statusImageSize->text(), c.size);
        const int cols = int(std::min<uint32_t>(c.width, 800)), rows = int(std::min<uint32_t>(c.height, 200));
        EXPECT_EQ(w->label_ImgShow->size(), QSize(cols, rows)) << c.size;
        EXPECT_FALSE(window->scrollArea_ImgShow->widgetResizable());
        const QImage shown = window->shownImage().convertToFormat(QImage::Format_RGB32);
        for (int x : {0, 57, cols - 1}) {
            const int v = (c.x0 + x) % 256;
            EXPECT_EQ(shown.pixel(x, 10), qRgb(v, v, v)) << c.size << " column " << x;
        }
        if (c.x0 > 0) {
            // The cursor readout names the strip column, not the window's.
            window->showCursorReadout(10, 10);
            EXPECT_EQ(window->statusCursorPos->text(), QString("(%1,10)").arg(c.x0 + 10));
        }
    }
}

TEST_F(AnalysisTest, StarIsHeldInsideTheWindowAndClickedPositionsAreUsed)
{
    bufferFrame(starStrip(800, 200, 400, 100, 2.0), 800, 200, WorkFocus);
    window->focusStarX = window->focusStarY = 5;
    showFocus();
    EXPECT_EQ(window->focusStarX, 20);
    EXPECT_EQ(window->focusStarY, 20);
    EXPECT_EQ(focusStats.range, 0) << "only sky in the patch at (0, 0)";

    // A click on the star picks it; the patch then holds the star.
    QTest::mouseClick(w->label_ImgShow, Qt::LeftButton, Qt::NoModifier, QPoint(402, 98));
    EXPECT_EQ(window->focusStarX, 402);
    EXPECT_EQ(window->focusStarY, 98);
    EXPECT_GT(focusStats.range, 100);
    EXPECT_EQ(w->peak_value_focusAssistant->text(), QString::number(focusStats.range));
    EXPECT_EQ(w->fwhm_value_focusAssistant->text(), QString::number(focusStats.fwhm));
}

TEST_F(AnalysisTest, FwhmGrowsWithTheStarsWidthUnderALinearStretch)
{
    // Peak 40000 over a sky of 2000 under the full-range table: nothing clips.
    int previous = -1;
    for (double sigma : {0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0}) {
        bufferFrame(starStrip(800, 200, 400, 100, sigma), 800, 200, WorkFocus);
        window->focusStarX = 400;
        window->focusStarY = 100;
        showFocus();
        ASSERT_TRUE(window->focusStatsCurrent) << sigma;
        EXPECT_LT(focusStats.max, 255) << "no clipping at sigma " << sigma;
        EXPECT_GT(int(focusStats.fwhm), previous) << "sigma " << sigma;
        previous = focusStats.fwhm;
    }
}

TEST_F(AnalysisTest, ChartsLabelsAndProfileOfAnAnalysis)
{
    bufferFrame(starStrip(800, 200, 400, 100, 2.0), 800, 200, WorkFocus);
    window->focusStarX = 400;
    window->focusStarY = 100;
    showFocus();
    const FocusStats s = focusStats;
    const QImage fwhmChart = picture(w->image2_focusAssistant);
    const QImage peakChart = picture(w->image3_focusAssistant);
    EXPECT_EQ(fwhmChart.pixel(0, 128 - s.fwhm), qRgb(255, 0, 0));
    EXPECT_EQ(peakChart.pixel(0, (255 - s.range) >> 1), qRgb(0, 0, 255));
    EXPECT_EQ(window->focusHistory.focusHistoryCount, 1);
    // The profile view: the yellow line at the peak's column, low enough to
    // be clear of the profile and the red level line.
    EXPECT_EQ(picture(p->img_screenView).pixel(s.maxX, 175), qRgb(255, 255, 0));
    // The enlarged star, false-coloured through the linear palette: grey
    // away from the blue ring.
    const QImage star = picture(w->image1_focusAssistant);
    ASSERT_EQ(star.size(), QSize(249, 249));
    EXPECT_EQ(star.pixel(s.maxX + 5, s.maxY), qRgb(0, 0, 255));
    const QRgb corner = star.pixel(2, 2);
    EXPECT_TRUE(qRed(corner) == qGreen(corner) && qGreen(corner) == qBlue(corner));

    // A star whose half level the patch never reaches: no new FWHM point, and
    // the value shows as not current.
    bufferFrame(starStrip(800, 200, 400, 100, 60.0), 800, 200, WorkFocus);
    showFocus();
    EXPECT_FALSE(window->focusStatsCurrent);
    EXPECT_EQ(w->fwhm_value_focusAssistant->text(), QString::fromUtf8("\u2013"));
    EXPECT_EQ(window->focusHistory.fwhmPrevX, 0) << "the FWHM line waits for a current value";
    EXPECT_EQ(window->focusHistory.peakPrevX, 1);

    // After 301 points both charts start again, empty.
    bufferFrame(starStrip(800, 200, 400, 100, 2.0), 800, 200, WorkFocus);
    while (window->focusHistory.focusHistoryCount != 0)
        showFocus();
    EXPECT_EQ(picture(w->image2_focusAssistant).pixel(0, 128 - s.fwhm),
              picture(w->image2_focusAssistant).pixel(150, 60))
        << "the first point is gone";
    showFocus();
    EXPECT_EQ(picture(w->image2_focusAssistant).pixel(0, 128 - focusStats.fwhm), qRgb(255, 0, 0));
}

TEST_F(AnalysisTest, DoubleClickOnTheStarSwitchesTheEnlargement)
{
    bufferFrame(starStrip(800, 200, 400, 100, 1.0), 800, 200, WorkFocus);
    window->focusStarX = 400;
    window->focusStarY = 100;
    showFocus();
    const QImage smooth = picture(w->image1_focusAssistant);
    QTest::mouseDClick(w->image1_focusAssistant, Qt::LeftButton);
    EXPECT_TRUE(window->starNearestZoom);
    const QImage blocky = picture(w->image1_focusAssistant);
    EXPECT_NE(smooth, blocky) << "redrawn at once";
    // Nearest neighbour: a 40-pixel patch in 249 pixels gives runs of 6 or 7.
    int run = 1;
    for (int x = 1; x < 249 && blocky.pixel(x, 124) == blocky.pixel(0, 124); ++x)
        ++run;
    EXPECT_GE(run, 6);
    QTest::mouseDClick(w->image1_focusAssistant, Qt::LeftButton);
    EXPECT_FALSE(window->starNearestZoom);
}
