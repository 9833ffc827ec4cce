#include "cfwControl.h"

#include "ui_cfwControl.h"

CFWControl::CFWControl(QWidget* parent) : QDialog(parent), ui(new Ui::CFWControl)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// The setup dialog is made with this dialog as its parent, so it goes with it.
CFWControl::~CFWControl()
{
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
