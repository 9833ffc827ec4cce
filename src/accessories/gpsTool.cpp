#include "accessories/gpsTool.h"

#include "ui_gpsTool.h"

#include "app/ixState.h"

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

    // Read: the live thread may fill the head again.
    ix.gpsHeadBusy = 0;
}
