// The display stretch (the look-up table and the handlers of the histogram
// section's sliders, step buttons and automatic stretch) and the live display.
// The single-frame renderers are in tarvo_render.cpp, the image view (zoom,
// overlays, mouse, full screen) in tarvo_view.cpp.
#include "window/tarvo.h"
#include "ui_managementMenu.h"

#include <QSlider>

#include <algorithm>

#include "window/managementMenu.h"
#include "image/stretch.h"

// Not built yet: these bodies are filled in with their features.

void TARVO::buildStretchLut(uint16_t black, uint16_t white)
{
    // The live display reads the table under displayMutex on every frame; a
    // single-frame table is read by the GUI thread only.
    if (ix.camStreamMode == StreamLive) {
        const std::lock_guard<std::mutex> lock(displayMutex);
        stretch::buildLut(ix.stretchLut, white, black);
    } else {
        stretch::buildLut(ix.stretchLut, white, black);
    }
}

void TARVO::applyStretchSlider(bool whitePoint, bool rerender)
{
    const Ui::ManagementMenu* p = mgrMenu->ui;
    const uint16_t value = uint16_t(std::clamp((whitePoint ? p->hSlider_wPos : p->hSlider_bPos)->value(), 0, 65535));

    if (ix.camStreamMode == StreamLive) {
        // The live display takes the new table with its next frame.
        (whitePoint ? liveWPos : liveBPos) = value;
        buildStretchLut(liveBPos, liveWPos);
        return;
    }

    uint16_t* black = nullptr;
    uint16_t* white = nullptr;
    switch (ix.workMode) {
    case WorkPreview:
        black = &previewBPos;
        white = &previewWPos;
        break;
    case WorkFocus:
        black = &focusBPos;
        white = &focusWPos;
        break;
    case WorkCapture:
        black = &captureBPos;
        white = &captureWPos;
        break;
    default: return;
    }
    (whitePoint ? *white : *black) = value;
    buildStretchLut(*black, *white);
    if (rerender)
        rerenderBufferedFrame();
}

void TARVO::rerenderBufferedFrame()
{
    // Only a finished good frame of this mode that the view really shows: while
    // a download runs, its thread is writing the display buffer.
    if (!stretch::releaseRerenders(ix.workMode, ix.frameMode, placeholderShown, ix.frameStatus))
        return;
    const uint8_t* frame = ix.displayBuffer.get();
    const uint32_t w = ix.showImageX, h = ix.showImageY;
    if (!frame || size_t(w) * h * 2 > ix.displayBuffer.bytes())
        return;
    switch (ix.workMode) {
    case WorkPreview: displayPreviewImage(w, h, 200, 100, focusCentreX, focusCentreY, frame); break;
    case WorkFocus: displayFocusImage(w, h, frame); break;
    case WorkCapture:
        renderCaptureImageData(w, h, frame);
        drawScreenViewBox(viewBoxWidth, viewBoxHeight, viewBoxCentreX, viewBoxCentreY);
        break;
    default: break;
    }
}

void TARVO::mgrMenu_hSlider_bPos_sliderReleased()
{
    applyStretchSlider(false, true);
}

void TARVO::mgrMenu_hSlider_wPos_sliderReleased()
{
    applyStretchSlider(true, true);
}

// The step buttons move their slider (which clamps, and may push the other
// slider by the panel's white-above-black rule) and then act as its release.
void TARVO::mgrMenu_pBtn_stretchMinusB_clicked()
{
    QSlider* s = mgrMenu->ui->hSlider_bPos;
    s->setValue(s->value() - ix.stretchStep);
    mgrMenu_hSlider_bPos_sliderReleased();
}

void TARVO::mgrMenu_pBtn_stretchPlusB_clicked()
{
    QSlider* s = mgrMenu->ui->hSlider_bPos;
    s->setValue(s->value() + ix.stretchStep);
    mgrMenu_hSlider_bPos_sliderReleased();
}

void TARVO::mgrMenu_pBtn_stretchMinusW_clicked()
{
    QSlider* s = mgrMenu->ui->hSlider_wPos;
    s->setValue(s->value() - ix.stretchStep);
    mgrMenu_hSlider_wPos_sliderReleased();
}

void TARVO::mgrMenu_pBtn_stretchPlusW_clicked()
{
    QSlider* s = mgrMenu->ui->hSlider_wPos;
    s->setValue(s->value() + ix.stretchStep);
    mgrMenu_hSlider_wPos_sliderReleased();
}

void TARVO::mgrMenu_pBtn_auto_histogram_clicked()
{
    const stretch::Points wanted = stretch::autoStretchPoints(ix.AutoStretchMode, ix.histogram, overScanBlack);
    Ui::ManagementMenu* p = mgrMenu->ui;
    p->hSlider_bPos->setValue(wanted.black);
    p->hSlider_wPos->setValue(wanted.white);
    // Both points are stored as the two releases would; the frame is drawn once,
    // with the final pair, instead of once per point.
    applyStretchSlider(false, false);
    applyStretchSlider(true, true);
}
