// The image view's services with a connected simulated camera: the guide
// pulses of the "Test Guid" switch as they reach the camera.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "testSupport.h"
#include "window/mainMenu.h"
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
};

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
