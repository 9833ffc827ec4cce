/*
 * Shows and edits the FITS header rows in a dialog. The row list rows_, the table rows and the
 * entries of the key list share one index, so each add or delete has to change all three. A load
 * goes from the file through the four public string lists into rebuildTable; a save compares rows_
 * with the snapshot that load took. Selecting a table row moves the key list, and its index change
 * refills the editing controls from rows_. Whether the Set button changes the chosen row (1) or
 * appends a new one (another value) is kept in the shared ix.fitHeaderEditMode.
 */
#include "image/fitHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPaintEvent>
#include <QSaveFile>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include "app/ixState.h"
#include "app/logging.h"
#include "ui_fitHeader.h"

namespace {
constexpr int kRowHeight = 22;
}

FitHeader::FitHeader(QWidget* parent) : QDialog(parent), ui(new Ui::FitHeader)
{
    // Has to come first: it creates the widgets used below and gives the dialog the size that
    // setFixedSize then freezes. It also connects the on_..._... slots by their names.
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->keyName_fitHeader->setView(new QListView(ui->keyName_fitHeader));

    QTableWidget* table = ui->tableWidget_fitHeader;
    table->horizontalHeader()->setVisible(true);
    table->verticalHeader()->setVisible(true);
    table->horizontalHeader()->setFixedHeight(kRowHeight);
    table->setColumnWidth(0, 80);
    table->setColumnWidth(1, 80);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    // Qt offers no accessor for the button in the table's top left corner, so it is looked up as a
    // child. The lookup may give null, which is why the later uses check the pointer.
    cornerButton_ = table->findChild<QAbstractButton*>();
    if (cornerButton_) {
        // The button's own painting shows no text, so eventFilter takes over its paint events to
        // draw the caption.
        cornerButton_->installEventFilter(this);
        setUpCornerButton();
    }
    ui->keyName_fitHeader->installEventFilter(this);
    // Return counts as leaving the key list: on a protected row nothing else in
    // the dialog takes the focus, so a new keyword could not be added from there.
    // Set and Delete are no default buttons (see the form), so Return never
    // changes or deletes a row by itself.
    if (QLineEdit* edit = ui->keyName_fitHeader->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &FitHeader::keyListLeft);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FitHeader::selectedRowChanged);
}

FitHeader::~FitHeader()
{
    delete ui;
}

// Gives the corner its caption and makes the row header at least wide enough to show it. Also run
// by resetUI, since another language can need another width.
void FitHeader::setUpCornerButton()
{
    if (!cornerButton_)
        return;
    cornerButton_->setText(tr("Keyword"));
    cornerButton_->setStyleSheet(QStringLiteral("color:white;font:12px Tahoma;"));
    QStyleOptionHeader opt;
    opt.text = cornerButton_->text();
    const QSize s = cornerButton_->style()
                        ->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), cornerButton_)
                        .expandedTo(QApplication::globalStrut());
    if (s.isValid())
        ui->tableWidget_fitHeader->verticalHeader()->setMinimumWidth(s.width());
}

void FitHeader::paintCornerButton()
{
    // Draws the button as a single header section, so that it looks like the headers beside it.
    // The state is built up from nothing, and only enabled, active and pressed are carried over
    // from the button.
    QStyleOptionHeader opt;
    opt.initFrom(cornerButton_);
    QStyle::State state = QStyle::State_None;
    if (cornerButton_->isEnabled())
        state |= QStyle::State_Enabled;
    if (cornerButton_->isActiveWindow())
        state |= QStyle::State_Active;
    if (cornerButton_->isDown())
        state |= QStyle::State_Sunken;
    opt.state = state;
    opt.rect = cornerButton_->rect();
    opt.text = cornerButton_->text();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    QStylePainter painter(cornerButton_);
    painter.drawControl(QStyle::CE_Header, opt);
}

bool FitHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (cornerButton_ && watched == cornerButton_ && event->type() == QEvent::Paint) {
        paintCornerButton();
        // Returning true ends the handling here; otherwise the button would paint itself over the
        // caption.
        return true;
    }
    // The event is only observed: it still goes on to the base class and the key list, which need
    // it for their own focus handling.
    if (watched == ui->keyName_fitHeader && event->type() == QEvent::FocusOut)
        keyListLeft();
    return QDialog::eventFilter(watched, event);
}

