// Video playback in the main window's image view: frames in file order with
// their colours, from the start again at the end, at most one frame per
// period, a file whose rate is below 1, files that are refused or cannot be
// opened, and a clean stop that puts a fresh player in place.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <opencv2/videoio.hpp>

#include <cmath>
#include <functional>
#include <memory>

#include "app/appPaths.h"
#include "ui_tarvo.h"
#include "image/videoShowThread.h"
#include "window/mainMenu.h"
#include "window/tarvo.h"

namespace {

// Polls a condition from the window's own thread. Events are handled between checks, so frames and
// deletions queued for that thread can arrive while the test waits. The condition is checked
// before the clock, so one that already holds returns true without handling any event.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The dominant colour of a shown pixel: 'R', 'G', 'B', or 'w' / 'k' for grey.
char colourOf(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r > 150 && g < 80 && b < 80)
        return 'R';
    if (g > 150 && r < 80 && b < 80)
        return 'G';
    if (b > 150 && r < 80 && g < 80)
        return 'B';
    // Grey has equal channels and so fails all three tests above: 200 gives 'w', 20 gives 'k'. A
    // mixed colour such as yellow also ends here and is judged by its red alone.
    return r > 128 ? 'w' : 'k';
}

TEST(VideoPeriod, OneFramePerPeriodAndTwentyFiveWithoutAUsableRate)
{
    // The rate is cut to a whole number before the division: 29.97 becomes 29, and 1000 / 29 gives
    // 34, where dividing by 29.97 would give 33. Rates that come to zero or less, and NaN, fall
    // back to 40 ms.
    const struct {
        double fps;
        int ms;
    } cases[] = {{25, 40}, {30, 33}, {29.97, 34}, {1, 1000}, {0.5, 40}, {0, 40}, {-3, 40}, {std::nan(""), 40}};
    for (const auto& c : cases)
        EXPECT_EQ(videoFramePeriodMs(c.fps), c.ms) << c.fps;
}

// Gives each test a fresh window with its own application folder, and a scripted answer in place
// of the file dialog.
class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        ASSERT_TRUE(files.isValid());
        // Set before the window is built, so that whatever it looks up in the application folder
        // is found in the temporary one.
        setApplicationFolderForTests(appDir.path());
        window = std::make_unique<TARVO>();
        // Stands in for the modal dialog, which would block the test. The arguments are kept in
        // one string for comparison, and an empty answer counts as a cancelled dialog.
        window->openFileDialog = [this](const QString& caption, const QString& folder, const QString& filter) {
            asked << caption + "|" + folder + "|" + filter;
            return answer;
        };
    }
    void TearDown() override
    {
        // The window goes while its application folder and the video files still exist; the
        // temporary folders are removed only with the fixture.
        window.reset();
        setApplicationFolderForTests(QString());
    }

    // A 32 x 24 file whose frames are filled with the given blue-green-red colours.
    QString writeVideo(const char* name, double fps, const std::vector<cv::Scalar>& frames, bool colour = true)
    {
        const QString path = files.filePath(name);
        cv::VideoWriter w(QFile::encodeName(path).toStdString(), 0, fps, cv::Size(32, 24), colour);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(w.isOpened()) << name;
        for (const cv::Scalar& s : frames)
            w.write(cv::Mat(24, 32, colour ? CV_8UC3 : CV_8UC1, s));
        // Closing the writer completes the file before a player opens it.
        w.release();
        return path;
    }

    // Plays `path` and notes the colour of every frame shown, after the window
    // has shown it.
    void play(const QString& path)
    {
        answer = path;
        shown.clear();
        // The same action opens and closes, so this must be called with no video playing;
        // otherwise it would close the current one. A refused file leaves no running player, and
        // then nothing is connected below.
        mainMenu->actionOpenVideo->trigger();
        if (window->videoShowThread && window->videoShowThread->isRunning())
            QObject::connect(window->videoShowThread, &VideoShowThread::gotVideoFrame, window.get(),
                             [this] { shown += colourOf(window->videoImage.pixel(3, 3)); });
    }

    QTemporaryDir appDir, files;
    std::unique_ptr<TARVO> window;
    QString answer;
    QStringList asked;
    QString shown;
};

// OpenCV orders the channels blue, green, red, so red has its 255 last.
const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0);

