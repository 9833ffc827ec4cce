#include "accessories/technicalSupport.h"

#include "ui_technicalSupport.h"

TechnicalSupport::TechnicalSupport(QWidget* parent) : QDialog(parent), ui(new Ui::TechnicalSupport)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // its camera scan and vendor requests come with the USB debugging tool
}

TechnicalSupport::~TechnicalSupport()
{
    delete ui;
}
