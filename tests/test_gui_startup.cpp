// The program itself started without an SDK library: it opens its window,
// logs the failed SDK initialisation and makes the library folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "testSupport.h"

TEST(Startup, WithoutSdkLibraryTheWindowOpensAndTheLogSaysSo)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    const QString exe = appDir.filePath("TARVO");
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/TARVO", exe));
    QDir(appDir.path()).mkpath("work");

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("LD_LIBRARY_PATH");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(appDir.filePath("work"));
    proc.start(exe, QStringList());
    ASSERT_TRUE(proc.waitForStarted(5000));

    // The line is written at the first show; a loaded machine may take a while.
    QByteArray logText;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && !logText.contains("InitKAVRINResource")) {
        ASSERT_NE(proc.state(), QProcess::NotRunning) << proc.readAllStandardError().toStdString();
        QThread::msleep(100);
        const QStringList logs = QDir(appDir.filePath("log")).entryList({"*.log"}, QDir::Files);
        if (logs.size() == 1) {
            QFile log(appDir.filePath("log/" + logs.first()));
            if (log.open(QIODevice::ReadOnly))
                logText = log.readAll();
        }
    }
    EXPECT_TRUE(logText.contains("\tCritical\t InitKAVRINResource: failed\n")) << logText.toStdString();
    EXPECT_FALSE(proc.waitForFinished(1000)) << "the program ended on its own";
    EXPECT_TRUE(QDir(appDir.filePath("work/Bias")).exists());
    EXPECT_TRUE(QDir(appDir.filePath("work/Black")).exists());

    proc.terminate();
    if (!proc.waitForFinished(5000))
        proc.kill();
}
