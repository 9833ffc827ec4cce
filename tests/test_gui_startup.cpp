// The program itself started without an SDK library: it opens its window,
// logs the failed SDK initialisation and makes the library folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/startup.h"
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

TEST(Startup, FormsGetTahomaAtEightPoints)
{
    struct Case {
        int pointSize;  // of the system default; -1: given in pixels
        bool tahoma;
        QString family;
        int want;
    };
    for (const Case& c : {Case {10, true, "Tahoma", 8},
                          {9, false, "DejaVu Sans", 8},
                          {8, true, "Tahoma", 8},
                          {7, true, "Tahoma", 7},
                          {-1, true, "Tahoma", -1}}) {
        QFont system(QStringLiteral("DejaVu Sans"));
        if (c.pointSize > 0)
            system.setPointSize(c.pointSize);
        else
            system.setPixelSize(12);
        const QFont f = formFont(system, c.tahoma);
        EXPECT_EQ(f.family(), c.family) << c.pointSize;
        EXPECT_EQ(f.pointSize(), c.want) << c.pointSize;
        if (c.pointSize < 0) {
            EXPECT_EQ(f.pixelSize(), 12);
        }
    }

    // A missing file is passed over.
    registerFormFonts({QStringLiteral("/nonexistent/tahoma.ttf")});
    const QStringList files {QString::fromLatin1(kTahomaFiles[0]), QString::fromLatin1(kTahomaFiles[1])};
    if (!QFile::exists(files[0]) || !QFile::exists(files[1]))
        GTEST_SKIP() << "fonts-wine is not installed (scripts/setup-deps.sh installs it)";
    ASSERT_TRUE(registerFormFonts(files));
    // Both faces resolve to the registered files, not to a substitute.
    for (const bool bold : {false, true}) {
        QFont tahoma(QStringLiteral("Tahoma"), 8);
        tahoma.setBold(bold);
        EXPECT_EQ(QFontInfo(tahoma).family(), "Tahoma") << bold;
        EXPECT_EQ(QFontInfo(tahoma).bold(), bold);
    }
    EXPECT_TRUE(QFontDatabase().styles(QStringLiteral("Tahoma")).contains(QStringLiteral("Bold")));
}
