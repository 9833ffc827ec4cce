#pragma once
// The guiding-link dialog: connects to the guiding program through the SDK.
#include <QDialog>

namespace Ui {
class PHDLink;
}

class PHDLink : public QDialog {
    Q_OBJECT

public:
    explicit PHDLink(QWidget* parent = nullptr);
    ~PHDLink() override;

    Ui::PHDLink* ui;
};
