// Start-up pieces free of the window: the font factor, the run log, the
// build-date texts and the shared state's start values.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <thread>
#include <vector>

#include "app/ixState.h"
#include "app/logging.h"
#include "window/tarvo.h"
#include "testSupport.h"

// The cases sit in pairs on both sides of each step: 105 dpi (1.094) keeps factor 1.0 and 106
// (1.104) gets 1.25, and from 173 dpi up the factor stays at 2.0, as 288 shows.
TEST(FontFactor, ThresholdsOfTheLogicalDpi)
{
    struct Case {
        double dpi;
        double factor;
        int ninePointFont;
    };
    const Case cases[] = {
        {96, 1.0, 9},
        {105, 1.0, 9},
        {106, 1.25, 11},
        {120, 1.25, 11},
        {134, 1.25, 11},
        {135, 1.5, 13},
        {144, 1.5, 13},
        {153, 1.5, 13},
        {154, 1.75, 15},
        {172, 1.75, 15},
        {173, 2.0, 18},
        {192, 2.0, 18},
        {288, 2.0, 18},
        // Exactly on a threshold in single precision: still below it.
        {134.4, 1.25, 11},
        {172.8, 1.75, 15},
    };
    for (const Case& c : cases) {
        // The cast makes the quotient a float, which the last two cases depend on: 134.4 / 96
        // gives 1.4 and 172.8 / 96 gives 1.8, and both have to stay in the lower step.
        const double f = fontFactorForDpiQuotient(float(c.dpi / 96.0));
        EXPECT_EQ(f, c.factor) << c.dpi << " dpi";
        // The conversion to int cuts the fraction instead of rounding: 9 * 1.5 = 13.5 gives 13,
        // and 9 * 1.75 = 15.75 gives 15.
        EXPECT_EQ(int(9 * f), c.ninePointFont) << c.dpi << " dpi";
    }
}

TEST(RunLog, LineLayoutPerLevel)
{
    // The time stamp is passed in, so the expected lines do not depend on the clock.
    const QString stamp = QStringLiteral("2026/12/16 21:04:05");
    EXPECT_EQ(runLogLine(QtDebugMsg, "a", stamp), "2026/12/16 21:04:05\tDebug\t a");
    EXPECT_EQ(runLogLine(QtInfoMsg, "b", stamp), "2026/12/16 21:04:05\tInfo\t b");
    EXPECT_EQ(runLogLine(QtWarningMsg, "c", stamp), "2026/12/16 21:04:05\tWarning\t c");
    EXPECT_EQ(runLogLine(QtCriticalMsg, "InitKAVRINResource: failed", stamp),
              "2026/12/16 21:04:05\tCritical\t InitKAVRINResource: failed");
    EXPECT_EQ(runLogLine(QtFatalMsg, "e", stamp), "2026/12/16 21:04:05\tFatal\t e");
    // A message holding %1 is not expanded again.
    EXPECT_EQ(runLogLine(QtDebugMsg, "50%1 done", stamp), "2026/12/16 21:04:05\tDebug\t 50%1 done");
}

TEST(RunLog, ThreadsNeverInterleaveLines)
{
    const QString folder = testsupport::home() + QStringLiteral("/runlog");
    // Installing the log also replaces the message handler of the whole process, so qDebug from
    // any thread ends up in logFilePath.
    installRunLog(folder);
    ASSERT_TRUE(logFilePath.startsWith(folder + "/log/"));
    ASSERT_TRUE(logFilePath.endsWith(".log"));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // threads already run.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                qDebug("thread %d message %d with ünïcödé", t, i);
        });
    }
    for (auto& th : threads)
        th.join();
    // A null handler brings back Qt's own, so messages of later tests do not reach this file. It
    // comes after the joins, as the threads still log until then.
    qInstallMessageHandler(nullptr);

    QFile file(logFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The bytes are decoded with the local 8-bit encoding, and the accented letters have to
    // survive it. Skipping empty parts drops the piece after the last line feed.
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2000);
    // The anchors at both ends make two messages run together on one line fail, as well as a
    // message cut in two.
    const QRegularExpression whole(QStringLiteral(
        "^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\tDebug\\t thread [0-3] message \\d+ with ünïcödé$"));
    int counts[4] = {};
    for (const QString& line : lines) {
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
        // Split at spaces, a line gives the date, the time with the level, "thread" and then the
        // thread number, so field 3 is the index. The pattern has already limited it to 0 to 3.
        counts[line.section(' ', 3, 3).toInt()]++;
    }
    for (int c : counts)
        EXPECT_EQ(c, 500);
}

