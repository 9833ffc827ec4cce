// TARVO.ini: what is written, what is only read, and what survives a round trip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "window/tarvo.h"
#include "testSupport.h"

namespace {

struct SettingsTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
    }
    void TearDown() override
    {
        window.reset();
        setApplicationFolderForTests(QString());
    }
    QString fileText() const
    {
        QFile f(TARVO::iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void writeFile(const QByteArray& text) const
    {
        QFile f(TARVO::iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
};

}  // namespace

TEST_F(SettingsTest, MissingFileChangesNothing)
{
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
    // Without a camera the group of the placeholder model is written.
    EXPECT_TRUE(window->hasIniGroup("KAVRIN Cameras-0"));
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
    ix.camReadMode = 2;
    ix.Bits = 16;
    ix.ConvertColor = 1;
    ix.ExpTime.value = 123456.789012345;
    ix.Gain.value = 0.1;
    ix.Offset.value = 135;
    ix.DownloadSpeed.value = 1;
    ix.USBTraffic.value = 40;
    ix.Gamma.value = 2.5;
    window->previewWPos = 40000;
    window->saveParasAsIni();
    EXPECT_TRUE(window->hasIniGroup("KAV 460 Pro-0"));
    EXPECT_FALSE(window->hasIniGroup("kav 460 pro-0")) << "group names are case-sensitive";
    EXPECT_FALSE(fileText().contains("Gamma")) << "live-only keys stay out of single-frame groups";
    EXPECT_TRUE(fileText().contains("Preview_WPos=40000"));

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
    ASSERT_TRUE((window->saveParasAsIni(), true));
    // No group yet for this camera in live mode: DDR defaults to on.
    QSettings(TARVO::iniPath(), QSettings::IniFormat).remove("KAV C3-1");
    ix.DDR = 0;
    window->loadParasFromIni();
    EXPECT_EQ(ix.DDR, 1);
    EXPECT_EQ(ix.WBR.value, 32.0);
    EXPECT_EQ(ix.Gamma.value, 1.0);

    ix.DDR = 0;
    ix.Gamma.value = 0.7;
    ix.WBB.value = 41;
    window->saveParasAsIni();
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
    writeFile("[FilterNames]\nSlotsNum=3\nSlots1=L\nSlots2=Ha, 7nm\n");
    window->loadParasFromIni();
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
    writeFile("[FilterNames]\nSlotsNum=100000\n");
    window->loadParasFromIni();
    EXPECT_EQ(softSetting.SlotsNum, 30);
    EXPECT_EQ(softSetting.FilterNames.size(), 30);
    writeFile("[FilterNames]\nSlotsNum=-4\n");
    window->loadParasFromIni();
    EXPECT_EQ(softSetting.SlotsNum, 0);
}

TEST_F(SettingsTest, NonNumericValuesReadAsZero)
{
    writeFile("[SoftSetting]\nCalConstant=lots\nPreview_WPos=bright\n");
    window->loadParasFromIni();
    EXPECT_EQ(ix.CalConstant, 0);
    EXPECT_EQ(window->previewWPos, 0);
}
