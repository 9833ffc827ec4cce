// The program itself started without an SDK library: it opens its window,
// logs the failed SDK initialisation and makes the library folders.
#include <gtest/gtest.h>

#include <QDir>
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
    EXPECT_FALSE(proc.waitForFinished(3000)) << "the program ended on its own: " << proc.readAllStandardError().toStdString();

    const QStringList logs = QDir(appDir.filePath("log")).entryList({"*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(appDir.filePath("log/" + logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\tCritical\t InitKAVRINResource: failed\n"));
    EXPECT_TRUE(QDir(appDir.filePath("work/Bias")).exists());
    EXPECT_TRUE(QDir(appDir.filePath("work/Black")).exists());

    proc.terminate();
    if (!proc.waitForFinished(5000))
        proc.kill();
}
