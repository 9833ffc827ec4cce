#pragma once
// The dark-library capture dialog (single-frame stream mode): the ticked
// exposures and gains become a plan of averaged dark frames, which the
// planner runs in dark-library mode.
#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

namespace Ui {
class DarkFrameTool;
}

// One generated plan row: BIN, ExpTime(s), Repeat, CFW, Delay(s), Gain, Avg,
// SubBlack (the plan table's columns 1 to 8).
using DarkLibraryRow = QVector<int>;

// The rows for the ticked exposures (seconds, increasing) and gains
// (increasing), exposure by exposure, with the wheel hole index as CFW.
QList<DarkLibraryRow> darkLibraryRows(const QList<int>& exposures, const QList<int>& gains, int hole);
// The plan-file text of the rows: an empty first line for the table's row 0,
// then "1" and the values of each row; empty when there are no rows.
QString darkLibraryPlanText(const QList<DarkLibraryRow>& rows);

class DarkFrameTool : public QDialog {
    Q_OBJECT

public:
    explicit DarkFrameTool(QWidget* parent = nullptr);
    ~DarkFrameTool() override;

    // Writes the rows as a plan file; false when it cannot be written.
    bool writePlanFile(const QString& path, int count, const QList<DarkLibraryRow>& rows);

    Ui::DarkFrameTool* ui;

public slots:
    void on_pBtn_startcapture_clicked();
};
