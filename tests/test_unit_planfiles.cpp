// The plan script file, the plan file format and the executor's frame
// arithmetic, as plain functions.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

#include <opencv2/core.hpp>

#include "planner/planFile.h"
#include "planner/planFrames.h"
#include "planner/planScript.h"

namespace {

PlanRow row(int check, const QStringList& cells)
{
    PlanRow r;
    r.checkState = check;
    r.cells = cells;
    return r;
}

// The nine cells stand in this order: BIN, exposure in seconds, Repeat, CFW, Delay, GAIN, and the
// flags for averaging, dark and bias subtraction.
const QStringList kDefaults = {"1", "1", "1", "0", "0", "0", "0", "0", "0"};

// A file left by an earlier run is removed, since QSettings would otherwise mix its old keys with
// the new ones. The returned path names no existing file.
QString scriptFile(const char* name)
{
    const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(name));
    QFile::remove(path);
    return path;
}

// A file that cannot be opened gives the same empty array as an empty one, so callers check the
// size or the content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is flushed and closed when this returns, so a reader can open it at once. A failed
// ASSERT leaves only this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(PlanScript, ExposureTextsBecomeMilliseconds)
{
    // Texts in seconds become whole milliseconds. Anything that is no number gives 0, and 1e30 is
    // held at the largest int instead of overflowing.
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"0.001", 1}, {"0.5", 500},  {"2", 2000},          {"0", 0},  {"", 0},
                 {"abc", 0},   {"2.9", 2900}, {"1e30", 2147483647}, {"nan", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(planExpMs(QString::fromLatin1(c.text)), c.ms) << c.text;
}

