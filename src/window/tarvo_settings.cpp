// Settings file TARVO.ini: the application group, one group per camera model
// and stream mode, and the filter names.
#include "window/tarvo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/appPaths.h"
#include "app/logging.h"
#include "image/stretch.h"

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

// A stored number; nothing when the key is missing or its text is no finite
// number (a hand edit, a damaged file).
std::optional<double> storedNumber(const QSettings& ini, const QString& key)
{
    if (!ini.contains(key))
        return std::nullopt;
    const QVariant v = ini.value(key);
    if (v.type() == QVariant::StringList)
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The stored number when it lies in [lo, hi], else the default; a value that
// is present but unusable is traced, so a damaged file shows in the log.
double readNumber(const QSettings& ini, const char* key, double fallback, double lo, double hi)
{
    const QString k = QLatin1String(key);
    const std::optional<double> v = storedNumber(ini, k);
    if (v && *v >= lo && *v <= hi)
        return *v;
    if (ini.contains(k))
        writeLog("TARVOWARNING | %s | %s | %s = %s is not usable; %g used", __FILE__, "loadParasFromIni", key,
                 qUtf8Printable(ini.value(k).toString()), fallback);
    return fallback;
}

// Any finite number: the camera's own range is checked when it connects.
double readControl(const QSettings& ini, const char* key, double fallback)
{
    return readNumber(ini, key, fallback, -HUGE_VAL, HUGE_VAL);
}

// A whole number in [lo, hi]; a fraction (Bits=16.5) is as unusable as text.
int readWhole(const QSettings& ini, const char* key, int fallback, int lo, int hi)
{
    const double v = readNumber(ini, key, fallback, lo, hi);
    if (v == std::floor(v))
        return int(v);
    writeLog("TARVOWARNING | %s | %s | %s = %s is not usable; %d used", __FILE__, "loadParasFromIni", key,
             qUtf8Printable(ini.value(QLatin1String(key)).toString()), fallback);
    return fallback;
}

// Whole values of a 16-bit sample only: 99999999 would wrap, a negative white
// point would make every frame white. A black point above its white point
// makes an empty stretch: the pair goes back to its defaults.
void readStretchPair(const QSettings& ini, const char* blackKey, const char* whiteKey, uint16_t& black, uint16_t& white)
{
    black = uint16_t(readWhole(ini, blackKey, 0, 0, 65535));
    white = uint16_t(readWhole(ini, whiteKey, 65535, 0, 65535));
    if (black > white) {
        writeLog("TARVOWARNING | %s | %s | %s = %d is above %s = %d; 0 and 65535 used", __FILE__, "loadParasFromIni",
                 blackKey, int(black), whiteKey, int(white));
        black = 0;
        white = 65535;
    }
}

// Defaults of a camera's values: those a first connect of the camera sets,
// so that a group missing a key gets what a camera without a group gets.
constexpr double kDefaultExposureUs = 20000;
constexpr double kDefaultGain = 1;
constexpr double kDefaultOffset = 1;
constexpr double kDefaultSpeed = 0;
constexpr double kDefaultTraffic = 30;
// Largest overscan constant the settings dialog offers.
constexpr int kMaxCalConstant = 3000;
}  // namespace

void TARVO::noteConnectedCamera()
{
    const QString group = cameraGroupName();
    if (!connectedGroups_.contains(group))
        connectedGroups_ << group;
}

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
    ix.AutoStretchMode = readWhole(ini, "AutoStretchMode", 0, 0, stretch::AutoOverScanX8);
    ix.IgnoreOverScanArea = ini.value(QStringLiteral("IgnoreOverScanArea"), false).toBool();
    ix.OverScanCalibrate = ini.value(QStringLiteral("OverScanCalibrate"), false).toBool();
    ix.CalConstant = readWhole(ini, "CalConstant", 1000, 0, kMaxCalConstant);
    ix.SaveTHPFile = ini.value(QStringLiteral("SaveTHPFile"), false).toBool();
    readStretchPair(ini, "Preview_BPos", "Preview_WPos", previewBPos, previewWPos);
    readStretchPair(ini, "Focus_BPos", "Focus_WPos", focusBPos, focusWPos);
    readStretchPair(ini, "Capture_BPos", "Capture_WPos", captureBPos, captureWPos);
    readStretchPair(ini, "Live_BPOS", "Live_WPOS", liveBPos, liveWPos);
    softSetting.autoConnectLive = ini.value(QStringLiteral("autoConnectLive"), false).toBool();
    softSetting.fullScreen = ini.value(QStringLiteral("fullScreen"), false).toBool();
    softSetting.enableMsgClient = ini.value(QStringLiteral("enableMsgClient"), false).toBool();
    softSetting.msgClientName = readText(ini, QStringLiteral("msgClientName"), QStringLiteral("NotName"));
    writeLog("TARVO | %s | %s | Live_BPOS = %d Live_WPOS = %d", __FILE__, __FUNCTION__, int(liveBPos), int(liveWPos));
    ini.endGroup();

    ini.beginGroup(cameraGroupName());
    ix.camReadMode = readWhole(ini, "ReadMode", 0, 0, 255);
    // Only the depths a camera takes; anything else is what a first connect chooses.
    const int defaultBits = ix.camStreamMode == StreamLive ? 8 : 16;
    ix.Bits = readWhole(ini, "Bits", defaultBits, 8, 16);
    if (ix.Bits != 8 && ix.Bits != 16) {
        writeLog("TARVOWARNING | %s | %s | Bits = %d is not usable; %d used", __FILE__, __FUNCTION__, ix.Bits,
                 defaultBits);
        ix.Bits = defaultBits;
    }
    writeLog("TARVO | %s | %s | bits = %d", __FILE__, __FUNCTION__, ix.Bits);
    ix.ColorOnOff = ini.value(QStringLiteral("ColorOnOff"), false).toBool();
    writeLog("TARVO | %s | %s | colorOnOff = %d", __FILE__, __FUNCTION__, int(ix.ColorOnOff));
    ix.ConvertColor = ini.value(QStringLiteral("ConvertColor"), false).toBool();
    ix.ExpTime.value = readControl(ini, "ExpTime", kDefaultExposureUs);
    ix.Gain.value = readControl(ini, "Gain", kDefaultGain);
    ix.Offset.value = readControl(ini, "Offset", kDefaultOffset);
    ix.DownloadSpeed.value = readControl(ini, "DownloadSpeed", kDefaultSpeed);
    ix.USBTraffic.value = readControl(ini, "USBTraffic", kDefaultTraffic);
    if (ix.camStreamMode == StreamLive) {
        ix.Brightness.value = readControl(ini, "Brightness", 0.0);
        ix.Contrast.value = readControl(ini, "Contrast", 0.0);
        ix.Gamma.value = readControl(ini, "Gamma", 1.0);
        writeLog("TARVO | %s | %s | Gamma = %f", __FILE__, __FUNCTION__, ix.Gamma.value);
        ix.WBR.value = readControl(ini, "WBR", 32.0);
        ix.WBG.value = readControl(ini, "WBG", 32.0);
        ix.WBB.value = readControl(ini, "WBB", 32.0);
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

    // Only a camera that connected has values worth keeping: a failed connect
    // would store the zeros of a camera never read (Bits 0, traffic 0) and
    // the next run would send them.
    if (!ix.camModel.isEmpty() && (ix.camConnected || connectedGroups_.contains(cameraGroupName()))) {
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