TEST(BuildDate, DaysBelowAndAboveTenGiveIsoDates)
{
    // The date has the form of the compiler's __DATE__, which pads a day below ten with a space;
    // the text must still become "09".
    const BuildDateTexts single = buildDateTexts("Jan  9 2024", "21:04:05");
    EXPECT_EQ(single.buildDate, "2024-01-09");
    EXPECT_EQ(single.versionText, "2024-01-09   21:04:05");
    const BuildDateTexts two = buildDateTexts("Dec 16 2026", "07:08:09");
    EXPECT_EQ(two.buildDate, "2026-12-16");
    EXPECT_EQ(two.versionText, "2026-12-16   07:08:09");
}

TEST(StateRecord, StartValues)
{
    // Some fields get other values first, so that reset() itself must restore them and not just
    // the constructor.
    IxState s;
    s.camId = "x";
    s.frameMode = 3;
    s.ExpTime.lastApplied = 5;
    s.planState = PlanRunning;
    s.rawBuffer.allocate(16);
    s.filterNames << "L";
    s.reset();

    EXPECT_EQ(s.camId, "KAVRIN Cameras");
    EXPECT_EQ(s.camModel, "KAVRIN Cameras");
    EXPECT_EQ(s.planState.load(), int(PlanIdle));
    EXPECT_EQ(s.frameMode, -1);
    EXPECT_EQ(s.zoomFactor, 1.0);
    EXPECT_EQ(s.zoomMode, int(ZoomFixed));
    EXPECT_EQ(s.savedZoomMode, 1);
    EXPECT_EQ(s.fitHeaderEditMode, 1);
    EXPECT_EQ(s.coolerMode, 1);
    EXPECT_EQ(s.CalConstant, 1000);
    EXPECT_EQ(s.stretchStep, 256);
    EXPECT_EQ(s.Language, "EN");
    // The position is the character '0', not the number 0.
    EXPECT_EQ(s.cfwTargetPos, '0');
    EXPECT_EQ(s.canBin[0], 1);
    EXPECT_EQ(s.canBin[1] + s.canBin[2] + s.canBin[3], 0);
    EXPECT_EQ(s.binx, 1u);
    EXPECT_EQ(s.biny, 1u);
    EXPECT_EQ(s.maxBinX, 1u);
    EXPECT_EQ(s.maxBinY, 1u);
    EXPECT_EQ(s.frameStatus.load(), int(FramePending));
    EXPECT_EQ(s.expState, int(ExpIdle));
    EXPECT_EQ(s.workMode, int(WorkNone));
    EXPECT_EQ(s.maxWidth, 0u);
    EXPECT_FALSE(s.rawBuffer);
    EXPECT_TRUE(s.filterNames.isEmpty());
    EXPECT_EQ(s.appliedBinX, 0u);
    // Nothing applied yet: a wanted value of 0 is still sent.
    for (const CameraControl* c : {&s.ExpTime, &s.Gain, &s.Offset, &s.DownloadSpeed}) {
        EXPECT_EQ(c->value, 0.0);
        EXPECT_TRUE(c->needsSend());
    }

    // The same check for the second record: changed fields must return to zero.
    SoftSetting soft;
    soft.SlotsNum = 7;
    soft.autoConnectLive = 1;
    soft.reset();
    EXPECT_EQ(soft.SlotsNum, 0);
    EXPECT_EQ(soft.autoConnectLive, 0);
    EXPECT_EQ(soft.testMode, 0);
    EXPECT_TRUE(soft.msgClientName.isEmpty());
}

TEST(StateRecord, CameraNamesBecomeSafeFileAndGroupNames)
{
    EXPECT_EQ(safeNamePart("KAV 460 Pro"), "KAV 460 Pro");
    // Each slash or backslash becomes one underscore, while the dots stay: without separators they
    // cannot lead to another folder.
    EXPECT_EQ(safeNamePart("../a/b\\c"), ".._a_b_c");
    EXPECT_EQ(safeNamePart(QString("x\ny\tz")), "x_y_z");

    // 80 characters are cut to 63 and still end in a terminator, without which qstrlen would run
    // on.
    setCamIdBuf(QByteArray(80, 'k'));
    EXPECT_EQ(qstrlen(camIdBuf), 63u);
    // A short name after a long one must not keep the tail of the old one.
    setCamIdBuf("MODEL-1");
    EXPECT_STREQ(camIdBuf, "MODEL-1");
}
