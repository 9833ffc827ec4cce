/*
 * Turns the panel's choices and typed text into camera settings for each work mode. The functions
 * keep no state: they work from their arguments and return small structs, leaving it to the caller
 * to apply them. Exposures are in microseconds throughout; only the shown and slider numbers are
 * in the chosen unit.
 */
#include "camera/singleFrameSettings.h"

#include <algorithm>
#include <cmath>

namespace singleframe {

UnitSwitch toggleUnit(ExpUnit current, double exposureUs)
{
    UnitSwitch s {};
    if (current == ExpUnit::Milliseconds) {
        s.unit = ExpUnit::Seconds;
        s.exposureUs = exposureUs < 1.0e6 ? 1.0e6 : exposureUs;
        // Truncated for display only: 2.5 s shows 2 while exposureUs stays 2500000.
        s.shown = int(s.exposureUs / 1.0e6);
    } else {
        s.unit = ExpUnit::Milliseconds;
        s.exposureUs = exposureUs > 1.0e7 ? 1.0e7 : exposureUs;
        s.shown = int(s.exposureUs / 1.0e3);
    }
    return s;
}

std::optional<double> editValue(const QString& text, int min, int max)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // NaN parses as a number but would pass both range tests below, so it is refused here.
    if (!ok || std::isnan(v))
        return std::nullopt;
    if (v > max)
        return double(max);
    if (v < min)
        return double(min);
    return v;
}

const ExposurePreset kExposurePresets[kPresetCount] = {
    {"1s", 1, "1s"},       {"5s", 5, "5s"},        {"10s", 10, "10s"},     {"30s", 30, "30s"},
    {"60s", 60, "60s"},    {"120s", 120, "120s"},  {"180s", 180, "180s"},  {"240s", 240, "240s"},
    {"5min", 300, "300s"}, {"10min", 600, "600s"}, {"15min", 900, "900s"}, {"30min", 1800, "1800s"},
    {"0s", 0, "0s"},
};

std::optional<DebayerChoice> debayerChoice(const QString& text, int32_t cameraPattern)
{
    if (text == QLatin1String("ON"))
        return DebayerChoice {true, cameraPattern};
    if (text == QLatin1String("OFF"))
        return DebayerChoice {false, cameraPattern};
    const char* const bayer[] = {"Bayer GBBR", "Bayer GRBG", "Bayer BGGR", "Bayer RGBR"};
    for (int i = 0; i < 4; ++i) {
        // Patterns are numbered from 1 in list order, so "Bayer BGGR" gives 3.
        if (text == QLatin1String(bayer[i]))
            return DebayerChoice {true, i + 1};
    }
    return std::nullopt;
}

Area fullFrameAt(uint32_t width, uint32_t height, uint32_t binX, uint32_t binY)
{
    // A camera that reports no binning at all is read as 1x1 rather than
    // dividing by zero.
    binX = std::max<uint32_t>(binX, 1);
    binY = std::max<uint32_t>(binY, 1);
    return Area {0, 0, width / binX, height / binY};
}

uint32_t captureBinning(const uint8_t (&canBin)[4], const bool (&checked)[4])
{
    // Searched from 4x4 down, so the largest match wins; 1x1 needs no test because it is the
    // fallback.
    for (int i = 3; i >= 1; --i) {
        if (canBin[i] && checked[i])
            return uint32_t(i + 1);
    }
    return 1;
}

ModeTargets modeTargets(int mode, const IxState& state, uint32_t captureBin, bool highSpeed)
{
    ModeTargets t;
    switch (mode) {
    case WorkPreview:
        t.binX = state.maxBinX;
        t.binY = state.maxBinY;
        t.setsRoi = true;
        t.roi = fullFrameAt(state.minWidth, state.minHeight, state.maxBinX, state.maxBinY);
        t.downloadSpeed = 1.0;
        break;
    case WorkFocus:
        // roi keeps its default here and must not be sent, which setsRoi false tells the caller.
        t.binX = t.binY = 1;
        t.setsRoi = false;
        t.downloadSpeed = 1.0;
        break;
    case WorkCapture:
        t.binX = t.binY = captureBin;
        t.setsRoi = true;
        t.roi = fullFrameAt(state.minWidth, state.minHeight, captureBin, captureBin);
        // High speed needs both the user's choice and a camera that offers the control; otherwise
        // 0.
        t.downloadSpeed = state.DownloadSpeed.available && highSpeed ? 1.0 : 0.0;
        break;
    default: break;
    }
    return t;
}

ModeExposure modeExposure(int mode, double exposureUs)
{
    // An unknown mode returns this start value: the exposure unchanged and the slider at 0.
    ModeExposure e {exposureUs, 0, ExpUnit::Milliseconds};
    switch (mode) {
    case WorkPreview:
        e.exposureUs = std::min(exposureUs, 1.0e7);
        e.slider = int(e.exposureUs / 1.0e3);
        break;
    case WorkFocus:
        e.exposureUs = std::min(exposureUs, 3.6e6);
        e.slider = int(e.exposureUs / 1.0e3);
        break;
    case WorkCapture:
        // Exactly 10 s still counts in milliseconds, as slider 10000; 10.5 s switches to seconds
        // and slider 10, with the exposure itself left at 10.5 s.
        if (exposureUs <= 1.0e7) {
            e.slider = int(exposureUs / 1.0e3);
        } else {
            e.unit = ExpUnit::Seconds;
            e.slider = int(exposureUs / 1.0e6);
        }
        break;
    default: break;
    }
    return e;
}

}  // namespace singleframe
