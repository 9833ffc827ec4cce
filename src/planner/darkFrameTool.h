#pragma once
// The dark-library capture dialog (single-frame stream mode).
#include <QDialog>

namespace Ui {
class DarkFrameTool;
}

class DarkFrameTool : public QDialog {
    Q_OBJECT

public:
    explicit DarkFrameTool(QWidget* parent = nullptr);
    ~DarkFrameTool() override;

    Ui::DarkFrameTool* ui;
};
