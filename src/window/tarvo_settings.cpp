// Settings file TARVO.ini: the application group, one group per camera model
// and stream mode, and the filter names.
#include "window/tarvo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "app/appPaths.h"
#include "app/logging.h"

namespace {
// Largest slot count the filter-wheel setup offers; a hand-edited file may say more.
constexpr int kMaxFilterSlots = 30;

QString cameraGroupName()
{
    return safeNamePart(ix.camModel) + QLatin1Char('-') + QString::number(ix.camStreamMode);
}

// A hand-edited value with an unquoted comma reads back as a list; join it
// again ("Ha,7nm" becomes "Ha, 7nm") rather than losing it.
QString readText(const QSettings& ini, const QString& key, const QString& fallback)
{
    const QVariant v = ini.value(key, fallback);
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

uint16_t readStretchPoint(const QSettings& ini, const char* key, uint16_t fallback)
{
    return static_cast<uint16_t>(ini.value(QLatin1String(key), fallback).toUInt());
}
}  // namespace

QString TARVO::iniPath()
{
    return QDir::toNativeSeparators(applicationFolder() + QStringLiteral("/TARVO.ini"));
}

bool TARVO::hasIniGroup(const QString& group) const
{
    if (!QFileInfo::exists(iniPath()))
        return false;
    QSettings ini(iniPath(), QSettings::IniFormat);
    return ini.childGroups().contains(group, Qt::CaseSensitive);
}

bool TARVO::loadParasFromIni()
{
    const QString path = iniPath();
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("SoftSetting"));
    ix.Language = ini.value(QStringLiteral("Language"), QStringLiteral("EN")).toString();
    ix.AutoStretchMode = ini.value(QStringLiteral("AutoStretchMode"), 0).toInt();
    ix.IgnoreOverScanArea = ini.value(QStringLiteral("IgnoreOverScanArea"), false).toBool();
    ix.OverScanCalibrate = ini.value(QStringLiteral("OverScanCalibrate"), false).toBool();
    ix.CalConstant = ini.value(QStringLiteral("CalConstant"), 1000).toInt();
    ix.SaveTHPFile = ini.value(QStringLiteral("SaveTHPFile"), false).toBool();
    previewBPos = readStretchPoint(ini, "Preview_BPos", 0);
    previewWPos = readStretchPoint(ini, "Preview_WPos", 65535);
    focusBPos = readStretchPoint(ini, "Focus_BPos", 0);
    focusWPos = readStretchPoint(ini, "Focus_WPos", 65535);
    captureBPos = readStretchPoint(ini, "Capture_BPos", 0);
    captureWPos = readStretchPoint(ini, "Capture_WPos", 65535);
    liveBPos = readStretchPoint(ini, "Live_BPOS", 0);
    liveWPos = readStretchPoint(ini, "Live_WPOS", 65535);
    softSetting.autoConnectLive = ini.value(QStringLiteral("autoConnectLive"), false).toBool();
    softSetting.fullScreen = ini.value(QStringLiteral("fullScreen"), false).toBool();
    softSetting.enableMsgClient = ini.value(QStringLiteral("enableMsgClient"), false).toBool();
    softSetting.msgClientName = readText(ini, QStringLiteral("msgClientName"), QStringLiteral("NotName"));
    writeLog("TARVO | %s | %s | Live_BPOS = %d Live_WPOS = %d", __FILE__, __FUNCTION__, int(liveBPos), int(liveWPos));
    ini.endGroup();

    ini.beginGroup(cameraGroupName());
    ix.camReadMode = int32_t(ini.value(QStringLiteral("ReadMode"), 0u).toUInt());
    ix.Bits = int32_t(ini.value(QStringLiteral("Bits"), 0u).toUInt());
    writeLog("TARVO | %s | %s | bits = %d", __FILE__, __FUNCTION__, ix.Bits);
    ix.ColorOnOff = ini.value(QStringLiteral("ColorOnOff"), false).toBool();
    writeLog("TARVO | %s | %s | colorOnOff = %d", __FILE__, __FUNCTION__, int(ix.ColorOnOff));
    ix.ConvertColor = ini.value(QStringLiteral("ConvertColor"), false).toBool();
    ix.ExpTime.value = ini.value(QStringLiteral("ExpTime"), 0.0).toDouble();
    ix.Gain.value = ini.value(QStringLiteral("Gain"), 0.0).toDouble();
    ix.Offset.value = ini.value(QStringLiteral("Offset"), 0.0).toDouble();
    ix.DownloadSpeed.value = ini.value(QStringLiteral("DownloadSpeed"), 0.0).toDouble();
    ix.USBTraffic.value = ini.value(QStringLiteral("USBTraffic"), 0.0).toDouble();
    if (ix.camStreamMode == StreamLive) {
        ix.Brightness.value = ini.value(QStringLiteral("Brightness"), 0.0).toDouble();
        ix.Contrast.value = ini.value(QStringLiteral("Contrast"), 0.0).toDouble();
        ix.Gamma.value = ini.value(QStringLiteral("Gamma"), 1.0).toDouble();
        writeLog("TARVO | %s | %s | Gamma = %f", __FILE__, __FUNCTION__, ix.Gamma.value);
        ix.WBR.value = ini.value(QStringLiteral("WBR"), 32.0).toDouble();
        ix.WBG.value = ini.value(QStringLiteral("WBG"), 32.0).toDouble();
        ix.WBB.value = ini.value(QStringLiteral("WBB"), 32.0).toDouble();
        ix.DDR = ini.value(QStringLiteral("DDROnOff"), true).toBool();
        ix.AMPV = ini.value(QStringLiteral("AMPVOnOff"), false).toBool();
    }
    ini.endGroup();

