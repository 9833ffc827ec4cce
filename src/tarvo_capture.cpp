// Preview, focus and capture handlers and their waits.
#include "tarvo.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::mgrMenu_pBtn_preview_clicked() {}
void TARVO::mgrMenu_pBtn_live_preview_clicked() {}
void TARVO::mgrMenu_pBtn_focus_clicked() {}
void TARVO::mgrMenu_pBtn_live_focus_clicked() {}
void TARVO::mgrMenu_pBtn_capture_clicked() {}
void TARVO::mgrMenu_pBtn_stop_clicked() {}
