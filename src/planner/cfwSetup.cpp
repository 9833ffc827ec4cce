/*
 * Edits the slot count and slot names in a table and exchanges them with the live list in ix. The
 * spin box drives the table: changing its value runs the slot that adds or removes rows, so
 * loadFilterTable() sets the count first and then fills in the names. Detection replaces the live
 * list with default names and reloads the table; OK reads the table back, copies the result to
 * softSetting and emits the signal.
 */
#include "planner/cfwSetup.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidgetItem>

#include <cmath>

#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "ui_cfwSetup.h"

namespace {
constexpr int kFallbackSlots = 9;   // a wheel whose count cannot be read
constexpr int kMaxSetupSlots = 30;  // the largest count the spin box offers
constexpr int kRowHeight = 22;      // header height and smallest section, pixels
constexpr int kPosColumnWidth = 50;
}  // namespace

int wheelSlotCountFromReport(double reported, bool* failed)
{
    // NaN and infinity fail first, and the range is tested before the cast, so int() gets a value
    // it can hold. Truncation comes before the comparison: 30.9 gives 30 and passes, while 1.9
    // gives 1 and falls back to 9, as does 4294967295.
    const bool ok = std::isfinite(reported) && std::trunc(reported) >= 2 && std::trunc(reported) <= kMaxSetupSlots;
    if (failed)
        *failed = !ok;
    return ok ? int(std::trunc(reported)) : kFallbackSlots;
}

CFWSetup::CFWSetup(QWidget* parent) : QDialog(parent), ui(new Ui::CFWSetup)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    QHeaderView* h = ui->tableWidget_cfwSetup->horizontalHeader();
    h->setFixedHeight(kRowHeight);
    h->setMinimumSectionSize(kRowHeight);
    QHeaderView* v = ui->tableWidget_cfwSetup->verticalHeader();
    v->setFixedWidth(25);
    v->setDefaultAlignment(Qt::AlignCenter);
    v->setMinimumSectionSize(kRowHeight);
    ui->tableWidget_cfwSetup->setColumnWidth(0, kPosColumnWidth);
}

CFWSetup::~CFWSetup()
{
    delete ui;
}

void CFWSetup::loadFilterTable()
{
    // When the value differs, valueChanged resizes the table before its rows are counted below; an
    // equal value emits nothing and the rows stay.
    ui->spinBox_filterSlotsNum->setValue(ix.cfwSlotsNum);
    // The spin box caps the count; the table has exactly its rows.
    const int rows = std::min({ix.cfwSlotsNum, ui->tableWidget_cfwSetup->rowCount(), int(ix.filterNames.size())});
    for (int r = 0; r < rows; ++r) {
        if (QTableWidgetItem* item = ui->tableWidget_cfwSetup->item(r, 1))
            item->setText(ix.filterNames.at(r));
    }
}

void CFWSetup::on_spinBox_filterSlotsNum_valueChanged(int n)
{
    QTableWidget* t = ui->tableWidget_cfwSetup;
    const int rows = t->rowCount();
    if (n < rows) {
        // Rows go from the end, so the names of the remaining slots survive; growing from 5 to 7
        // likewise adds just Pos 6 and Pos 7.
        while (t->rowCount() > n)
            t->removeRow(t->rowCount() - 1);
        return;
    }
    for (int r = rows; r < n; ++r) {
        t->insertRow(r);
        auto* pos = new QTableWidgetItem(QString::number(r + 1));
        pos->setFlags(Qt::NoItemFlags);
        pos->setTextAlignment(Qt::AlignCenter);
        t->setItem(r, 0, pos);
        auto* name = new QTableWidgetItem(QStringLiteral("Pos %1").arg(r + 1));
        name->setTextAlignment(Qt::AlignCenter);
        t->setItem(r, 1, name);
    }
}

void CFWSetup::on_tableWidget_cfwSetup_currentItemChanged(QTableWidgetItem* current, QTableWidgetItem*)
{
    if (current)
        currentItemText = current->text();
}

// Restoring the text raises itemChanged again; the nested call finds a non-empty name and does
// nothing.
void CFWSetup::on_tableWidget_cfwSetup_itemChanged(QTableWidgetItem* item)
{
    // A name can be changed, never left empty.
    if (item && item->column() == 1 && item->text().isEmpty())
        item->setText(currentItemText);
}

void CFWSetup::on_pushButton_cancle_clicked()
{
    close();
}

void CFWSetup::on_pushButton_ok_clicked()
{
    const int n = ui->spinBox_filterSlotsNum->value();
    ix.cfwSlotsNum = n;
    softSetting.SlotsNum = n;
    ix.filterNames.clear();
    for (int r = 0; r < n; ++r) {
        const QTableWidgetItem* item = ui->tableWidget_cfwSetup->item(r, 1);
        // A row without a name item still gets an entry, so the list ends with exactly n names.
        ix.filterNames.append(item ? item->text() : QStringLiteral("Pos %1").arg(r + 1));
    }
    softSetting.FilterNames = ix.filterNames;
    // CFWControl::filterNames_updated() reads the count and names from ix, so both are replaced
    // before the signal goes out.
    emit updateFilterNames();
    close();
}

void CFWSetup::on_btnDetectCFW_clicked()
{
    if (!sdkHas(SdkEntry::IsKAVRINCFWPlugged))
        return;
    if (sdk::IsKAVRINCFWPlugged(camHandle) != 0) {
        QMessageBox::information(this, tr("Info"),
                                 tr("CFW is disconnected or is being initialized!\n(Note:Part of the camera model has "
                                    "no detect CFW function.)"));
        return;
    }
    if (sdk::IsKAVRINCFWPlugged(camHandle) != 0) {
        ix.cfwSlotsNum = kFallbackSlots;
    } else {
        bool failed = false;
        ix.cfwSlotsNum = wheelSlotCountFromReport(sdk::GetKAVRINParam(camHandle, CONTROL_CFWSLOTSNUM), &failed);
        if (failed)
            writeLog("TARVOWARNING | %s | %s | GetKAVRINParam() CONTROL_CFWSLOTSNUM Failed!", "cfwSetup",
                     "on_btnDetectCFW_clicked");
    }
    ix.filterNames.clear();
    for (int k = 1; k <= ix.cfwSlotsNum; ++k)
        ix.filterNames.append(QStringLiteral("Pos %1").arg(k));
    loadFilterTable();
}
