#include "accessories/gpsTool.h"

#include "ui_gpsTool.h"

gpsTool::gpsTool(QWidget* parent) : QDialog(parent), ui(new Ui::gpsTool)
{
    ui->setupUi(this);
}

gpsTool::~gpsTool()
{
    delete ui;
}

void gpsTool::updateGPSInfo()
{
    // decoding the 44-byte GPS head into the labels comes with the GPS frame head
}