TEST_F(Video, PlaysTheFramesInOrderWithTheirColoursAndStartsAgainAtTheEnd)
{
    const QString path = writeVideo("rgb.avi", 25, {kRed, kGreen, kBlue});
    play(path);
    EXPECT_EQ(asked, QStringList({"Open|" + appDir.path() + "|AVI Files(*.avi)"}));
    ASSERT_TRUE(window->videoPlaying());
    EXPECT_EQ(mainMenu->actionOpenVideo->text(), "Close Video");
    EXPECT_FALSE(mainMenu->menuCamera->isEnabled());
    EXPECT_FALSE(mainMenu->menuTools->isEnabled());
    EXPECT_TRUE(mainMenu->menuZoom->isEnabled());
    // Seven frames are two full rounds of three and the first of a third, so the restart at the
    // end is seen twice.
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 7; })) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("RGBRGBR")) << shown.toStdString();
    EXPECT_EQ(window->videoImage.size(), QSize(32, 24));
    EXPECT_EQ(window->ui->label_ImgShow->pixmap(Qt::ReturnByValue).size(), QSize(32, 24));
}

TEST_F(Video, ReadsAtMostOneFramePerPeriodAndAFileBelowOneFramePerSecondPlays)
{
    // 0.5 frames per second truncates to 0: played at 25.
    for (double fps : {5.0, 0.5}) {
        play(writeVideo(fps > 1 ? "five.avi" : "half.avi", fps, {kRed, kGreen}));
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(waitFor([&] { return shown.size() >= 4; })) << fps;
        // Four frames span three periods. At 5 fps that is 600 ms, less 20 ms of tolerance. At 0.5
        // fps taken literally it would be 6 s, past the wait's limit, while at the fallback rate
        // it is about 120 ms.
        const qint64 elapsed = t.elapsed();
        if (fps > 1)
            EXPECT_GE(elapsed, 3 * 200 - 20) << "5 fps: 200 ms a frame";
        else
            EXPECT_LT(elapsed, 2000) << "not one frame per 2 s, nor a division by zero";
        mainMenu->actionOpenVideo->trigger();  // close
        EXPECT_FALSE(window->videoPlaying());
    }
}

TEST_F(Video, CloseStopsThePlayerAndRestoresTheMenus)
{
    // A mix of enabled and disabled menus, so that closing can't pass by simply switching them all
    // on or all off.
    mainMenu->menuCameraSetup->setEnabled(false);
    mainMenu->menuCamera->setEnabled(true);
    mainMenu->menuZoom->setEnabled(false);
    play(writeVideo("grey.avi", 25, {cv::Scalar(200), cv::Scalar(20)}, false));
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 2; }));
    EXPECT_TRUE(shown.contains('w') && shown.contains('k')) << shown.toStdString();
    // Becomes null when the player is deleted, so it can be checked after closing without touching
    // a dead object.
    const QPointer<VideoShowThread> player = window->videoShowThread;
    mainMenu->actionOpenVideo->trigger();
    EXPECT_FALSE(window->videoPlaying());
    EXPECT_EQ(mainMenu->actionOpenVideo->text(), "Open Video");
    ASSERT_TRUE(player.isNull() || !player->isRunning());
    EXPECT_TRUE(waitFor([&] { return player.isNull(); })) << "a stopped player deletes itself";
    ASSERT_NE(window->videoShowThread, nullptr);
    EXPECT_FALSE(window->videoShowThread->isRunning());
    EXPECT_TRUE(mainMenu->menuCamera->isEnabled());
    EXPECT_FALSE(mainMenu->menuCameraSetup->isEnabled());
    EXPECT_FALSE(mainMenu->menuZoom->isEnabled());
    // Nothing more is shown once closed.
    const QString before = shown;
    // 100 ms is more than two periods of 40 ms, enough for a player still running to deliver
    // another frame.
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, before);
}

