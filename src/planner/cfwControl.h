#pragma once
// The filter-wheel control dialog: picks the wheel position and shows the move.
#include <QDialog>

namespace Ui {
class CFWControl;
}

class CFWControl : public QDialog {
    Q_OBJECT

public:
    explicit CFWControl(QWidget* parent = nullptr);
    ~CFWControl() override;

    Ui::CFWControl* ui;

signals:
    // The user picked another wheel position.
    void changeCFWPosition();
    // A wheel move has ended.
    void endCFWProgress();

public slots:
    void filterNames_updated();
    void camera_connected();
};
