// The planner's and the calibration tools' openers.
#include "window/tarvo.h"

#include "planner/planner.h"

void TARVO::showPlanTable()
{
    if (planner)
        planner->show();
}
