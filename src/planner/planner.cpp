#include "planner/planner.h"
#include "window/tarvo.h"

#include "app/ixState.h"
#include "ui_planner.h"

Planner::Planner(QWidget* parent) : QDialog(parent), ui(new Ui::Planner)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (auto* window = qobject_cast<TARVO*>(parent))
        mainWindow = window;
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