TEST(PlanScript, WrittenTableReadsBackAsTheSameTasks)
{
    const QString path = scriptFile("roundtrip.ini");
    PlanScript script;
    // The blanks around the name are there to be trimmed: it must read back as "/data/M31".
    script.fileName = QStringLiteral("  /data/M31 ");
    script.loopNum = 5;
    script.rows << row(2, {"2", "0.5", "3", "4", "1", "20", "1", "0", "1"}) << row(0, kDefaults) << row(2, kDefaults)
                << row(0, {});
    {
        // The inner block ends the life of the settings object, which writes the file to disk; the
        // raw bytes are read right after it.
        QSettings s(path, QSettings::IniFormat);
        writePlanScript(s, script);
    }
    const QString text = QString::fromUtf8(fileBytes(path));
    // The ordinary first row stores a boolean, the others the check state.
    EXPECT_TRUE(text.contains("[CAP1]\nAVGEnabled=1")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Enabled=true"));
    EXPECT_TRUE(text.contains("Enabled=2"));

    QSettings s(path, QSettings::IniFormat);
    const PlanScriptHead head = readPlanScriptHead(s);
    EXPECT_EQ(head.fileName, QStringLiteral("/data/M31"));
    // The task count includes the disabled row and the one without cells, so task numbers stay
    // equal to row numbers.
    EXPECT_EQ(head.taskNum, 4);
    EXPECT_EQ(head.loopNum, 5);
    const PlanTask t1 = readPlanTask(s, 1);
    EXPECT_TRUE(t1.Enabled);
    EXPECT_EQ(t1.BIN, 2);
    // The cell holds 0.5 seconds, and the task holds milliseconds.
    EXPECT_EQ(t1.EXP, 500);
    EXPECT_EQ(t1.Repeat, 3);
    EXPECT_EQ(t1.CFW, 4);
    EXPECT_EQ(t1.Delay, 1);
    EXPECT_EQ(t1.GAIN, 20);
    EXPECT_TRUE(t1.AVGEnabled);
    EXPECT_FALSE(t1.SubBlackEnabled);
    EXPECT_TRUE(t1.SubBiasEnabled);
    EXPECT_FALSE(readPlanTask(s, 2).Enabled);
    EXPECT_TRUE(readPlanTask(s, 3).Enabled);
    // A row without items writes empty values: integers read as 0, not the defaults.
    const PlanTask t4 = readPlanTask(s, 4);
    EXPECT_FALSE(t4.Enabled);
    EXPECT_EQ(t4.BIN, 0);
    EXPECT_EQ(t4.Repeat, 0);
    EXPECT_EQ(t4.EXP, 0);
    // A missing group is a disabled task with the defaults.
    const PlanTask t9 = readPlanTask(s, 9);
    EXPECT_FALSE(t9.Enabled);
    EXPECT_EQ(t9.BIN, 1);
    // The default is 1 in the task's own unit, milliseconds, unlike a cell "1", which stands for
    // one second.
    EXPECT_EQ(t9.EXP, 1);
    EXPECT_EQ(t9.Repeat, 1);
}

TEST(PlanScript, FixedBiasRowAndShorterPlans)
{
    const QString path = scriptFile("bias.ini");
    PlanScript script;
    script.fileName = QStringLiteral("M31");
    // Twelve rows are written first, so that the shorter plan later has two old groups to get rid
    // of.
    for (int i = 0; i < 12; ++i)
        script.rows << row(2, kDefaults);
    {
        QSettings s(path, QSettings::IniFormat);
        writePlanScript(s, script);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        // This makes sure that the old group really was there; otherwise its absence further down
        // would prove nothing.
        EXPECT_TRUE(s.childGroups().contains("CAP12"));
    }
    // A later plan of 10 rows with the fixed bias row and its library present.
    script.rows = script.rows.mid(0, 10);
    // Both flags together leave out the first task, as its bias library already exists.
    script.biasRowFixed = true;
    script.skipFirstTask = true;
    {
        QSettings s(path, QSettings::IniFormat);
        writePlanScript(s, script);
    }
    QSettings s(path, QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    // Group CAP1 is missing rather than renumbered: the second row stays CAP2, TaskNum still
    // counts 10, and reading task 1 gives a disabled task.
    EXPECT_FALSE(groups.contains("CAP1"));
    EXPECT_TRUE(groups.contains("CAP2"));
    EXPECT_TRUE(groups.contains("CAP10"));
    EXPECT_FALSE(groups.contains("CAP11"));
    EXPECT_FALSE(groups.contains("CAP12"));
    EXPECT_EQ(readPlanScriptHead(s).taskNum, 10);
    EXPECT_FALSE(readPlanTask(s, 1).Enabled);
    EXPECT_EQ(s.value("CAP2/Enabled").toString(), QStringLiteral("2"));
}

TEST(PlanScript, ReadingRules)
{
    // The two readings differ on purpose: "1.0", "0.5" and "x" are true as a boolean but 0 as an
    // integer. Only an empty text, "0" and "false" in either case are false.
    const struct {
        const char* text;
        bool asBool;
        int asInt;
    } cases[] = {{"", false, 0},    {"0", false, 0},  {"false", false, 0}, {"FALSE", false, 0},
                 {"true", true, 0}, {"2", true, 2},   {"1", true, 1},      {"1.0", true, 0},
                 {"0.5", true, 0},  {" 7 ", true, 7}, {"-3", true, -3},    {"x", true, 0}};
    for (const auto& c : cases) {
        const QVariant v(QString::fromLatin1(c.text));
        // The fallback is the opposite of the expected value, and 99 below is no expected integer,
        // so a reader that wrongly falls back is caught.
        EXPECT_EQ(planBool(v, !c.asBool), c.asBool) << c.text;
        EXPECT_EQ(planInt(v, 99), c.asInt) << c.text;
    }
    // An invalid variant is what QSettings returns for a missing key; only then does the fallback
    // count, not for an empty text.
    EXPECT_TRUE(planBool(QVariant(), true));
    EXPECT_EQ(planInt(QVariant(), 42), 42);

    // No file at all: nothing to run.
    QSettings missing(scriptFile("none.ini"), QSettings::IniFormat);
    const PlanScriptHead head = readPlanScriptHead(missing);
    EXPECT_EQ(head.taskNum, 0);
    EXPECT_EQ(head.loopNum, 0);
    EXPECT_TRUE(head.fileName.isEmpty());
}

TEST(PlanFile, LayoutAndRoundTrip)
{
    const QString path = scriptFile("table.PLN");
    QList<PlanRow> rows;
    // The last row has only three cells, to show that the text is filled up to nine.
    rows << row(2, {"1", "0.5", "3", "0", "0", "0", "0", "0", "0"}) << row(0, kDefaults) << row(0, {"", "", "2"});
    const QString text = planTextFromRows(rows);
    // Check state 2 is written as 1 here, unlike in the script file, where it can appear as 2.
    EXPECT_EQ(text, QStringLiteral("1,1,0.5,3,0,0,0,0,0,0\n0,1,1,1,0,0,0,0,0,0\n0,,,2,,,,,,"));
    ASSERT_TRUE(writePlanFile(path, text));

    const QByteArray bytes = fileBytes(path);
    // Eight bytes of header, four for the mark and four for the length, come before two bytes for
    // each character.
    ASSERT_EQ(bytes.size(), 8 + 2 * text.size());
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("A0B0C0D0"));
    // The length counts bytes and is stored big-endian. The text has 21 + 1 + 19 + 1 + 11 = 53
    // characters, so 106 bytes, which is 6a in hex and gives 0000006a after padding.
    EXPECT_EQ(bytes.mid(4, 4),
              QByteArray::fromHex("00000" + QByteArray::number(2 * text.size(), 16).rightJustified(3, '0')));
    // The size is given because the first byte is zero, where a plain C string would end. The
    // literal is split so that the 1 is not read as part of the octal escape.
    EXPECT_EQ(bytes.mid(8, 2), QByteArray("\0"
                                          "1",
                                          2));  // UTF-16 big-endian

    const PlanFileContent back = readPlanFile(path);
    ASSERT_EQ(back.status, PlanFileStatus::Ok);
    EXPECT_EQ(back.text, text);
    const QList<QStringList> lines = planLines(back.text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].size(), 10);
    // Field 0 is the check state, so the third cell of the row is field 3.
    EXPECT_EQ(lines[2][3], QStringLiteral("2"));
}

