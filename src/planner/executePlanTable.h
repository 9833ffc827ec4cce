#pragma once
// The plan executor: runs one plan row by row on its own thread. The planner
// makes a fresh one for each run; its body comes with the plan executor.
#include <QThread>

class ExecutePlanTable : public QThread {
    Q_OBJECT

public:
    explicit ExecutePlanTable(QObject* parent = nullptr);

protected:
    void run() override;
};