void FitHeader::appendTableRow(const FitHeaderRow& row)
{
    QTableWidget* table = ui->tableWidget_fitHeader;
    // Read before the insertion, the row count is the index of the new last row. The caller must
    // have appended the same row to rows_, or the two indexes drift apart.
    const int i = table->rowCount();
    table->insertRow(i);
    table->setRowHeight(i, kRowHeight);
    // The keyword is the row's header, not a cell, so columns 0 to 2 hold value, type and
    // description. The table takes ownership of the items.
    table->setVerticalHeaderItem(i, new QTableWidgetItem(row.keyword));
    table->setItem(i, 0, new QTableWidgetItem(row.value));
    table->setItem(i, 1, new QTableWidgetItem(row.type));
    table->setItem(i, 2, new QTableWidgetItem(row.description));
}

void FitHeader::rebuildTable()
{
    QTableWidget* table = ui->tableWidget_fitHeader;
    table->setRowCount(0);
    rows_.clear();
    for (int i = 0; i < keyList.size(); ++i) {
        // keyList sets the number of rows; value(i) gives an empty text where one of the other
        // lists is shorter.
        const FitHeaderRow row {keyList.at(i), valueList.value(i), typeList.value(i), descriptionList.value(i)};
        rows_.append(row);
        appendTableRow(row);
    }
    // Entry i of the key list names row i; fill it afresh so a second build
    // does not leave the old entries in front.
    QComboBox* keys = ui->keyName_fitHeader;
    {
        QSignalBlocker block(keys);
        keys->clear();
    }
    // Runs with signals on and after rows_ is complete: the first entry becomes current, and the
    // slot then fills the controls from rows_.
    keys->addItems(keyList);
    if (rows_.isEmpty())
        enterAddMode();
}

void FitHeader::loadCsv(const QString& path)
{
    FitHeaderRows rows;
    int damaged = 0;
    // Both flags describe this load only, so a missing file leaves them false. They decide in
    // saveCsv whether the file may be left alone and whether it needs a backup.
    loadedFromFile_ = false;
    loadDamaged_ = false;
    if (!QFile::exists(path)) {
        rows = FitHeaderRows::defaults();
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            rows = FitHeaderRows::fromCsv(file.readAll(), &damaged);
            loadedFromFile_ = true;
        } else {
            // A file that exists but cannot be opened counts as damaged with no rows. The standard
            // rows then fill the table, and saveCsv will not replace the file without a backup.
            damaged = 1;
        }
        loadDamaged_ = damaged > 0;
    }
    loadedPath_ = path;
    // Copied before the standard rows are put back, so rows added by that step count as a
    // difference and saveCsv writes them out.
    loadedRows_ = rows;
    // Every file carries the standard rows; a damaged or emptied list gets
    // them back rather than writing files without them.
    const int restored = rows.restoreMissingDefaults();
    // A file that lacked standard rows is kept too when the close rewrites it.
    loadDamaged_ = loadDamaged_ || (loadedFromFile_ && restored > 0);
    if (damaged > 0 || (loadedFromFile_ && restored > 0))
        writeLog("TARVOWARNING | %s | %s | %s: %d damaged lines, %d standard rows put back", __FILE__, __func__,
                 qUtf8Printable(path), damaged, restored);
    keyList.clear();
    valueList.clear();
    typeList.clear();
    descriptionList.clear();
    for (const FitHeaderRow& r : rows.rows()) {
        keyList << r.keyword;
        valueList << r.value;
        typeList << r.type;
        descriptionList << r.description;
    }
    rebuildTable();
}

void FitHeader::saveCsv(const QString& path) const
{
    const bool exists = QFile::exists(path);
    // An unchanged list leaves the file as it is, byte for byte: a damaged
    // line the load skipped stays the user's to mend.
    if (exists && loadedFromFile_ && path == loadedPath_ && rows_.sameInFile(loadedRows_))
        return;
    // A damaged file is copied to .bak before it is replaced. If it cannot be read or the copy
    // cannot be completed, the method returns before touching the original. A save to another path
    // needs no copy.
    if (exists && loadDamaged_ && path == loadedPath_) {
        QFile old(path);
        QSaveFile backup(path + QStringLiteral(".bak"));
        if (!old.open(QIODevice::ReadOnly) || !backup.open(QIODevice::WriteOnly)) {
            writeLog("TARVOWARNING | %s | %s | %s could not be kept as .bak; left unchanged", __FILE__, __func__,
                     qUtf8Printable(path));
            return;
        }
        backup.write(old.readAll());
        // QSaveFile puts the copy in place only on commit, and commit also fails after an earlier
        // write error, so an older .bak survives a failed attempt.
        if (!backup.commit()) {
            writeLog("TARVOWARNING | %s | %s | %s could not be kept as .bak; left unchanged", __FILE__, __func__,
                     qUtf8Printable(path));
            return;
        }
    }
    // The titles come from the table as currently translated. This does no harm to a later load,
    // because fromCsv skips the first line whatever it says.
    QStringList titles;
    const QTableWidget* table = ui->tableWidget_fitHeader;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* item = table->horizontalHeaderItem(c);
        titles << (item ? item->text() : QString());
    }
    // Written aside and renamed over the old file, so a failed write keeps it whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(rows_.toCsv(titles));
    file.commit();
}

