#include "planner.h"

#include "ixState.h"
#include "ui_planner.h"

Planner::Planner(QWidget* parent) : QDialog(parent), ui(new Ui::Planner)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The parent is the main window; storing it in mainWindow and clearing the
    // window's executor pointer need the TARVO type and come with it.
}

Planner::~Planner()
{
    delete ui;
}

void Planner::resetUI()
{
    ui->retranslateUi(this);
}

void Planner::camera_connected()
{
    // bias-row rule of the camera model and row reset come with the plan table
}

void Planner::cfwSetup_updated()
{
    // the filter-wheel column's range comes with the plan table
}

void Planner::on_pBtn_forceStop_planner_clicked()
{
    // The executor leaves its loops after the frame in hand when it reads this.
    ix.planState = PlanStopRequested;
}
