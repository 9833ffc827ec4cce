#pragma once
// The GPS dialog: GPS settings of the camera and the GPS data of the last frame.
#include <QDialog>

namespace Ui {
class gpsTool;
}

class gpsTool : public QDialog {
    Q_OBJECT

public:
    explicit gpsTool(QWidget* parent = nullptr);
    ~gpsTool() override;

    Ui::gpsTool* ui;

public slots:
    // Shows the GPS head at the start of ix.frameHeader.
    void updateGPSInfo();
};
