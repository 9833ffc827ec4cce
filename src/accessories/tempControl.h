#pragma once
// The cooler dialog: cooler mode, power and target temperature, humidity and
// pressure read-outs.
#include <QDialog>

namespace Ui {
class TempControl;
}

class TempControl : public QDialog {
    Q_OBJECT

public:
    // showPid shows the PID tuning row; the main window passes 0.
    TempControl(QWidget* parent, int showPid);
    ~TempControl() override;

    Ui::TempControl* ui;

public slots:
    void resetUI();
};
