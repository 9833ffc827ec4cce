#pragma once
// Arithmetic of the single-frame work modes (preview, focus, capture) and of
// the panel rows that feed them: which binning, region, read-out speed,
// exposure and zoom each mode wants, the capture exposure unit, the typed
// values of the line edits, the exposure presets and the colour choices.
//
// Plain functions without widgets, so the panel, the main window and the tests
// share one definition.

#include <QString>

#include <cstdint>
#include <optional>

#include "app/ixState.h"

namespace singleframe {

// --- capture exposure unit ----------------------------------------------------

// The unit of the capture exposure slider and line edit. Kept as a flag
// beside the button, never read back from the button's (translated) text.
enum class ExpUnit { Milliseconds, Seconds };

// Microseconds per unit step.
constexpr double unitFactor(ExpUnit u)
{
    return u == ExpUnit::Seconds ? 1.0e6 : 1.0e3;
}

// The unit button: the other unit, the exposure it leaves (raised to 1 s when
// going to seconds, cut to 10 s when going to milliseconds) and the whole
// number the slider and line edit show in the new unit.
struct UnitSwitch {
    ExpUnit unit;
    double exposureUs;
    int shown;
};
UnitSwitch toggleUnit(ExpUnit current, double exposureUs);

// --- typed values -------------------------------------------------------------

// The value of a line edit's text for a slider of range [min, max]: empty or
// non-numeric text gives nothing (the previous value stays); a number is held
// to the range. Digit strings too long for an int still count as numbers
// above the range.
std::optional<double> editValue(const QString& text, int min, int max);

// --- exposure presets of the capture slider -------------------------------------

struct ExposurePreset {
    const char* menuText;  // entry of the context menu
    int seconds;
    const char* caption;  // shown in place of the "Exposure" caption
};
constexpr int kPresetCount = 13;
// In menu order: 1s ... 30min, then 0s (a bias frame).
extern const ExposurePreset kExposurePresets[kPresetCount];

// --- colour -------------------------------------------------------------------

struct DebayerChoice {
    bool convert;
    int32_t pattern;
};
// The software debayer a colour-combo text asks for; nothing for a text the
// combo does not offer.
std::optional<DebayerChoice> debayerChoice(const QString& text, int32_t cameraPattern);

// --- what each work mode wants of the camera -------------------------------------

// The full frame at a binning: start 0, 0 and the unbinned size divided by it.
Area fullFrameAt(uint32_t width, uint32_t height, uint32_t binX, uint32_t binY);

// The capture binning from the radio buttons: the largest checked one that the
// camera offers, else 1. checked[i] and canBin[i] are for (i + 1) x (i + 1).
uint32_t captureBinning(const uint8_t (&canBin)[4], const bool (&checked)[4]);

struct ModeTargets {
    uint32_t binX = 1, binY = 1;
    bool setsRoi = false;  // focus computes its own region at the exposure
    Area roi;
    double downloadSpeed = 1.0;
};
// Binning, region and read-out speed that the next exposure of a mode sends.
// captureBin and highSpeed are the Capture section's choices; mode is 1, 2 or 3.
ModeTargets modeTargets(int mode, const IxState& state, uint32_t captureBin, bool highSpeed);

// The exposure a mode starts with, and its slider position.
struct ModeExposure {
    double exposureUs;  // clamped: 10 s for preview, 3.6 s for focus, none for capture
    int slider;         // in the mode's unit
    ExpUnit unit;       // milliseconds except for a capture exposure above 10 s
};
ModeExposure modeExposure(int mode, double exposureUs);

}  // namespace singleframe
