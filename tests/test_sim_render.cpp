// Rendering simulated camera frames in the main window with a camera connected:
// the renderers on the work buffers the connect sized, and the stretch sliders
// re-rendering the buffered frame without a single camera call.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>

#include "app/appPaths.h"
#include "window/managementMenu.h"
#include "sim/simFixture.h"
#include "image/stretch.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

using namespace simtest;

namespace {

struct SimRender : Sim {
    void start(const char* camera)
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        journal = localFile(".journal");
        QFile::remove(journal);
        useConfig(configOf(camera));
        setEnv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "1000");
        load();
        window = std::make_unique<TARVO>();
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        // The read-mode dialog of the connect is confirmed as it stands.
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->accept();
        });
        confirm.start(20);
        window->requestConnection(StreamSingle);
        confirm.stop();
        ASSERT_NE(camHandle, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        Sim::TearDown();
        setApplicationFolderForTests(QString());
    }

    // One frame read straight from the camera into the display buffer, as the
    // download thread leaves it (8-bit samples widened into the high byte).
    void bufferCameraFrame(int mode)
    {
        // A full, unbinned frame of a ten-second exposure with the shutter open.
        ASSERT_EQ(sdk::SetKAVRINBinMode(camHandle, 1, 1), uint32_t(KAVRIN_SUCCESS));
        ASSERT_EQ(sdk::SetKAVRINResolution(camHandle, 0, 0, ix.maxWidth, ix.maxHeight), uint32_t(KAVRIN_SUCCESS));
        ASSERT_EQ(sdk::SetKAVRINParam(camHandle, CONTROL_EXPOSURE, 10e6), uint32_t(KAVRIN_SUCCESS));
        if (ix.canShutter)
            sdk::ControlKAVRINShutter(camHandle, 0);
        const Frame f = grab(camHandle);
        ASSERT_EQ(f.status, uint32_t(KAVRIN_SUCCESS));
        ASSERT_EQ(f.ch, 1u);
        const size_t n = size_t(f.w) * f.h;
        ASSERT_LE(2 * n, ix.displayBuffer.bytes());
        uint8_t* d = ix.displayBuffer.get();
        for (size_t i = 0; i < n; ++i) {
            const unsigned v = f.bpp == 16 ? f.sample(i) : f.sample(i) << 8;
            d[2 * i] = uint8_t(v & 0xff);
            d[2 * i + 1] = uint8_t(v >> 8);
        }
        ix.showImageX = ix.imageX = f.w;
        ix.showImageY = ix.imageY = f.h;
        ix.workMode = ix.frameMode = mode;
        ix.frameStatus = FrameReady;
        window->placeholderShown = false;
    }

    // Journal lines of camera calls (the trace lines of the program excluded).
    QStringList cameraCalls() const
    {
        QStringList calls;
        for (const QString& line : readLines(journal))
            if (!line.startsWith(QLatin1String("OutputKAVRINDebug")))
                calls << line;
        return calls;
    }

    QImage shown() const { return window->shownImage().convertToFormat(QImage::Format_RGB888); }

    void saveShot(const char* name)
    {
        const QByteArray folder = qgetenv("TARVO_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
    QString journal;
    std::unique_ptr<TARVO> window;
};

}  // namespace

TEST_F(SimRender, SliderReleaseRedrawsACameraFrameWithoutCallingTheCamera)
{
    start("{\"profile\": \"colour-cmos\", \"starCount\": 3000}");
    ix.ConvertColor = 1;
    ix.bayerPattern = 4;
    ix.binx = ix.biny = 1;
    bufferCameraFrame(WorkCapture);
    const uint32_t w = ix.showImageX, h = ix.showImageY;
    window->resize(1250, 800);
    window->show();

    // A stretch around the sky, as the auto stretch would set it.
    window->drawHistogram(w, h, ix.displayBuffer.get());
    ix.AutoStretchMode = stretch::AutoBackgroundLevel;
    const QStringList before = cameraCalls();
    mgrMenu->ui->pBtn_auto_histogram->click();
    const uint8_t* lutAfterAuto = ix.stretchLut;
    EXPECT_GT(window->captureBPos, 0);

    // The view shows the camera frame stretched and debayered from the display
    // buffer, in the renderer's own byte order.
    cv::Mat grey(int(h), int(w), CV_8UC1), expected;
    stretch::stretch16(ix.displayBuffer.get(), size_t(w) * h, lutAfterAuto, grey.data);
    cv::cvtColor(grey, expected, cv::COLOR_BayerRG2BGR_VNG);
    const QImage img = shown();
    ASSERT_EQ(img.size(), QSize(int(w), int(h)));
    bool same = true;
    for (int y = 0; y < expected.rows && same; ++y)
        same = std::memcmp(img.constScanLine(y), expected.ptr<uint8_t>(y), size_t(w) * 3) == 0;
    EXPECT_TRUE(same);
    size_t stride = 0;
    EXPECT_EQ(window->stretchedPixels(w, h, stride), window->greyView.data)
        << "the stretched frame stays where the readout looks";
    saveShot("sim_render_colour.png");

    mgrMenu->ui->hSlider_wPos->setValue(window->captureWPos + 4096);
    emit mgrMenu->ui->hSlider_wPos->sliderReleased();
    EXPECT_EQ(cameraCalls(), before) << "stretching the buffered frame never reaches the camera";
}

TEST_F(SimRender, MonochromeFrameLooksLikeANightSky)
{
    start("{\"profile\": \"cooled-mono\", \"starCount\": 3000}");
    bufferCameraFrame(WorkCapture);
    const uint32_t w = ix.showImageX, h = ix.showImageY;
    window->resize(1250, 800);
    window->show();
    window->drawHistogram(w, h, ix.displayBuffer.get());
    ix.AutoStretchMode = stretch::AutoBackgroundLevel;
    mgrMenu->ui->pBtn_auto_histogram->click();

    // Dark grey sky, a few saturated stars, nothing wrapped round to black
    // inside a star: the brightest pixels of the frame show white.
    cv::Mat grey = window->greyView;
    ASSERT_FALSE(grey.empty());
    const cv::Scalar mean = cv::mean(grey);
    EXPECT_GT(mean[0], 5.0);
    EXPECT_LT(mean[0], 120.0);
    cv::Mat samples(int(h), int(w), CV_16UC1, ix.displayBuffer.get());
    double lo = 0, hi = 0;
    cv::Point hiAt;
    cv::minMaxLoc(samples, &lo, &hi, nullptr, &hiAt);
    EXPECT_EQ(grey.at<uint8_t>(hiAt), 255);
    EXPECT_GT(cv::countNonZero(grey == 255), 10) << "stars stand out";
    saveShot("sim_render_mono.png");

    // At 1X the label takes the frame's size and the view scrolls over it.
    ix.zoomMode = ZoomFixed;
    window->singleZoom = 1.0;
    window->renderCaptureImageData(w, h, ix.displayBuffer.get());
    EXPECT_EQ(window->ui->label_ImgShow->size(), QSize(int(w), int(h)));
    window->drawScreenViewBox(window->viewBoxWidth, window->viewBoxHeight, window->viewBoxCentreX,
                              window->viewBoxCentreY);
    saveShot("sim_render_mono_1x.png");
}