void FitHeader::setTypeButtonsEnabled(bool enabled)
{
    ui->rBtn_integer_fitHeader->setEnabled(enabled);
    ui->rBtn_double_fitHeader->setEnabled(enabled);
    ui->rBtn_string_fitHeader->setEnabled(enabled);
    ui->rBtn_logical_fitHeader->setEnabled(enabled);
}

// String is the fallback when none of the other three buttons is checked, matching how an empty or
// unknown type is shown.
QString FitHeader::checkedType() const
{
    if (ui->rBtn_integer_fitHeader->isChecked())
        return QStringLiteral("TINT");
    if (ui->rBtn_double_fitHeader->isChecked())
        return QStringLiteral("TDOUBLE");
    if (ui->rBtn_logical_fitHeader->isChecked())
        return QStringLiteral("TLOGICAL");
    return QStringLiteral("TSTRING");
}

void FitHeader::selectedRowChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected);
    // Clearing the selection also ends up here, with nothing newly selected; the key list then
    // stays where it was.
    if (selected.isEmpty())
        return;
    // The key list emits its change signal only when the index really changes, so choosing the row
    // that is already current does not refill the controls.
    ui->keyName_fitHeader->setCurrentIndex(selected.first().top());
}

void FitHeader::on_keyName_fitHeader_currentIndexChanged(int index)
{
    // An emptied key list reports -1. The upper bound covers moments in which the key list and
    // rows_ differ in length during a change.
    if (index < 0 || index >= rows_.size())
        return;
    const FitHeaderRow& row = rows_.at(index);
    ui->value_fitHeader->setPlainText(row.value);
    if (row.type == QLatin1String("TINT"))
        ui->rBtn_integer_fitHeader->setChecked(true);
    else if (row.type == QLatin1String("TDOUBLE"))
        ui->rBtn_double_fitHeader->setChecked(true);
    else if (row.type == QLatin1String("TLOGICAL"))
        ui->rBtn_logical_fitHeader->setChecked(true);
    else
        ui->rBtn_string_fitHeader->setChecked(true);
    // The type can be chosen only while a row is being added; for an existing row the buttons just
    // display it.
    setTypeButtonsEnabled(false);
    const bool editable = !FitHeaderRows::isProtectedKeyword(row.keyword);
    ui->value_fitHeader->setEnabled(editable);
    ui->pBtn_set_fitHeader->setEnabled(editable);
    ui->pBtn_delete_fitHeader->setEnabled(editable);
}

void FitHeader::keyListLeft()
{
    // Reached by Return and by loss of focus. Text that names a row needs no change of mode, other
    // text is taken as a new keyword. Letter case counts: "Gain" does not match a row GAIN.
    if (rows_.indexOf(ui->keyName_fitHeader->currentText()) >= 0)
        return;
    if (rows_.isEmpty() && ix.fitHeaderEditMode == 0)
        return;  // already adding
    enterAddMode();
}

// Prepares the controls for a new row: an empty value, free choice of type with string preset, and
// no Delete, since the typed keyword names no row yet. Also entered when the list has become
// empty.
void FitHeader::enterAddMode()
{
    ui->value_fitHeader->clear();
    // The value box may still be locked from a protected row chosen before.
    ui->value_fitHeader->setEnabled(true);
    setTypeButtonsEnabled(true);
    ui->rBtn_string_fitHeader->setChecked(true);
    ui->pBtn_delete_fitHeader->setEnabled(false);
    ui->pBtn_set_fitHeader->setEnabled(true);
    ui->pBtn_set_fitHeader->setText(tr("Add"));
    ix.fitHeaderEditMode = 0;
}

