#include "planner/cfwControl.h"

#include "planner/cfwSetup.h"
#include "window/tarvo.h"
#include "ui_cfwControl.h"

CFWControl::CFWControl(QWidget* parent) : QDialog(parent), ui(new Ui::CFWControl)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CFWControl::~CFWControl()
{
    // The setup dialog is this dialog's child; it goes first, and its
    // process-wide pointer with it.
    delete cfwSetup;
    cfwSetup = nullptr;
    delete ui;
}

void CFWControl::filterNames_updated()
{
    // refilling the position combo from the filter names comes with the filter-wheel control
}

void CFWControl::camera_connected()
{
    // reading the wheel's position from the camera comes with the filter-wheel control
}
