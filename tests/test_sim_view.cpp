// The image view's services with a connected simulated camera: the guide
// pulses of the "Test Guid" switch as they reach the camera, the overscan
// black level of a simulated frame in the overscan auto-stretch modes, and
// the focus assistant's FWHM against the simulated focuser.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <memory>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "image/focusMeasure.h"
#include "kavrin_sim.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// A small sensor keeps the frame buffers small.
const char* const kSmallMono =
    "{\"profile\": \"cooled-mono\", \"readModes\": [{\"name\": \"Small\", \"width\": 800, \"height\": 600,"
    " \"effective\": [8, 8, 784, 584], \"overscan\": [0, 0, 8, 600]}]}";

struct SimView : ::testing::Test {
    void start(const char* camera)
    {
        ASSERT_TRUE(dir.isValid());
        journal = dir.filePath("journal.txt");
        const QString config = dir.filePath("cameras.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\"cameras\": [") + camera + "]}");
        f.close();
        qputenv("KAVRIN_SIM_CONFIG", config.toLocal8Bit());
        qputenv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
        qputenv("KAVRIN_SIM_TIME_SCALE", "50");

        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        window->requestConnection(StreamSingle);
        ASSERT_NE(camHandle, nullptr);
        handle = QString::asprintf("%p", camHandle);
        p = mgrMenu->ui;
        for (QPushButton* head : {p->head_preview, p->head_focus, p->head_capture})
            head->setCheckable(true);
    }
    // One frame of a single-frame mode: its section opened by its head, then
    // its button.
    void takeFrame(QPushButton* head, QPushButton* button)
    {
        if (!head->isChecked())
            head->click();
        button->click();
        ASSERT_EQ(ix.frameStatus.load(), int(FrameReady));
    }
    void TearDown() override
    {
        window.reset();
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        for (const char* v : {"KAVRIN_SIM_CONFIG", "KAVRIN_SIM_JOURNAL", "KAVRIN_SIM_TIME_SCALE"})
            qunsetenv(v);
    }
    QStringList journalLines(const char* entry) const
    {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            if (l.startsWith(QString::fromLatin1(entry) + "("))
                out << l;
        return out;
    }

    QTemporaryDir dir;
    QString journal;
    QString handle;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
};

// The strip of a focus frame with 16-bit samples, as a Mat over the display buffer.
cv::Mat displayed()
{
    return cv::Mat(int(ix.showImageY), int(ix.showImageX), CV_16UC1, ix.displayBuffer.get());
}

}  // namespace

TEST_F(SimView, TestGuidSendsElevenPulsesRoundTheFourDirections)
{
    start(kSmallMono);
    const int before = journalLines("ControlKAVRINGuide").size();
    mainMenu->actionTestGuid->trigger();
    const QStringList pulses = journalLines("ControlKAVRINGuide").mid(before);
    ASSERT_EQ(pulses.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(pulses[i].startsWith(QString("ControlKAVRINGuide(%1, %2, 250)").arg(handle).arg(i % 4)))
            << pulses[i].toStdString();
    EXPECT_EQ(softSetting.testGuide, 1);
}

TEST_F(SimView, OverscanAutoStretchStartsAtTheMeasuredOverscanLevel)
{
    start(kSmallMono);
    takeFrame(p->head_capture, p->pBtn_capture);
    // The overscan columns the camera reports, measured here on the frame.
    const Area o = ix.overscanArea;
    ASSERT_GT(o.sizex, 0u);
    const cv::Scalar mean = cv::mean(displayed()(cv::Rect(int(o.startx), int(o.starty), int(o.sizex), int(o.sizey))));
    const int level = int(mean[0]);
    ASSERT_GT(level, 100) << "the simulated bias";
    EXPECT_EQ(window->overScanBlack, level);

    struct Case {
        int index;
        int window;
    };
    for (const Case& c : {Case {5, 256}, {8, 2048}, {10, 8192}}) {
        p->cBox_autoStretchList->setCurrentIndex(c.index);
        EXPECT_EQ(p->hSlider_bPos->value(), level) << c.index;
        EXPECT_EQ(p->hSlider_wPos->value(), level + c.window) << c.index;
        EXPECT_EQ(window->captureBPos, level);
    }
}

TEST_F(SimView, FwhmGrowsAsTheSimulatedFocuserLeavesFocus)
{
    // A sensor without defects: the brightest spot must be a star, not a cosmic-ray track.
    start("{\"profile\": \"cooled-mono\", \"defects\": null, \"starCount\": 4000, \"readModes\": [{\"name\": \"Small\","
          " \"width\": 800, \"height\": 600, \"effective\": [8, 8, 784, 584], \"overscan\": [0, 0, 8, 600]}]}");
    const auto setFocus = reinterpret_cast<int (*)(const char*, double)>(sdkLibrary.resolve("kavrinSimSetFocus"));
    ASSERT_NE(setFocus, nullptr);
    const QByteArray id = ix.camId.toLatin1();
    ASSERT_EQ(setFocus(id.constData(), 0), 0);
    takeFrame(p->head_focus, p->pBtn_focus);
    ASSERT_GE(ix.showImageX, 200u);

    // The brightest star of the shown window, clear of its edges.
    const cv::Mat strip = displayed();
    const int x0 = window->focusWindowX0;
    const int cols = int(std::min<uint32_t>(ix.showImageX, 800)), rows = int(std::min<uint32_t>(ix.showImageY, 200));
    double peak = 0;
    cv::Point at;
    cv::minMaxLoc(strip(cv::Rect(x0 + 20, 20, cols - 40, rows - 40)), nullptr, &peak, nullptr, &at);
    const int starX = at.x + 20, starY = at.y + 20;

    // The full-range linear table: the star keeps its shape in 8 bits.
    auto fwhmAtStar = [&]() {
        window->buildStretchLut(0, 65535);
        window->focusStarX = starX;
        window->focusStarY = starY;
        window->displayFocusImage(ix.showImageX, ix.showImageY, ix.displayBuffer.get());
        EXPECT_TRUE(window->focusStatsCurrent);
        return int(focusStats.fwhm);
    };
    const int sharp = fwhmAtStar();
    EXPECT_GT(sharp, 0);
    ASSERT_EQ(setFocus(id.constData(), 3.0), 0);
    takeFrame(p->head_focus, p->pBtn_focus);
    const int soft = fwhmAtStar();
    EXPECT_GT(soft, sharp) << "sharp " << sharp << ", defocused " << soft;
}
