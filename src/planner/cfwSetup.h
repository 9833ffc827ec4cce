#pragma once
// The filter-wheel setup dialog: slot count and the name of each slot. Its OK
// makes the edited list the live one (ix.cfwSlotsNum, ix.filterNames), copies
// it for the settings file and announces it with updateFilterNames.
#include <QDialog>
#include <QString>

class QTableWidgetItem;

namespace Ui {
class CFWSetup;
}

class CFWSetup : public QDialog {
    Q_OBJECT

public:
    explicit CFWSetup(QWidget* parent = nullptr);
    ~CFWSetup() override;

    // Spin box and table from the live slot count and names.
    void loadFilterTable();

    Ui::CFWSetup* ui;
    // Text of the table cell that last became current: an emptied name gets it back.
    QString currentItemText;

signals:
    // The slot count and the filter names have been replaced.
    void updateFilterNames();

public slots:
    void on_spinBox_filterSlotsNum_valueChanged(int value);
    void on_tableWidget_cfwSetup_currentItemChanged(QTableWidgetItem* current, QTableWidgetItem* previous);
    void on_tableWidget_cfwSetup_itemChanged(QTableWidgetItem* item);
    void on_pushButton_cancle_clicked();
    void on_pushButton_ok_clicked();
    void on_btnDetectCFW_clicked();
};

// The slot count a camera reports, or the count used when the report is no
// count a wheel of the setup can have (fewer than 2 or more than 30 slots, the
// failure value): then `failed` is set.
int wheelSlotCountFromReport(double reported, bool* failed);
