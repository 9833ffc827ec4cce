// Shared main of the test programs: every test program runs in its own temporary
// HOME and working folder, so settings, desktop and capture folders never touch
// the user's own, and with a QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include "testSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + "/tarvo-test-XXXXXX");
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    QDir(home.path()).mkpath("work");
    QDir::setCurrent(home.path() + "/work");
    testsupport::setHome(home.path());

    // OpenCV reads OPENCV_FOR_THREADS_NUM only for its own pool, not for the
    // TBB arena this build of OpenCV runs on, so the race-checker runs would
    // still see frame passes on TBB workers whose hand-over it cannot follow.
    const int cvThreads = qEnvironmentVariableIntValue("OPENCV_FOR_THREADS_NUM");
    if (cvThreads > 0)
        cv::setNumThreads(cvThreads);

    tarvoInitResources();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