TEST_F(Video, CloseGivesTheMenusOfTheConnectionAsItIsThen)
{
    // The camera connects while the video plays: closing shows the connected
    // menus, not those from before the video. Zoom goes off in both cases.
    struct Case {
        const char* what;
        bool connected;
        bool planner, cameraSetup, tools;
    } cases[] = {{"connected during playback", true, false, true, true},
                 {"disconnected during playback", false, false, false, false}};
    // This state is global and outlives the window, so it is put back at the end for the tests
    // that follow.
    const auto modeBefore = ix.camStreamMode;
    for (const Case& c : cases) {
        play(writeVideo(c.connected ? "one.avi" : "two.avi", 25, {cv::Scalar(200)}, false));
        ASSERT_TRUE(window->videoPlaying()) << c.what;
        ix.camStreamMode = StreamLive;
        // The first round leaves this true, so the second video is opened as connected and the
        // connection is then lost during playback.
        ix.camConnected = c.connected;
        if (c.connected)
            mainMenu->camera_connected();
        else
            mainMenu->camera_disconnected();
        // Called directly: a connected camera greys the action out.
        window->openVideo();
        EXPECT_FALSE(window->videoPlaying()) << c.what;
        EXPECT_TRUE(mainMenu->menuCamera->isEnabled()) << c.what;
        EXPECT_EQ(mainMenu->menuPlanner->isEnabled(), c.planner) << c.what;
        EXPECT_FALSE(mainMenu->menuImageProcess->isEnabled()) << c.what;
        EXPECT_EQ(mainMenu->menuCameraSetup->isEnabled(), c.cameraSetup) << c.what;
        EXPECT_EQ(mainMenu->menuTools->isEnabled(), c.tools) << c.what;
        EXPECT_FALSE(mainMenu->menuZoom->isEnabled()) << c.what;
    }
    ix.camConnected = 0;
    ix.camStreamMode = modeBefore;
}

TEST_F(Video, ALanguageChangeDuringPlaybackKeepsTheCloseLabel)
{
    play(writeVideo("grey.avi", 25, {cv::Scalar(200)}, false));
    ASSERT_TRUE(window->videoPlaying());
    mainMenu->actionJapanese->trigger();
    // Looked up after the switch, so this is the Japanese text.
    const QString close = QCoreApplication::translate("TARVO", "Close Video");
    ASSERT_NE(close, QCoreApplication::translate("MainMenu", "Open Video")) << "the catalogue tells them apart";
    EXPECT_EQ(mainMenu->actionOpenVideo->text(), close);
    mainMenu->actionEnglish->trigger();
    EXPECT_EQ(mainMenu->actionOpenVideo->text(), "Close Video");
    mainMenu->actionOpenVideo->trigger();
    EXPECT_FALSE(window->videoPlaying());
    EXPECT_EQ(mainMenu->actionOpenVideo->text(), "Open Video");
}

TEST_F(Video, OpeningAnotherFileWhilePlayingReplacesThePlayer)
{
    play(writeVideo("red.avi", 25, {kRed}));
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 2; }));
    const QPointer<VideoShowThread> first = window->videoShowThread;
    // "Close Video" first, then the second file.
    mainMenu->actionOpenVideo->trigger();
    play(writeVideo("BLUE.AVI", 25, {kBlue}));
    ASSERT_TRUE(window->videoPlaying()) << "an upper-case suffix is an AVI file too";
    // The old player is either deleted, which makes the pointer null, or still at its own address;
    // a new player differs from both.
    EXPECT_NE(window->videoShowThread.data(), first.data());
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 3; }));
    // The record was cleared when the second file opened, so a single late red frame would fail
    // this.
    EXPECT_EQ(shown, QString(shown.size(), 'B'));
}

TEST_F(Video, RefusedAndUnreadableFiles)
{
    // Cancelled, or not an AVI file: nothing starts.
    for (const QString& name : {QString(), files.filePath("notes.txt")}) {
        answer = name;
        mainMenu->actionOpenVideo->trigger();
        EXPECT_FALSE(window->videoPlaying());
        EXPECT_EQ(mainMenu->actionOpenVideo->text(), "Open Video");
    }
    // A file that is no video: said once in the status bar; the player keeps
    // trying until closed, and closes cleanly.
    QFile broken(files.filePath("broken.avi"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
    broken.close();
    play(broken.fileName());
    ASSERT_TRUE(window->videoPlaying());
    EXPECT_TRUE(waitFor([&] { return window->statusEvents->text().contains("broken.avi"); }));
    // Emptied so that a second report, made while the player keeps trying, would show up.
    window->statusEvents->clear();
    QThread::msleep(150);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->statusEvents->text().isEmpty()) << "reported once";
    EXPECT_TRUE(shown.isEmpty());
    mainMenu->actionOpenVideo->trigger();
    EXPECT_FALSE(window->videoPlaying());
}

TEST_F(Video, TheVideoFolderOfTheApplicationIsWhereTheDialogStarts)
{
    // Made after the window was built, so the folder has to be looked up when the dialog opens.
    ASSERT_TRUE(QDir(appDir.path()).mkdir("Video"));
    // The dialog is cancelled; only the folder it was asked to start in matters here.
    answer.clear();
    mainMenu->actionOpenVideo->trigger();
    EXPECT_EQ(asked, QStringList({"Open|" + appDir.path() + "/Video|AVI Files(*.avi)"}));
}

}  // namespace
