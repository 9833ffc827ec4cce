#pragma once
// The USB debugging dialog.
#include <QDialog>

namespace Ui {
class TechnicalSupport;
}

class TechnicalSupport : public QDialog {
    Q_OBJECT

public:
    explicit TechnicalSupport(QWidget* parent = nullptr);
    ~TechnicalSupport() override;

    Ui::TechnicalSupport* ui;
};
