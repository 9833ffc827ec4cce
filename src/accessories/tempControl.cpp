#include "accessories/tempControl.h"

#include "ui_tempControl.h"

TempControl::TempControl(QWidget* parent, int showPid) : QDialog(parent), ui(new Ui::TempControl)
{
    Q_UNUSED(showPid);  // the PID row comes with the cooler controls
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TempControl::~TempControl()
{
    delete ui;
}

void TempControl::resetUI()
{
    ui->retranslateUi(this);
}
