// The planner's and the calibration tools' openers.
#include "window/tarvo.h"

#include <QMessageBox>

#include "planner/darkFrameTool.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "planner/planner.h"

// Like the other dialog openers: a planner already open behind the window
// comes to the front, and takes the keyboard.
void TARVO::showPlanTable()
{
    if (!planner)
        return;
    planner->show();
    planner->raise();
    planner->activateWindow();
}
