#pragma once
// The filter-wheel setup dialog: slot count and the name of each slot.
#include <QDialog>

namespace Ui {
class CFWSetup;
}

class CFWSetup : public QDialog {
    Q_OBJECT

public:
    explicit CFWSetup(QWidget* parent = nullptr);
    ~CFWSetup() override;

    Ui::CFWSetup* ui;

signals:
    // The slot count and the filter names have been replaced.
    void updateFilterNames();
};