TEST(PlanFile, BrokenFilesLoadNothing)
{
    const QString path = scriptFile("broken.PLN");
    // The mark, a length of 4 bytes and the two characters "1,"; the cut cases below are made from
    // its first bytes.
    const QByteArray good = QByteArray::fromHex("A0B0C0D0000000040031002C");
    // A length that is odd or larger than the rest of the file counts as truncated. FFFFFFFF is
    // how QDataStream marks a null string, so that file is valid.
    const struct {
        const char* what;
        QByteArray bytes;
        PlanFileStatus status;
    } cases[] = {
        {"wrong magic", QByteArray::fromHex("A0B0C0D1000000040031002C"), PlanFileStatus::BadMagic},
        {"empty file", QByteArray(), PlanFileStatus::Truncated},
        {"magic only", good.left(4), PlanFileStatus::Truncated},
        {"length cut", good.left(6), PlanFileStatus::Truncated},
        {"text cut", good.left(10), PlanFileStatus::Truncated},
        {"length past the end", QByteArray::fromHex("A0B0C0D07FFFFFF00031"), PlanFileStatus::Truncated},
        {"odd length", QByteArray::fromHex("A0B0C0D0000000030031002C"), PlanFileStatus::Truncated},
        {"null text", QByteArray::fromHex("A0B0C0D0FFFFFFFF"), PlanFileStatus::Ok},
        {"good", good, PlanFileStatus::Ok},
    };
    for (const auto& c : cases) {
        writeBytes(path, c.bytes);
        const PlanFileContent r = readPlanFile(path);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status != PlanFileStatus::Ok) {
            EXPECT_TRUE(r.text.isEmpty()) << c.what;
        }
    }
    // This reads what the loop wrote last, so the "good" case has to remain at the end of the
    // table.
    EXPECT_EQ(readPlanFile(path).text, QStringLiteral("1,"));
    // A missing file has its own status, apart from an empty one, which is truncated.
    EXPECT_EQ(readPlanFile(scriptFile("absent.PLN")).status, PlanFileStatus::CannotOpen);
}

TEST(PlanFile, FuzzedFilesNeverCrashTheReaders)
{
    const QString path = scriptFile("fuzz.PLN");
    // A fixed seed gives the same files in every run, so a failure can be repeated.
    QRandomGenerator rng(20261216);
    QSettings s(scriptFile("fuzz.ini"), QSettings::IniFormat);
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes = QByteArray::fromHex("A0B0C0D0");
        const int n = int(rng.bounded(64));
        for (int b = 0; b < n; ++b)
            bytes.append(char(rng.bounded(256)));
        // Random length bytes seldom fit the data, so most rounds stop at the header. Every third
        // round gets a length that fits, rounded down to even: 21 bytes of text give 20.
        if (i % 3 == 0 && bytes.size() >= 8) {
            // A plausible length over random UTF-16, commas and line feeds.
            const quint32 len = quint32(bytes.size() - 8) & ~1u;
            bytes[4] = char(len >> 24), bytes[5] = char(len >> 16), bytes[6] = char(len >> 8), bytes[7] = char(len);
        }
        writeBytes(path, bytes);
        const PlanFileContent r = readPlanFile(path);
        const QList<QStringList> lines = planLines(r.text);
        // Even an empty text gives one line, so callers can count on at least one entry.
        EXPECT_GE(lines.size(), 1);
        // And the script side: random text as key values.
        s.setValue("CAP1/BIN", r.text);
        s.setValue("CAP1/Enabled", r.text);
        s.setValue("Total/TaskNum", r.text);
        // No values are expected of the random text; the readers only have to return.
        const PlanTask t = readPlanTask(s, 1);
        (void)t;
        (void)readPlanScriptHead(s);
    }
}

