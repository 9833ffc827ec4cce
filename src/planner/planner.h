#pragma once
// The plan-table dialog: the user writes a capture plan here and starts or
// force-stops it. The table, plan files and the plan start fill this class in.
#include <QDialog>

namespace Ui {
class Planner;
}

class Planner : public QDialog {
    Q_OBJECT

public:
    explicit Planner(QWidget* parent = nullptr);
    ~Planner() override;

    Ui::Planner* ui;

public slots:
    void resetUI();
    void camera_connected();
    void cfwSetup_updated();

private slots:
    void on_pBtn_forceStop_planner_clicked();
};
