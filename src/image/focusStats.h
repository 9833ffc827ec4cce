#pragma once
// The focus assistant's last star measurement, shared with the camera's
// OLED display. All zero until the first focus measurement of the run.
#include <cstdint>

struct FocusStats {
    uint8_t fwhm = 0;   // full width at half maximum of the star, in pixels
    uint8_t range = 0;  // maximum minus minimum around the star, shown as the peak
};

// Written by the focus assistant on the GUI thread, read there by the temperature timer.
extern FocusStats focusStats;