// Enables Set and Delete without looking at the chosen row, so the caller must run the index slot
// afterwards to lock them for a protected keyword.
void FitHeader::enterSetMode()
{
    setTypeButtonsEnabled(false);
    ui->pBtn_delete_fitHeader->setEnabled(true);
    ui->pBtn_set_fitHeader->setEnabled(true);
    ui->pBtn_set_fitHeader->setText(tr("Set"));
    ix.fitHeaderEditMode = 1;
}

void FitHeader::on_pBtn_set_fitHeader_clicked()
{
    const QString type = checkedType();
    QComboBox* keys = ui->keyName_fitHeader;
    if (ix.fitHeaderEditMode == 1) {
        const int i = keys->currentIndex();
        // Checked here as well as through the disabled button, so a protected row stays unchanged
        // however the slot is called.
        if (i < 0 || i >= rows_.size() || FitHeaderRows::isProtectedKeyword(rows_.at(i).keyword))
            return;
        // rows_ has to change first, because showRowValues copies the cell text from it.
        rows_[i].value = ui->value_fitHeader->toPlainText();
        showRowValues({i});
    } else {
        const QString keyword = keys->currentText();
        if (FitHeaderRows::isStructuralKeyword(keyword)) {
            // cfitsio writes these from the image itself; a row could only contradict it.
            auto* box =
                new QMessageBox(QMessageBox::Warning, windowTitle(),
                                tr("The keyword %1 describes the image itself and cannot be added.").arg(keyword),
                                QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once and the box deletes itself when closed. The early return
            // keeps Add mode and the typed text, so the keyword can be corrected.
            box->open();
            return;
        }
        // Value and type are captured before the key list and the selection change, since either
        // can run the index slot, which overwrites the value box and the type buttons.
        const FitHeaderRow row {keyword, ui->value_fitHeader->toPlainText(), type, QString()};
        // rows_ grows before the table and the key list, because their signals lead to the index
        // slot, which reads rows_ at the new index.
        rows_.append(row);
        appendTableRow(row);
        keys->addItem(keyword);
        ui->tableWidget_fitHeader->selectRow(rows_.size() - 1);
        // A table that was empty selects nothing new through the key list:
        // choose the row directly.
        if (keys->currentIndex() != rows_.size() - 1)
            keys->setCurrentIndex(rows_.size() - 1);
    }
    enterSetMode();
    // The chosen row decides again what may be edited.
    on_keyName_fitHeader_currentIndexChanged(keys->currentIndex());
}

void FitHeader::on_pBtn_delete_fitHeader_clicked()
{
    QComboBox* keys = ui->keyName_fitHeader;
    const int i = keys->currentIndex();
    if (i < 0 || i >= rows_.size() || FitHeaderRows::isProtectedKeyword(rows_.at(i).keyword))
        return;
    // rows_ shrinks first: removing the table row or the key entry may move the current index, and
    // the slot it triggers must not find the deleted row.
    rows_.removeAt(i);
    ui->tableWidget_fitHeader->removeRow(i);
    keys->removeItem(i);
    if (rows_.isEmpty())
        enterAddMode();
}

// Copies the values of the given rows from rows_ into column 0, creating a cell where there is
// none. Indexes outside the table are skipped; the others must be valid in rows_ too.
void FitHeader::showRowValues(const QVector<int>& rows)
{
    QTableWidget* table = ui->tableWidget_fitHeader;
    for (int i : rows) {
        if (i < 0 || i >= table->rowCount())
            continue;
        QTableWidgetItem* item = table->item(i, 0);
        if (item)
            item->setText(rows_.at(i).value);
        else
            table->setItem(i, 0, new QTableWidgetItem(rows_.at(i).value));
    }
}

void FitHeader::resetUI()
{
    // This sets the texts of the form again, so what the code itself has set, the Add label and
    // the corner caption, has to be applied once more.
    ui->retranslateUi(this);
    if (ix.fitHeaderEditMode == 0)
        ui->pBtn_set_fitHeader->setText(tr("Add"));
    setUpCornerButton();
}

void FitHeader::camera_connected()
{
    // applyCameraInfo changes values only and never the number of rows, so the indexes it returns
    // fit the table as it stands. A keyword whose row was deleted yields no index.
    showRowValues(rows_.applyCameraInfo(ix));
}

void FitHeader::fitHeaderInfo_changed()
{
    showRowValues(rows_.applyFrameInfo(ix));
}
