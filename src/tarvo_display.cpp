// Stretch, rendering, zoom, overlays, palettes, histograms and the live display.
#include "tarvo.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::mgrMenu_hSlider_bPos_sliderReleased() {}
void TARVO::mgrMenu_hSlider_wPos_sliderReleased() {}
void TARVO::mgrMenu_pBtn_stretchMinusB_clicked() {}
void TARVO::mgrMenu_pBtn_stretchPlusB_clicked() {}
void TARVO::mgrMenu_pBtn_stretchMinusW_clicked() {}
void TARVO::mgrMenu_pBtn_stretchPlusW_clicked() {}
void TARVO::mgrMenu_pBtn_auto_histogram_clicked() {}
void TARVO::ignoreOverScanAreaClicked(bool) {}
void TARVO::screenViewAreaMouseDown(int, int) {}
void TARVO::zoomFitWindow() {}
void TARVO::zoom0_25X() {}
void TARVO::zoom0_5X() {}
void TARVO::zoom0_75X() {}
void TARVO::zoom1X() {}
void TARVO::zoom1_5X() {}
void TARVO::zoom2X() {}
void TARVO::hScrollBarValueChanged(int) {}
void TARVO::vScrollBarValueChanged(int) {}
void TARVO::mgrMenu_pBtn_cross_clicked() {}
void TARVO::mgrMenu_pBtn_grid_clicked() {}
void TARVO::mgrMenu_pBtn_circle_clicked() {}
void TARVO::displayedImageMouseDown(int, int) {}
// The constructor connects liveDisplayTimer to this slot by its text name, so the name and the
// empty argument list must stay as they are.
void TARVO::displayLiveImage() {}
// Tied by text name to histogramTimer in the constructor; a changed signature would break the
// connection at run time, not at compile time.
void TARVO::displayHistogramImageLive() {}
void TARVO::focusAssistantImageDblClick() {}

void TARVO::buildStretchLut(uint16_t black, uint16_t white)
{
    // Marks the parameter as deliberately unused, which keeps the compiler from warning about it.
    Q_UNUSED(black);
    Q_UNUSED(white);
}

// Single-frame renderers: not built yet.
void TARVO::displayPreviewImage(uint32_t, uint32_t, int, int, int, int, const uint8_t*) {}
void TARVO::displayFocusImage(uint32_t, uint32_t, const uint8_t*) {}
void TARVO::renderCaptureImageData(uint32_t, uint32_t, const uint8_t*) {}
void TARVO::drawHistogram(uint32_t, uint32_t, const uint8_t*) {}
void TARVO::drawScreenViewBox(int, int, int, int) {}
void TARVO::getOverScanBlack(const uint8_t*, uint32_t, uint32_t) {}
// Takes a writable pixel pointer, unlike the const ones of the functions above, so callers must
// pass a buffer they allow to be changed.
void TARVO::calibrateOverscan(uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
