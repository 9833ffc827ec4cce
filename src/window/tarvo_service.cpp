// Status-bar counters, languages, the debug menu, the dialog openers and the image context menu.
#include "window/tarvo.h"

#include "accessories/about.h"
#include "accessories/favorite.h"
#include "accessories/phdLink.h"
#include "accessories/technicalSupport.h"
#include "accessories/tempControl.h"
#include "planner/cfwControl.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::showFPS() { }
void TARVO::showFrameCount() { }
void TARVO::technicalSupport()
{
    if (::technicalSupport)
        ::technicalSupport->show();
}
void TARVO::showFavoriteSetting()
{
    if (favorite)
        favorite->show();
}
void TARVO::showGPSTool() { }
void TARVO::showTempControl()
{
    if (tempControl)
        tempControl->show();
}
void TARVO::showPHDLink()
{
    if (phdLink)
        phdLink->show();
}
void TARVO::showCaptureDarkFrameTool() { }
void TARVO::darkFrameCalibration() { }
void TARVO::showAbout()
{
    if (aboutDlg)
        aboutDlg->show();
}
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
