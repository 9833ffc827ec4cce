#include "planner/darkFrameTool.h"

#include "ui_darkFrameTool.h"

DarkFrameTool::DarkFrameTool(QWidget* parent) : QDialog(parent), ui(new Ui::DarkFrameTool)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // the library plan and its capture come with the dark-frame tool
}

DarkFrameTool::~DarkFrameTool()
{
    delete ui;
}
