// TARVO.ini: what is written, what is only read, and what survives a round trip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

#include "app/appPaths.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "window/tarvo.h"
#include "testSupport.h"

namespace {

// The trace lines of the running test (the sink may be called from any thread).
std::mutex traceMutex;
// Shared by keepTrace, which appends, and tracedWith, which counts and empties; both hold
// traceMutex. Nothing clears it between tests, so a test that counts lines first calls tracedWith
// once to drop what is left over.
QStringList traced;
void keepTrace(const char* line)
{
    const std::lock_guard<std::mutex> lock(traceMutex);
    traced << QString::fromUtf8(line);
}

// Gives each test its own temporary application folder and a new window. The settings under test
// live partly in the window and partly in the globals ix and softSetting, which the fixture does
// not reset, so a test sets the fields it depends on.
struct SettingsTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must come before the window is built, so that the constructor already sees the temporary
        // folder.
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        setTraceSink(keepTrace);
    }
    void TearDown() override
    {
        // The sink goes first, so nothing is collected while the window is destroyed; the folder
        // is switched back last, so the destructor still runs with the temporary one.
        setTraceSink(nullptr);
        window.reset();
        setApplicationFolderForTests(QString());
    }
    // Trace lines since the last call that contain `text`.
    int tracedWith(const QString& text)
    {
        const std::lock_guard<std::mutex> lock(traceMutex);
        const int n = int(traced.filter(text).size());
        // Drops the lines that did not match as well: a second call for another text sees only
        // what was traced in between.
        traced.clear();
        return n;
    }
    QString fileText() const
    {
        QFile f(TARVO::iniPath());
        // A file that cannot be opened reads as an empty text, so it is the positive contains()
        // checks that prove a save took place.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeFile(const QByteArray& text) const
    {
        // Replaces the whole file. The local QFile closes on return, so the text is on disk before
        // the test loads it. A failed open ends only this helper, not the calling test.
        QFile f(TARVO::iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Declared before window and therefore destroyed after it.
    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
};

}  // namespace

TEST_F(SettingsTest, MissingFileChangesNothing)
{
    // 77 differs from the default of 1000, so a load that filled in defaults without a file would
    // show.
    ix.CalConstant = 77;
    EXPECT_FALSE(window->loadParasFromIni());
    EXPECT_EQ(ix.CalConstant, 77);
    EXPECT_FALSE(window->hasIniGroup("SoftSetting"));
}

TEST_F(SettingsTest, DefaultsWrittenAndStartupSwitchesNeverWritten)
{
    window->saveParasAsIni();
    const QString text = fileText();
    for (const char* key : {"Language=EN", "AutoStretchMode=0", "CalConstant=1000", "Preview_BPos=0",
                            "Preview_WPos=65535", "Live_WPOS=65535", "Live_BPOS=0", "SlotsNum=0"})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key << "\n" << text.toStdString();
    for (const char* key : {"autoConnectLive", "fullScreen", "enableMsgClient", "msgClientName"})
        EXPECT_FALSE(text.contains(QLatin1String(key))) << key;
    // No camera has connected: no camera group (the placeholder model's
    // zeros would be loaded and sent as saved settings).
    EXPECT_FALSE(window->hasIniGroup("KAVRIN Cameras-0"));
}

TEST_F(SettingsTest, OnlyACameraThatConnectedGetsItsGroupWritten)
{
    // A connect that failed at the open: camModel is set, nothing was read.
    ix.camModel = "KV16000 Pro";
    // A camera group is named by model and stream mode: StreamSingle gives the suffix -0,
    // StreamLive gives -1.
    ix.camStreamMode = StreamSingle;
    ix.camConnected = 0;
    ix.Bits = 0;
    ix.USBTraffic.value = 0;
    window->saveParasAsIni();
    EXPECT_FALSE(window->hasIniGroup("KV16000 Pro-0")) << fileText().toStdString();

    // Once connected, its group is kept, also by the save of its disconnect.
    ix.camConnected = 1;
    // The save goes by this note and not by camConnected, which is 0 again by the time the group
    // is written.
    window->noteConnectedCamera();
    ix.camConnected = 0;
    // Set after the disconnect and still expected in the file: the values are taken when saving,
    // not when the camera is noted.
    ix.Bits = 16;
    window->saveParasAsIni();
    EXPECT_TRUE(window->hasIniGroup("KV16000 Pro-0"));
    EXPECT_TRUE(fileText().contains("Bits=16"));
}

TEST_F(SettingsTest, HandSetStartupSwitchesAreReadAndKept)
{
    writeFile("[SoftSetting]\nLanguage=CN\nautoConnectLive=false\nfullScreen=false\n"
              "enableMsgClient=true\nmsgClientName=scope-1\nSaveTHPFile=true\n");
    ASSERT_TRUE(window->loadParasFromIni());
    EXPECT_EQ(ix.Language, "CN");
    EXPECT_TRUE(softSetting.enableMsgClient);
    EXPECT_EQ(softSetting.msgClientName, "scope-1");
    EXPECT_TRUE(ix.SaveTHPFile);
    // Saves over the existing file. The two message client keys have to outlast this although
    // saveParasAsIni does not write them itself.
    window->saveParasAsIni();

    QSettings ini(TARVO::iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("SoftSetting/enableMsgClient").toString(), "true");
    EXPECT_EQ(ini.value("SoftSetting/msgClientName").toString(), "scope-1");
    EXPECT_EQ(ini.value("SoftSetting/Language").toString(), "CN");
    EXPECT_EQ(ini.value("SoftSetting/SaveTHPFile").toBool(), true);
}

TEST_F(SettingsTest, CameraGroupRoundTripKeepsValuesExact)
{
    ix.camModel = "KAV 460 Pro";
    ix.camStreamMode = StreamSingle;
    window->noteConnectedCamera();
    ix.camReadMode = 2;
    ix.Bits = 16;
    ix.ConvertColor = 1;
    // Compared with == after the load, so the file needs the full digits of a double: with six
    // significant digits this would come back as 123457.
    ix.ExpTime.value = 123456.789012345;
    ix.Gain.value = 0.1;
    ix.Offset.value = 135;
    ix.DownloadSpeed.value = 1;
    ix.USBTraffic.value = 40;
    // Not written to a single-frame group and not changed before the load, so finding 2.5
    // afterwards shows that the load did not put a default in its place.
    ix.Gamma.value = 2.5;
    window->previewWPos = 40000;
    window->saveParasAsIni();
    EXPECT_TRUE(window->hasIniGroup("KAV 460 Pro-0"));
    EXPECT_FALSE(window->hasIniGroup("kav 460 pro-0")) << "group names are case-sensitive";
    EXPECT_FALSE(fileText().contains("Gamma")) << "live-only keys stay out of single-frame groups";
    EXPECT_TRUE(fileText().contains("Preview_WPos=40000"));

    // Cleared so that these values can only come back from the file.
    ix.camReadMode = 0;
    ix.Bits = 0;
    ix.ConvertColor = 0;
    ix.ExpTime.value = 0;
    ix.Gain.value = 0;
    window->previewWPos = 0;
    ASSERT_TRUE(window->loadParasFromIni());
    EXPECT_EQ(ix.camReadMode, 2);
    EXPECT_EQ(ix.Bits, 16);
    EXPECT_EQ(ix.ConvertColor, 1);
    EXPECT_EQ(ix.ExpTime.value, 123456.789012345);
    EXPECT_EQ(ix.Gain.value, 0.1);
    EXPECT_EQ(ix.Offset.value, 135.0);
    EXPECT_EQ(ix.USBTraffic.value, 40.0);
    EXPECT_EQ(ix.Gamma.value, 2.5) << "single-frame load leaves live-only values alone";
    EXPECT_EQ(window->previewWPos, 40000);
}

TEST_F(SettingsTest, LiveGroupCarriesLiveOnlyKeys)
{
    ix.camModel = "KAV C3";
    ix.camStreamMode = StreamLive;
    window->noteConnectedCamera();
    // The load below needs a file: without one it returns false and applies no defaults. The comma
    // operator gives the macro a true value after the call.
    ASSERT_TRUE((window->saveParasAsIni(), true));
    // No group yet for this camera in live mode: DDR defaults to on.
    QSettings(TARVO::iniPath(), QSettings::IniFormat).remove("KAV C3-1");
    // The opposite of the expected default, so the 1 below must come from the load. The temporary
    // QSettings above has already written the removal when its statement ended.
    ix.DDR = 0;
    window->loadParasFromIni();
    EXPECT_EQ(ix.DDR, 1);
    EXPECT_EQ(ix.WBR.value, 32.0);
    EXPECT_EQ(ix.Gamma.value, 1.0);

    ix.DDR = 0;
    ix.Gamma.value = 0.7;
    ix.WBB.value = 41;
    window->saveParasAsIni();
    // DDR is an int in memory but is stored as a boolean word.
    EXPECT_TRUE(fileText().contains("DDROnOff=false"));
    ix.DDR = 1;
    ix.Gamma.value = 1;
    window->loadParasFromIni();
    EXPECT_EQ(ix.DDR, 0);
    EXPECT_EQ(ix.Gamma.value, 0.7);
    EXPECT_EQ(ix.WBB.value, 41.0);
}

TEST_F(SettingsTest, FilterNamesAreReplacedNotAppended)
{
    // QSettings splits an unquoted value at its comma into a list, so the load has to join "Ha,
    // 7nm" again. Slots2 lands at index 1; Slots3 has no key and becomes "Pos 3".
    writeFile("[FilterNames]\nSlotsNum=3\nSlots1=L\nSlots2=Ha, 7nm\n");
    window->loadParasFromIni();
    // The second load would leave six names if it appended to the first three.
    window->loadParasFromIni();
    ASSERT_EQ(softSetting.FilterNames.size(), 3);
    EXPECT_EQ(softSetting.FilterNames.at(1), "Ha, 7nm");
    EXPECT_EQ(softSetting.FilterNames.at(2), "Pos 3");

    softSetting.SlotsNum = 2;
    softSetting.FilterNames = QStringList {"R", "O III, 3nm"};
    window->saveParasAsIni();
    window->loadParasFromIni();
    EXPECT_EQ(softSetting.FilterNames, (QStringList {"R", "O III, 3nm"})) << fileText().toStdString();
    EXPECT_FALSE(fileText().contains("Slots3")) << "names of slots that are gone are not kept";
}

TEST_F(SettingsTest, HandEditedSlotCountIsClamped)
{
    // The count is limited to 0 to 30 before the list is filled: 100000 gives 30 names, -4 gives 0
    // slots.
    writeFile("[FilterNames]\nSlotsNum=100000\n");
    window->loadParasFromIni();
    EXPECT_EQ(softSetting.SlotsNum, 30);
    EXPECT_EQ(softSetting.FilterNames.size(), 30);
    writeFile("[FilterNames]\nSlotsNum=-4\n");
    window->loadParasFromIni();
    EXPECT_EQ(softSetting.SlotsNum, 0);
}

TEST_F(SettingsTest, UnusableStoredNumbersFallBackToTheirDefaults)
{
    struct Case {
        const char* line;  // in [SoftSetting]
        int cal, autoMode;
        uint16_t previewB, previewW, liveW;
        int traces;  // fallbacks traced
    };
    // A refused value takes its default and costs one trace; it is not rounded or cut to the
    // range. CalConstant=250.5 gives 1000, not 250, and 65536, one above the 16-bit range, gives
    // 65535 by default. A black and white pair in the wrong order costs one trace for both.
    const Case cases[] = {
        {"CalConstant=lots\nPreview_WPos=bright", 1000, 0, 0, 65535, 65535, 2},
        // 99999999 would wrap to 57599, a negative white point whitens every frame.
        {"Preview_BPos=99999999\nPreview_WPos=-5\nLive_WPOS=65536", 1000, 0, 0, 65535, 65535, 3},
        {"Preview_BPos=nan\nPreview_WPos=inf\nAutoStretchMode=99\nCalConstant=-1", 1000, 0, 0, 65535, 65535, 4},
        {"Preview_BPos=1.5\nAutoStretchMode=-2\nCalConstant=1e9", 1000, 0, 0, 65535, 65535, 3},
        {"Preview_BPos=1.5\nPreview_WPos=30000.25\nCalConstant=250.5", 1000, 0, 0, 65535, 65535, 3},
        // A black point above its white point: that pair only takes its defaults.
        {"Preview_BPos=40000\nPreview_WPos=30000\nLive_WPOS=9000", 1000, 0, 0, 65535, 9000, 1},
        {"Preview_BPos=1200\nPreview_WPos=30000\nAutoStretchMode=4\nCalConstant=250\nLive_WPOS=9000", 250, 4, 1200,
         30000, 9000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(QByteArray("[SoftSetting]\n") + c.line + "\n");
        // Discards earlier lines, so the count below belongs to this load alone.
        tracedWith(QString());
        ASSERT_TRUE(window->loadParasFromIni());
        EXPECT_EQ(tracedWith(QStringLiteral("TARVOWARNING")), c.traces);
        EXPECT_EQ(ix.CalConstant, c.cal);
        EXPECT_EQ(ix.AutoStretchMode, c.autoMode);
        EXPECT_EQ(window->previewBPos, c.previewB);
        EXPECT_EQ(window->previewWPos, c.previewW);
        EXPECT_EQ(window->liveWPos, c.liveW);
    }
}

TEST_F(SettingsTest, CameraValuesNoCameraTakesFallBackToTheFirstConnectDefaults)
{
    struct Case {
        const char* group;
        int stream;
        int bits;
        double exp, gain, offset, speed, traffic;
    };
    // Bits falls back by stream mode, to 16 for stream 0 and to 8 for stream 1; 0, 12 and 16.5 are
    // all refused. For the other values a stored 0 is valid and kept, while text, nan and inf give
    // 20000, 1, 1 and 30. The quotes keep "1,5" a single string, which is still no number.
    const Case cases[] = {
        // A group written by a failed connect of an earlier version.
        {"Bits=0\nExpTime=0\nGain=0\nOffset=0\nUSBTraffic=0", 0, 16, 0, 0, 0, 0, 0},
        {"Bits=12\nExpTime=nan\nGain=inf\nOffset=some\nUSBTraffic=-inf", 0, 16, 20000, 1, 1, 0, 30},
        {"Bits=text\nExpTime=\"1,5\"", 1, 8, 20000, 1, 1, 0, 30},
        {"Bits=16.5", 1, 8, 20000, 1, 1, 0, 30},
        // Keys missing from a group that exists take the defaults too.
        {"ReadMode=1", 0, 16, 20000, 1, 1, 0, 30},
        {"Bits=8\nExpTime=1500000\nGain=120\nOffset=7\nDownloadSpeed=1\nUSBTraffic=45", 0, 8, 1500000, 120, 7, 1, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ix.camModel = "KV1";
        ix.camStreamMode = c.stream;
        // The suffix has to match camStreamMode, or the load would look for a different group. No
        // noteConnectedCamera call is needed for loading.
        writeFile(QByteArray("[KV1-") + QByteArray::number(c.stream) + "]\n" + c.group + "\n");
        tracedWith(QString());
        ASSERT_TRUE(window->loadParasFromIni());
        EXPECT_EQ(ix.Bits, c.bits);
        // Picks the rows with an unusable Bits value; the row without the key and the row with the
        // valid 8 are left out.
        if (QByteArray(c.group).startsWith("Bits=") && !QByteArray(c.group).startsWith("Bits=8")) {
            // The text matches the Bits trace only, as the same load may also trace fallbacks for
            // exposure, gain and others.
            EXPECT_EQ(tracedWith(QStringLiteral("Bits = ")), 1) << "Bits fallback traced";
        }
        EXPECT_EQ(ix.ExpTime.value, c.exp);
        EXPECT_EQ(ix.Gain.value, c.gain);
        EXPECT_EQ(ix.Offset.value, c.offset);
        EXPECT_EQ(ix.DownloadSpeed.value, c.speed);
        EXPECT_EQ(ix.USBTraffic.value, c.traffic);
    }
}
