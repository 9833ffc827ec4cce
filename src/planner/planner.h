#pragma once
// The planner dialog: the plan table the user writes a capture plan in, its
// editing aids, plan files, and the Start that runs the plan on the executor
// thread (the GUI thread serves events until the plan has ended).
#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

#include "planner/planScript.h"

namespace Ui {
class Planner;
}
class BinDelegate;
class CFWDelegate;
class ExpTimeDelegate;
class GainDelegate;
class RepeatDelegate;
class SubDarkDelegate;
class QTableWidgetItem;

class Planner : public QDialog {
    Q_OBJECT

public:
    explicit Planner(QWidget* parent = nullptr);
    ~Planner() override;

    Ui::Planner* ui;
    // Which colour the next click on the colour bar paints (1..4).
    int colorBarStep = 1;
    // Row 0 is the fixed bias row of a camera that needs its bias first.
    bool biasRowFixed = false;

    BinDelegate* binDelegate = nullptr;
    ExpTimeDelegate* expTimeDelegate = nullptr;
    RepeatDelegate* repeatDelegate = nullptr;
    CFWDelegate* cfwDelegate = nullptr;
    ExpTimeDelegate* delayDelegate = nullptr;
    GainDelegate* gainDelegate = nullptr;
    SubDarkDelegate* avgDelegate = nullptr;
    SubDarkDelegate* subBlackDelegate = nullptr;
    SubDarkDelegate* subBiasDelegate = nullptr;

    QString statusText() const;
    void setStatusText(const QString& text);

    // Plan files.
    void saveTable(const QString& path);
    void loadTable(const QString& path);

    // Whether a file can be created next to the target path.
    bool testFolderWritable(const QString& target);
    // Folder and file-name stem of the plan's frame files.
    QString targetPath() const;
    // The table rows as the plan script and plan files see them.
    QList<PlanRow> tableRows() const;
    // True from a Start until its plan has ended.
    bool planStartRunning() const { return startRunning_; }

    // Row colours of the plan run.
    static QColor runningColor() { return QColor(100, 100, 0); }
    static QColor endedColor() { return QColor(80, 50, 0); }

public slots:
    void on_pBtn_start_planner_clicked();
    void on_pBtn_forceStop_planner_clicked();
    void on_pBtn_loadTable_clicked();
    void on_pBtn_saveTable_clicked();
    void on_tableWidget_planner_cellClicked(int row, int column);
    void on_cBox_colorWheel_planner_clicked();
    void on_pBtn_addRow_clicked();
    void on_pBtn_folder_planner_clicked();
    void changeFileName(QString str);
    void on_pBtn_ngc_clicked();
    void on_pBtn_m_clicked();
    void on_pBtn_ic_clicked();
    void on_pBtn_clear_clicked();
    void on_pBtn_1_planner_clicked();
    void on_pBtn_2_planner_clicked();
    void on_pBtn_3_planner_clicked();
    void on_pBtn_4_planner_clicked();
    void on_pBtn_5_planner_clicked();
    void on_pBtn_6_planner_clicked();
    void on_pBtn_7_planner_clicked();
    void on_pBtn_8_planner_clicked();
    void on_pBtn_9_planner_clicked();
    void on_pBtn_0_planner_clicked();
    void on_pBtn_lParentheses_planner_clicked();
    void on_pBtn_rParentheses_planner_clicked();
    void on_cBox_highReadSpeed_planner_clicked();
    void on_cBox_darkFrame_planner_clicked();
    void colorBar1_planner_clicked();
    void resetUI();
    void errorInfo_showed(QString title, QString errorInfo);
    void camera_connected();
    void baisImages_finished();
    void setRowColor(int row, QColor color);
    void cfwSetup_updated();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void appendToFileName(const QString& text);
    // Puts the values into columns 1 to 9 of a row with default item flags.
    void fillRowValues(int row, const QList<int>& values);
    bool startRunning_ = false;
};

// Items of the Use column: selectable, drag-enabled and enabled only; the
// check state holds the mark.
QTableWidgetItem* makeUseItem(bool checked);
