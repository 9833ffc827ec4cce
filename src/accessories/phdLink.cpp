#include "accessories/phdLink.h"

#include "ui_phdLink.h"

PHDLink::PHDLink(QWidget* parent) : QDialog(parent), ui(new Ui::PHDLink)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // the link state and its timer come with the guiding link
}

PHDLink::~PHDLink()
{
    delete ui;
}
