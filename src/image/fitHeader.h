#pragma once
// The FITS header editor: the table of header rows every FITS file carries,
// with values that follow the camera and each new frame, and the controls to
// change a value or add and delete rows. The rows themselves live in a
// FitHeaderRows, which the table shows and the FITS writers read.

#include <QDialog>
#include <QItemSelection>
#include <QStringList>

#include "image/fitHeaderRows.h"

class QAbstractButton;

namespace Ui {
class FitHeader;
}

class FitHeader : public QDialog {
    Q_OBJECT

public:
    explicit FitHeader(QWidget* parent = nullptr);
    ~FitHeader() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Builds the table and the key list from the four lists below.
    void rebuildTable();
    // Fills the four lists from FITHEADER.csv (the default rows when the file
    // does not exist), then rebuilds the table.
    void loadCsv(const QString& path);
    // Writes the table to the file when its rows differ from what the load
    // read there; a file that cannot be written keeps its old contents.
    void saveCsv(const QString& path) const;

    // A copy of the rows as the table shows them (GUI thread only; see
    // fitHeaderRowsOf for other threads).
    FitHeaderRows rows() const { return rows_; }

    // Rows read from the file (or the defaults) until the table is built from them.
    QStringList keyList;
    QStringList valueList;
    QStringList typeList;
    QStringList descriptionList;

public slots:
    void selectedRowChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void on_pBtn_set_fitHeader_clicked();
    void on_pBtn_delete_fitHeader_clicked();
    void on_keyName_fitHeader_currentIndexChanged(int index);
    void resetUI();
    void camera_connected();
    void fitHeaderInfo_changed();

private:
    void setUpCornerButton();
    void paintCornerButton();
    void keyListLeft();
    void enterAddMode();
    void enterSetMode();
    void showRowValues(const QVector<int>& rows);
    void appendTableRow(const FitHeaderRow& row);
    QString checkedType() const;
    void setTypeButtonsEnabled(bool enabled);

    Ui::FitHeader* ui;
    // The list file as the last load found it: the close rewrites it only when
    // the rows differ, and keeps a damaged file as FITHEADER.csv.bak first.
    QString loadedPath_;
    FitHeaderRows loadedRows_;
    bool loadedFromFile_ = false;
    bool loadDamaged_ = false;
    QAbstractButton* cornerButton_ = nullptr;
    FitHeaderRows rows_;
};