TEST(PlanFrames, FileNames)
{
    const QByteArray id = "KV16000 Pro-A1B2C3D4";
    EXPECT_EQ(biasLibraryPath(id), QStringLiteral("./Bias/KV16000 Pro-A1B2C3D4.fit"));
    // The binning, the exposure in milliseconds and the gain are all part of the name, so darks
    // taken with other settings do not overwrite each other.
    EXPECT_EQ(darkLibraryPath(id, 1, 60000, 20),
              QStringLiteral("./Black/KV16000 Pro-A1B2C3D4-BIN1-EXP60000-GAIN20.fit"));
    // An id cannot lead a library file out of its folder.
    EXPECT_EQ(biasLibraryPath("../x/y"), QStringLiteral("./Bias/.._x_y.fit"));
    // The last two arguments are the number of loops and the current loop. With one loop the
    // suffix is left out; with two or more it appears, starting at Loop0. The folder in the base
    // name is kept, unlike one in a camera id.
    EXPECT_EQ(planFrameFileName("D:\\data\\M31", 2, 30, "s", 1, 3, 1, 0),
              QStringLiteral("D:\\data\\M31-2-30s-1-CFW3.fit"));
    EXPECT_EQ(planFrameFileName("M31", 1, 500, "ms", 20, 0, 2, 0), QStringLiteral("M31-1-500ms-20-CFW0-Loop0.fit"));
    EXPECT_EQ(planFrameFileName("M31", 1, 500, "ms", 2, 0, 3, 2), QStringLiteral("M31-1-500ms-2-CFW0-Loop2.fit"));
}

TEST(PlanFrames, ExposureOnTheCaptureSlider)
{
    using U = singleframe::ExpUnit;
    // Up to 1000 ms the slider stays in milliseconds; above that it changes to whole seconds and
    // drops the rest, so 1500 gives 1. Values are held between 1 and 10000: 20000000 ms would be
    // 20000 s and becomes 10000.
    const struct {
        int ms;
        U unit;
        int value;
    } cases[] = {{500, U::Milliseconds, 500},    {1000, U::Milliseconds, 1000}, {1001, U::Seconds, 1},
                 {1500, U::Seconds, 1},          {0, U::Milliseconds, 1},       {-5, U::Milliseconds, 1},
                 {5, U::Milliseconds, 5},        {5000, U::Seconds, 5},         {20000000, U::Seconds, 10000},
                 {2147483647, U::Seconds, 10000}};
    for (const auto& c : cases) {
        const PlanExposure e = planExposure(c.ms);
        EXPECT_EQ(e.unit, c.unit) << c.ms;
        EXPECT_EQ(e.value, c.value) << c.ms;
    }
}

TEST(PlanFrames, SubtractionAndAveraging)
{
    // An odd width, as after 3x3 binning: every sample of every row counts.
    cv::Mat frame = (cv::Mat_<uint16_t>(2, 3) << 100, 5, 65535, 0, 7, 300);
    const cv::Mat bias = (cv::Mat_<uint16_t>(2, 3) << 40, 9, 1, 0, 7, 301);
    // The subtraction stops at zero instead of wrapping: 5 - 9 gives 0, where plain 16-bit
    // arithmetic would store 65532.
    subtractClamped(frame, bias);
    const cv::Mat want = (cv::Mat_<uint16_t>(2, 3) << 60, 0, 65534, 0, 0, 0);
    // The comparison gives a mask that is nonzero where samples differ, so a count of zero means
    // equal images.
    EXPECT_EQ(cv::countNonZero(frame != want), 0);

    // The sum is kept in float because two full samples already make 131070, more than 16 bits
    // hold. It starts at zero, as each call adds to what is there.
    cv::Mat acc = cv::Mat::zeros(2, 3, CV_32FC1);
    accumulateFrame(acc, (cv::Mat_<uint16_t>(2, 3) << 1, 2, 65535, 10, 0, 3));
    accumulateFrame(acc, (cv::Mat_<uint16_t>(2, 3) << 2, 2, 65535, 11, 0, 4));
    cv::Mat avg;
    // The divisor is the number of frames added above; the result goes back to 16 bits, so 131070
    // / 2 is again 65535.
    averageFrames(acc, 2, avg);
    ASSERT_EQ(avg.type(), CV_16UC1);
    // Halves round to even (1.5 -> 2, 10.5 -> 10, 3.5 -> 4), as OpenCV's rounding does.
    const cv::Mat wantAvg = (cv::Mat_<uint16_t>(2, 3) << 2, 2, 65535, 10, 0, 4);
    EXPECT_EQ(cv::countNonZero(avg != wantAvg), 0) << cv::format(avg, cv::Formatter::FMT_DEFAULT);
}
