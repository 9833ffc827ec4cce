#include "planner/cfwSetup.h"

#include "ui_cfwSetup.h"

CFWSetup::CFWSetup(QWidget* parent) : QDialog(parent), ui(new Ui::CFWSetup)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    // the name table and its confirmation come with the filter-wheel setup
}

CFWSetup::~CFWSetup()
{
    delete ui;
}
