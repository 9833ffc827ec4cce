/*
 * Builds a plan from the ticked boxes and has the planner run it. The ticks become rows, the rows
 * become text, and the text goes to a file that the planner loads into its table, so the file must
 * be written before the load. Table rows below the generated ones are unticked for the run. The
 * start call blocks until the run is over; darkLibraryMode is set around it, and the ticks are
 * restored afterwards.
 */
#include "planner/darkFrameTool.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>

#include "app/ixState.h"
#include "planner/executePlanTable.h"
#include "planner/planFile.h"
#include "planner/planner.h"
#include "window/tarvo.h"
#include "ui_darkFrameTool.h"
#include "ui_planner.h"

namespace {

constexpr int kFramesPerDark = 20;  // exposures averaged into one library frame
const char* const kPlanFileName = "darkframetool.PLN";

}  // namespace

QList<DarkLibraryRow> darkLibraryRows(const QList<int>& exposures, const QList<int>& gains, int hole)
{
    QList<DarkLibraryRow> rows;
    // Exposures 10 and 30 with gains 0 and 10 and hole 2 give four rows, the first being
    // 1,10,20,2,0,0,1,0; if either list is empty there are no rows.
    for (int seconds : exposures)
        for (int gain : gains)
            rows << DarkLibraryRow {1, seconds, kFramesPerDark, hole, 0, gain, 1, 0};
    return rows;
}

QString darkLibraryPlanText(const QList<DarkLibraryRow>& rows)
{
    QString text;
    for (const DarkLibraryRow& row : rows) {
        // The newline leads the row, which leaves the file's first line empty; a row
        // 1,10,20,2,0,0,1,0 is written as 1,1,10,20,2,0,0,1,0.
        text += QLatin1String("\n1");
        for (int v : row)
            text += QLatin1Char(',') + QString::number(v);
    }
    return text;
}

DarkFrameTool::DarkFrameTool(QWidget* parent) : QDialog(parent), ui(new Ui::DarkFrameTool)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

DarkFrameTool::~DarkFrameTool()
{
    delete ui;
}

bool DarkFrameTool::writePlanFile(const QString& path, int count, const QList<DarkLibraryRow>& rows)
{
    // The :: selects the free function, which the member of the same name would otherwise hide;
    // mid() keeps the first count rows, or all if there are fewer.
    return ::writePlanFile(path, darkLibraryPlanText(rows.mid(0, count)));
}

void DarkFrameTool::on_pBtn_startcapture_clicked()
{
    // A non-idle state blocks the start only together with a running executor, so a state left
    // over without a running thread does not.
    if (!planner || planner->planStartRunning() ||
        (ix.planState.load() != PlanIdle && mainWindow && mainWindow->planExecutor &&
         mainWindow->planExecutor->isRunning()))
        return;

    // Stays 0 when no button is checked.
    int hole = 0;
    QRadioButton* const holes[] = {ui->radioButton_filter0, ui->radioButton_filter1, ui->radioButton_filter2,
                                   ui->radioButton_filter3, ui->radioButton_filter4, ui->radioButton_filter5,
                                   ui->radioButton_filter6, ui->radioButton_filter7, ui->radioButton_filter8};
    for (int i = 0; i < 9; ++i) {
        if (holes[i]->isChecked()) {
            hole = i;
            break;
        }
    }
    // Listed in increasing order, as darkLibraryRows() expects; the gains below follow the same
    // rule.
    const QPair<QCheckBox*, int> exposureBoxes[] = {
        {ui->checkBox_exp_10S, 10},     {ui->checkBox_exp_30S, 30},     {ui->checkBox_exp_60S, 60},
        {ui->checkBox_exp_120S, 120},   {ui->checkBox_exp_180S, 180},   {ui->checkBox_exp_300S, 300},
        {ui->checkBox_exp_600S, 600},   {ui->checkBox_exp_1200S, 1200}, {ui->checkBox_exp_1800S, 1800},
        {ui->checkBox_exp_3600S, 3600}, {ui->checkBox_exp_7200S, 7200}};
    const QPair<QCheckBox*, int> gainBoxes[] = {
        {ui->checkBox_gain_0, 0},   {ui->checkBox_gain_10, 10}, {ui->checkBox_gain_20, 20}, {ui->checkBox_gain_30, 30},
        {ui->checkBox_gain_40, 40}, {ui->checkBox_gain_50, 50}, {ui->checkBox_gain_60, 60}, {ui->checkBox_gain_70, 70}};
    QList<int> exposures, gains;
    for (const auto& b : exposureBoxes)
        if (b.first->isChecked())
            exposures << b.second;
    for (const auto& b : gainBoxes)
        if (b.first->isChecked())
            gains << b.second;
    const QList<DarkLibraryRow> rows = darkLibraryRows(exposures, gains, hole);

    // The planner would otherwise load an older file of the name.
    if (!writePlanFile(QString::fromLatin1(kPlanFileName), rows.size(), rows)) {
        QMessageBox::warning(
            this, tr("Warning"),
            tr("The plan file %1 can not be written in the working folder.").arg(QString::fromLatin1(kPlanFileName)),
            QMessageBox::Ok);
        return;
    }
    planner->show();
    close();
    planner->loadTable(QStringLiteral("./") + QString::fromLatin1(kPlanFileName));
    // Only the generated rows run: rows an earlier plan left below them do not
    // belong to the library. They are the user's, so their ticks come back
    // once the run is over.
    QTableWidget* table = planner->ui->tableWidget_planner;
    struct Unticked {
        int row;
        // Compared with the item now in the table before it is used, since a load during the run
        // may have deleted this one.
        QTableWidgetItem* use;
        Qt::CheckState state;
    };
    QList<Unticked> untickedRows;
    // Row 0 belongs to the empty first line, so six generated rows fill 1 to 6 and the loop starts
    // at 7.
    for (int r = rows.size() + 1; r < table->rowCount(); ++r) {
        QTableWidgetItem* use = table->item(r, 0);
        if (use && use->checkState() != Qt::Unchecked) {
            untickedRows << Unticked {r, use, use->checkState()};
            use->setCheckState(Qt::Unchecked);
        }
    }

    darkLibraryMode.store(true);
    // Returns when the run has ended, finished or stopped.
    planner->on_pBtn_start_planner_clicked();
    darkLibraryMode.store(false);
    // Only the rows still in the table where they were: a table loaded
    // meanwhile is not the one that was unticked.
    for (const Unticked& u : untickedRows)
        if (u.row < table->rowCount() && table->item(u.row, 0) == u.use)
            u.use->setCheckState(u.state);
}
