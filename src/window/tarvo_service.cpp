// Status-bar counters, languages, the debug menu, the dialog openers and the image context menu.
#include "window/tarvo.h"

#include "planner/cfwControl.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::showFPS() { }
void TARVO::showFrameCount() { }
void TARVO::technicalSupport() { }
void TARVO::showFavoriteSetting() { }
void TARVO::showGPSTool() { }
void TARVO::showTempControl() { }
void TARVO::showPHDLink() { }
void TARVO::showAbout() { }
void TARVO::showFITHeaderEditor() { }
void TARVO::calibrateOverScanClicked(bool) { }
void TARVO::enableSaveTHPFile(bool) { }
void TARVO::activeTestMode() { }
void TARVO::switchDebug() { }
void TARVO::switchTestGuid() { }
void TARVO::on_label_ImgShow_customContextMenuRequested(QPoint) { }
void TARVO::goFocusCenter() { }

void TARVO::showCFWControl()
{
    cfwControl->show();
}