    ini.beginGroup(QStringLiteral("FilterNames"));
    softSetting.SlotsNum = std::clamp(ini.value(QStringLiteral("SlotsNum"), 0).toInt(), 0, kMaxFilterSlots);
    softSetting.FilterNames.clear();
    for (int i = 1; i <= softSetting.SlotsNum; ++i) {
        softSetting.FilterNames.append(
            readText(ini, QStringLiteral("Slots%1").arg(i), QStringLiteral("Pos %1").arg(i)));
    }
    ini.endGroup();
    // The names the user gave the slots last time name them again; a connect
    // adds default names only for the slots beyond them.
    if (ix.filterNames.isEmpty())
        ix.filterNames = softSetting.FilterNames;
    return true;
}

void TARVO::saveParasAsIni()
{
    QSettings ini(iniPath(), QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("SoftSetting"));
    ini.setValue(QStringLiteral("Language"), ix.Language);
    ini.setValue(QStringLiteral("AutoStretchMode"), ix.AutoStretchMode);
    ini.setValue(QStringLiteral("IgnoreOverScanArea"), bool(ix.IgnoreOverScanArea));
    ini.setValue(QStringLiteral("OverScanCalibrate"), bool(ix.OverScanCalibrate));
    ini.setValue(QStringLiteral("CalConstant"), ix.CalConstant);
    ini.setValue(QStringLiteral("SaveTHPFile"), bool(ix.SaveTHPFile));
    // Plain integers, so the file reads the same whatever the settings library's type tags.
    ini.setValue(QStringLiteral("Preview_BPos"), int(previewBPos));
    ini.setValue(QStringLiteral("Preview_WPos"), int(previewWPos));
    ini.setValue(QStringLiteral("Focus_BPos"), int(focusBPos));
    ini.setValue(QStringLiteral("Focus_WPos"), int(focusWPos));
    ini.setValue(QStringLiteral("Capture_BPos"), int(captureBPos));
    ini.setValue(QStringLiteral("Capture_WPos"), int(captureWPos));
    ini.setValue(QStringLiteral("Live_WPOS"), int(liveWPos));
    ini.setValue(QStringLiteral("Live_BPOS"), int(liveBPos));
    ini.endGroup();

    if (!ix.camModel.isEmpty()) {
        ini.beginGroup(cameraGroupName());
        ini.setValue(QStringLiteral("ReadMode"), uint(ix.camReadMode));
        ini.setValue(QStringLiteral("Bits"), uint(ix.Bits));
        ini.setValue(QStringLiteral("ColorOnOff"), bool(ix.ColorOnOff));
        ini.setValue(QStringLiteral("ConvertColor"), bool(ix.ConvertColor));
        ini.setValue(QStringLiteral("ExpTime"), ix.ExpTime.value);
        ini.setValue(QStringLiteral("Gain"), ix.Gain.value);
        ini.setValue(QStringLiteral("Offset"), ix.Offset.value);
        ini.setValue(QStringLiteral("DownloadSpeed"), ix.DownloadSpeed.value);
        ini.setValue(QStringLiteral("USBTraffic"), ix.USBTraffic.value);
        if (ix.camStreamMode == StreamLive) {
            ini.setValue(QStringLiteral("Brightness"), ix.Brightness.value);
            ini.setValue(QStringLiteral("Contrast"), ix.Contrast.value);
            ini.setValue(QStringLiteral("Gamma"), ix.Gamma.value);
            writeLog("TARVODEBUG | %s | %s | ix.Gamma = %f", __FILE__, __FUNCTION__, ix.Gamma.value);
            ini.setValue(QStringLiteral("WBR"), ix.WBR.value);
            ini.setValue(QStringLiteral("WBG"), ix.WBG.value);
            ini.setValue(QStringLiteral("WBB"), ix.WBB.value);
            ini.setValue(QStringLiteral("DDROnOff"), bool(ix.DDR));
            ini.setValue(QStringLiteral("AMPVOnOff"), bool(ix.AMPV));
        }
        ini.endGroup();
    }

    // The group is rewritten whole: names of slots that no longer exist go.
    ini.remove(QStringLiteral("FilterNames"));
    ini.beginGroup(QStringLiteral("FilterNames"));
    ini.setValue(QStringLiteral("SlotsNum"), softSetting.SlotsNum);
    for (int i = 0; i < softSetting.FilterNames.size(); ++i)
        ini.setValue(QStringLiteral("Slots%1").arg(i + 1), softSetting.FilterNames.at(i));
    ini.endGroup();

    ini.sync();
    if (ini.status() != QSettings::NoError)
        qWarning("Settings file %s could not be written", qPrintable(iniPath()));
}
