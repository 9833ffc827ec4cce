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

void TARVO::showCaptureDarkFrameTool()
{
    QMessageBox::information(this, tr("Note"),
                             tr("Dark frame required,Please cover the camera OR Chose the right filter wheel hole!"),
                             QMessageBox::Ok);
    if (ix.camStreamMode == StreamSingle && darkFrameTool)
        darkFrameTool->show();
    else if (ix.camStreamMode == StreamLive && frameToolCapCal)
        frameToolCapCal->show();
}

void TARVO::darkFrameCalibration()
{
    if (frameToolCal)
        frameToolCal->show();
}
