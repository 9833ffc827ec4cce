// The planner's and the calibration tools' openers.
#include "window/tarvo.h"

#include <QMessageBox>

#include "planner/darkFrameTool.h"
#include "planner/frameToolCal.h"
#include "planner/frameToolCapCal.h"
#include "planner/planner.h"

void TARVO::showPlanTable()
{
    if (planner)
        planner->show();
}
