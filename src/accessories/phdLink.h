#pragma once
// The guiding-link dialog: links the guiding program through the SDK and
// holds the dither settings, enabled while the link is up.
#include <QDialog>

class QTimer;

namespace Ui {
class PHDLink;
}

class PHDLink : public QDialog {
    Q_OBJECT

public:
    explicit PHDLink(QWidget* parent = nullptr);
    ~PHDLink() override;

    // Linked and a dither level other than "No Dither" chosen.
    bool isDitherEnabled() const;
    int ditherLevel() const;
    double settleRange() const;

    bool connected = false;  // the guiding link is up
    Ui::PHDLink* ui;
    QTimer* aTimer = nullptr;

private slots:
    void on_pBtn_connect_clicked();
    void on_pushButton_clicked();
    void aTimer_timeout();

private:
    void showLinkState();
};
