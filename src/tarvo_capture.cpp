// Preview, focus and capture handlers, their waits, and the work-mode switch.
#include "tarvo.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::mgrMenu_pBtn_preview_clicked() {}
void TARVO::mgrMenu_pBtn_live_preview_clicked() {}
void TARVO::mgrMenu_pBtn_focus_clicked() {}
void TARVO::mgrMenu_pBtn_live_focus_clicked() {}
void TARVO::mgrMenu_pBtn_capture_clicked() {}
void TARVO::mgrMenu_pBtn_stop_clicked() {}
void TARVO::currentWorkingModeChanged(int) {}
