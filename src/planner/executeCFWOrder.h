#pragma once
// Sends one filter-wheel order on its own thread, so that the GUI keeps
// polling the wheel's status while the SDK call is under way.
#include <QThread>

class ExecuteCFWOrder : public QThread {
    Q_OBJECT

public:
    explicit ExecuteCFWOrder(QObject* parent = nullptr);

protected:
    void run() override;
};
