/*
 * Lets the user edit a table of capture tasks, keep it in plan files and run it. tableRows takes a
 * snapshot of the table, which goes either to a plan file or, at the start, to the script file
 * that the executor thread reads. While a plan runs, the start handler stays in a local event loop
 * and the executor calls back into the dialog through blocking connections. camera_connected sets
 * the delegate ranges and biasRowFixed, which the click, load and start handlers obey by leaving
 * row 0 to the program.
 */
#include "planner/planner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/appPaths.h"
#include "app/ixState.h"
#include "app/logging.h"
#include "image/fitsFile.h"
#include "planner/binDelegate.h"
#include "planner/cfwControl.h"
#include "planner/cfwDelegate.h"
#include "planner/executePlanTable.h"
#include "planner/expTimeDelegate.h"
#include "planner/gainDelegate.h"
#include "planner/planFile.h"
#include "planner/planFrames.h"
#include "planner/repeatDelegate.h"
#include "planner/subDarkDelegate.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_planner.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRowHeight = 22;            // rows the planner builds, pixels
constexpr int kCaptureModeSettleMs = 25;  // events served after switching to capture mode
// Colour bar click area, dialog pixels.
constexpr int kBarLeft = 526, kBarRight = 534, kBarTop = 11, kBarBottom = 268;

// Values of columns 1 to 9 in order: binning 1, 1 s exposure, one frame, wheel left alone, no
// delay, gain 0 and the three options off.
const QList<int> kDefaultRow = {1, 1, 1, 0, 0, 0, 0, 0, 0};
// The same columns for the fixed bias task: 20 frames of 0 s exposure with averaging on.
const QList<int> kBiasRow = {1, 0, 20, 0, 0, 0, 1, 0, 0};

// A double from a camera range as an int, truncated toward zero and held to
// the int range.
int truncatedInt(double v)
{
    // NaN and the infinities give 0, not the nearest int limit.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    // Converting a double outside the int range is undefined, so the value is held first: 1e12
    // becomes 2147483647, while 100.9 was already cut to 100.
    v = std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return int(v);
}

}  // namespace

QTableWidgetItem* makeUseItem(bool checked)
{
    auto* item = new QTableWidgetItem();
    // Qt::ItemIsUserCheckable is left out on purpose of the click handler:
    // on_tableWidget_planner_cellClicked flips the mark itself, and a box that Qt also toggled
    // would be flipped twice. Without the editable flag no editor opens in this column either.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

Planner::Planner(QWidget* parent) : QDialog(parent), ui(new Ui::Planner)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // With any other parent the cast gives null and the main window is not set here; the start
    // handler then makes the dialog own the executor.
    if (auto* window = qobject_cast<TARVO*>(parent))
        mainWindow = window;

    QTableWidget* t = ui->tableWidget_planner;
    binDelegate = new BinDelegate(this);
    expTimeDelegate = new ExpTimeDelegate(this);
    repeatDelegate = new RepeatDelegate(this);
    cfwDelegate = new CFWDelegate(this);
    delayDelegate = new ExpTimeDelegate(this);
    gainDelegate = new GainDelegate(this);
    avgDelegate = new SubDarkDelegate(this);
    subBlackDelegate = new SubDarkDelegate(this);
    subBiasDelegate = new SubDarkDelegate(this);
    // A view does not take ownership of its delegates; these live as children of the dialog.
    // Column 0 has none, because clicks alone change it.
    t->setItemDelegateForColumn(1, binDelegate);
    t->setItemDelegateForColumn(2, expTimeDelegate);
    t->setItemDelegateForColumn(3, repeatDelegate);
    t->setItemDelegateForColumn(4, cfwDelegate);
    t->setItemDelegateForColumn(5, delayDelegate);
    t->setItemDelegateForColumn(6, gainDelegate);
    t->setItemDelegateForColumn(7, avgDelegate);
    t->setItemDelegateForColumn(8, subBlackDelegate);
    t->setItemDelegateForColumn(9, subBiasDelegate);

    // Must come before the fixed widths below, which override it. Columns 2 and 8 are not in that
    // list and keep the width found here.
    t->resizeColumnsToContents();
    t->resizeRowsToContents();
    t->horizontalHeader()->setVisible(true);
    t->verticalHeader()->setVisible(true);
    t->horizontalHeader()->setFixedHeight(22);
    t->verticalHeader()->setFixedWidth(25);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    const int widths[][2] = {{0, 22}, {1, 35}, {3, 44}, {4, 35}, {5, 54}, {6, 44}, {7, 35}};
    for (const auto& w : widths)
        t->setColumnWidth(w[0], w[1]);
    t->horizontalHeader()->setStretchLastSection(true);

    ui->colorBar1_planner->hide();
    colorBarStep = 1;
    biasRowFixed = false;
    // The start handler tests this pointer, waits on it and deletes it, so it has to be null until
    // that handler stores an executor.
    if (mainWindow)
        mainWindow->planExecutor = nullptr;
}

Planner::~Planner()
{
    delete ui;
}

QString Planner::statusText() const
{
    return ui->status1_planner->text();
}

void Planner::setStatusText(const QString& text)
{
    ui->status1_planner->setText(text);
}

// --- table editing --------------------------------------------------------------

void Planner::fillRowValues(int row, const QList<int>& values)
{
    QTableWidget* t = ui->tableWidget_planner;
    // values[0] belongs to column 1. A shorter list leaves the remaining columns as they are.
    for (int c = 1; c < kColumns && c - 1 < values.size(); ++c) {
        auto* item = new QTableWidgetItem();
        item->setData(Qt::DisplayRole, values[c - 1]);
        // The table owns its items and deletes the one replaced here, so any colour or flags set
        // on the old item go with it.
        t->setItem(row, c, item);
    }
}

void Planner::setRowColor(int row, QColor color)
{
    QTableWidget* t = ui->tableWidget_planner;
    // The executor also reaches this through a signal, so the row number is checked against the
    // table as it is now. Cells without an item cannot take a colour and are passed over.
    if (row < 0 || row >= t->rowCount())
        return;
    for (int c = 0; c < t->columnCount(); ++c)
        if (QTableWidgetItem* item = t->item(row, c))
            item->setBackground(color);
}

void Planner::on_tableWidget_planner_cellClicked(int row, int column)
{
    if (column != 0)
        return;
    // The bias task's mark belongs to the program and must not be switched off by a click.
    if (biasRowFixed && row == 0)
        return;
    QTableWidgetItem* use = ui->tableWidget_planner->item(row, 0);
    if (!use)
        return;
    QColor color;
    // The row colour follows the mark: near black for a task left out, brown for one in use.
    if (use->checkState() != Qt::Unchecked) {
        use->setCheckState(Qt::Unchecked);
        color = QColor(17, 17, 17);
    } else {
        use->setCheckState(Qt::Checked);
        color = QColor(80, 50, 0);
    }
    color.setAlpha(255);
    setRowColor(row, color);
}

void Planner::on_pBtn_addRow_clicked()
{
    QTableWidget* t = ui->tableWidget_planner;
    const int row = t->rowCount();
    // insertRow makes no items, so the mark and the nine values have to be added here.
    t->insertRow(row);
    t->setRowHeight(row, kRowHeight);
    t->setItem(row, 0, makeUseItem(false));
    fillRowValues(row, kDefaultRow);
}

void Planner::on_pBtn_folder_planner_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), QString(), QFileDialog::ShowDirsOnly);
    // The button's caption is where the folder is kept; targetPath reads it back. A cancelled
    // dialog gives an empty string and leaves it alone.
    if (!dir.isEmpty())
        ui->pBtn_folder_planner->setText(dir);
}

void Planner::changeFileName(QString str)
{
    ui->textEdit_fileName->setText(str);
}

void Planner::appendToFileName(const QString& text)
{
    // Used by the digit and parenthesis buttons, whereas the NGC, M and IC buttons replace the
    // whole name. Pressing M, 3, 1 therefore gives M31, and pressing IC after that starts again
    // with IC.
    ui->textEdit_fileName->setText(ui->textEdit_fileName->toPlainText() + text);
}

void Planner::on_pBtn_ngc_clicked()
{
    ui->textEdit_fileName->setText(QStringLiteral("NGC"));
}
void Planner::on_pBtn_m_clicked()
{
    ui->textEdit_fileName->setText(QStringLiteral("M"));
}
void Planner::on_pBtn_ic_clicked()
{
    ui->textEdit_fileName->setText(QStringLiteral("IC"));
}
void Planner::on_pBtn_clear_clicked()
{
    ui->textEdit_fileName->setText(QString());
}
void Planner::on_pBtn_1_planner_clicked()
{
    appendToFileName(QStringLiteral("1"));
}
void Planner::on_pBtn_2_planner_clicked()
{
    appendToFileName(QStringLiteral("2"));
}
void Planner::on_pBtn_3_planner_clicked()
{
    appendToFileName(QStringLiteral("3"));
}
void Planner::on_pBtn_4_planner_clicked()
{
    appendToFileName(QStringLiteral("4"));
}
void Planner::on_pBtn_5_planner_clicked()
{
    appendToFileName(QStringLiteral("5"));
}
void Planner::on_pBtn_6_planner_clicked()
{
    appendToFileName(QStringLiteral("6"));
}
void Planner::on_pBtn_7_planner_clicked()
{
    appendToFileName(QStringLiteral("7"));
}
void Planner::on_pBtn_8_planner_clicked()
{
    appendToFileName(QStringLiteral("8"));
}
void Planner::on_pBtn_9_planner_clicked()
{
    appendToFileName(QStringLiteral("9"));
}
void Planner::on_pBtn_0_planner_clicked()
{
    appendToFileName(QStringLiteral("0"));
}
void Planner::on_pBtn_lParentheses_planner_clicked()
{
    appendToFileName(QStringLiteral("("));
}
void Planner::on_pBtn_rParentheses_planner_clicked()
{
    appendToFileName(QStringLiteral(")"));
}

// --- options and colour bar -----------------------------------------------------

void Planner::on_cBox_colorWheel_planner_clicked()
{
    // This box also decides the number of loops: the start handler takes the spin box value only
    // while it is checked and runs one loop otherwise.
    const bool on = ui->cBox_colorWheel_planner->checkState() == Qt::Checked;
    ui->spinBox_colorWheel_planner->setEnabled(on);
    ui->colorBar1_planner->setVisible(on);
}

void Planner::on_cBox_highReadSpeed_planner_clicked()
{
    if (ui->cBox_highReadSpeed_planner->isChecked())
        QMessageBox::warning(this, tr("Warning"),
                             tr("High Readout Speed will increase readout noise,Please confirm before capture"),
                             QMessageBox::Ok);
}

void Planner::on_cBox_darkFrame_planner_clicked()
{
    if (ui->cBox_darkFrame_planner->isChecked()) {
        QMessageBox::warning(
            this, tr("Warning"),
            tr("This is dark frame capture.The shutter will not open during exposuring,Please confirm before capture"),
            QMessageBox::Ok);
        // The box above is modal, so the shutter mode changes only after the user has closed it.
        ix.shuttermode = 1;
    } else {
        ix.shuttermode = 0;
    }
}

void Planner::mousePressEvent(QMouseEvent* event)
{
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    // The bar is hit-tested in dialog coordinates with both edges included, 9 by 258 pixels. The
    // constants hold only while the bar keeps its place in the form; the dialog's size is fixed in
    // the constructor.
    if (ui->cBox_colorWheel_planner->isChecked() && x >= kBarLeft && x <= kBarRight && y >= kBarTop && y <= kBarBottom)
        colorBar1_planner_clicked();
    // Not passed on: the dialog has nothing else to do with a press.
}

void Planner::colorBar1_planner_clicked()
{
    QColor color;
    // colorBarStep names the colour to show next, and the order is 1, 4, 2, 3 and back to 1: blue,
    // green, red, yellow. Any other value leaves the colour invalid, and the bar keeps its
    // background.
    switch (colorBarStep) {
    case 1:
        color = QColor(0, 0, 255);
        colorBarStep = 4;
        break;
    case 4:
        color = QColor(0, 255, 0);
        colorBarStep = 2;
        break;
    case 2:
        color = QColor(255, 0, 0);
        colorBarStep = 3;
        break;
    case 3:
        color = QColor(255, 255, 0);
        colorBarStep = 1;
        break;
    default: break;
    }
    if (color.isValid())
        ui->colorBar1_planner->setBackground(QBrush(color));
    ui->colorBar1_planner->hide();
    ui->colorBar1_planner->show();
}

// --- camera, language, executor messages ----------------------------------------

void Planner::camera_connected()
{
    // Fits the dialog to the camera described in ix, so those fields must be filled before this
    // runs. The first ten rows go back to their starting values and edits in them are lost; later
    // rows are not touched.
    ui->cBox_highReadSpeed_planner->setVisible(ix.DownloadSpeed.available != 0);
    for (QWidget* w :
         {static_cast<QWidget*>(ui->cBox_colorWheel_planner), static_cast<QWidget*>(ui->spinBox_colorWheel_planner),
          static_cast<QWidget*>(ui->colorBar2_planner)})
        w->setVisible(ix.canCFW != 0);
    gainDelegate->setRange(truncatedInt(ix.Gain.min), truncatedInt(ix.Gain.max));
    // The lower limit is 0 because a task with wheel position 0 leaves the wheel where it is.
    if (ix.canCFW)
        cfwDelegate->setRange(0, ix.cfwSlotsNum);

    QTableWidget* t = ui->tableWidget_planner;
    t->setRowHeight(0, kRowHeight);
    // For a camera whose id contains this text, row 0 becomes a fixed bias task, always in use and
    // closed to editing.
    if (ix.camId.contains(QLatin1String("ORBELLO5"))) {
        biasRowFixed = true;
        QTableWidgetItem* use = makeUseItem(true);
        use->setFlags(Qt::NoItemFlags);
        t->setItem(0, 0, use);
        fillRowValues(0, kBiasRow);
        // fillRowValues has just made new items with default flags, so they can be locked only
        // after it. For another camera the branch below replaces them with editable ones.
        for (int c = 1; c < kColumns; ++c)
            t->item(0, c)->setFlags(Qt::NoItemFlags);
    } else {
        biasRowFixed = false;
        t->setItem(0, 0, makeUseItem(false));
        fillRowValues(0, kDefaultRow);
    }
    for (int r = 1; r < 10 && r < t->rowCount(); ++r) {
        t->setRowHeight(r, kRowHeight);
        // An existing Use mark in these rows survives a reconnect; only the values are reset.
        if (!t->item(r, 0))
            t->setItem(r, 0, makeUseItem(false));
        fillRowValues(r, kDefaultRow);
    }
}

void Planner::cfwSetup_updated()
{
    if (ix.canCFW)
        cfwDelegate->setRange(0, ix.cfwSlotsNum);
}

void Planner::resetUI()
{
    ui->retranslateUi(this);
}

void Planner::errorInfo_showed(QString title, QString errorInfo)
{
    // The executor's signal is connected as blocking, so its thread stands still until the user
    // closes this box.
    QMessageBox::warning(this, title, errorInfo, QMessageBox::Ok);
}

void Planner::baisImages_finished()
{
    // The plan goes on only once this box is closed, which gives the user time to take the cap off
    // before the next task.
    QMessageBox::information(this, tr("Info"), tr("Capture Bias image done. Please uncover the lens cap!"),
                             QMessageBox::Ok);
}

void Planner::on_pBtn_forceStop_planner_clicked()
{
    // The executor leaves its loops after the frame in hand when it reads this.
    ix.planState = PlanStopRequested;
    ui->status1_planner->setText(tr("ForceSTOP"));
}

// --- plan files -----------------------------------------------------------------

QList<PlanRow> Planner::tableRows() const
{
    QList<PlanRow> rows;
    const QTableWidget* t = ui->tableWidget_planner;
    for (int r = 0; r < t->rowCount(); ++r) {
        PlanRow row;
        const QTableWidgetItem* use = t->item(r, 0);
        // Qt::Checked is 2, the value that the plan file and the script compare with.
        row.checkState = use ? int(use->checkState()) : 0;
        for (int c = 1; c < t->columnCount(); ++c) {
            const QTableWidgetItem* item = t->item(r, c);
            // A missing item still adds an empty text, so that cells[c - 1] keeps matching column
            // c.
            row.cells << (item ? item->text() : QString());
        }
        rows << row;
    }
    return rows;
}

void Planner::on_pBtn_saveTable_clicked()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Save"), QString(), tr("*.PLN"));
    if (!name.isEmpty())
        saveTable(name);
}

void Planner::on_pBtn_loadTable_clicked()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open"), QString(), tr("*.PLN"));
    if (!name.isEmpty())
        loadTable(name);
}

void Planner::saveTable(const QString& path)
{
    // Opening this way creates the file or empties an existing one. If it fails, the table is left
    // untouched and nothing is saved.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    probe.close();
    QTableWidget* t = ui->tableWidget_planner;
    // The saved text would be the same without this, since tableRows reads a missing item as
    // empty. Afterwards each cell from column 1 on has an item, which setRowColor needs to colour
    // the whole row.
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 1; c < t->columnCount(); ++c)
            if (!t->item(r, c) || t->item(r, c)->text().isEmpty())
                t->setItem(r, c, new QTableWidgetItem(QString()));
    if (!writePlanFile(path, planTextFromRows(tableRows())))
        qWarning("plan file %s not written completely", qUtf8Printable(path));
}

void Planner::loadTable(const QString& path)
{
    // Lines are laid over the table from row 0. Rows beyond the last line keep their contents: a
    // plan of 3 lines loaded into 10 rows leaves rows 3 to 9 as they were.
    const PlanFileContent content = readPlanFile(path);
    if (content.status == PlanFileStatus::BadMagic) {
        QMessageBox::warning(this, tr("Warning"), tr("bad file format!"), QMessageBox::Ok);
        return;
    }
    // A file that cannot be opened or is cut short leaves the table unchanged without a message.
    if (content.status != PlanFileStatus::Ok)
        return;
    QList<QStringList> lines = planLines(content.text);
    if (lines.size() > kPlanFileMaxRows) {
        qWarning("plan file %s has %d lines; %d loaded", qUtf8Printable(path), int(lines.size()), kPlanFileMaxRows);
        QMessageBox::warning(
            this, tr("Warning"),
            tr("The plan file has %1 rows; only the first %2 are loaded.").arg(lines.size()).arg(kPlanFileMaxRows),
            QMessageBox::Ok);
        lines = lines.mid(0, kPlanFileMaxRows);
    }
    QTableWidget* t = ui->tableWidget_planner;
    for (int k = 0; k < lines.size(); ++k) {
        if (k == 0 && biasRowFixed)
            continue;
        const QStringList& fields = lines[k];
        bool inserted = false;
        if (k >= t->rowCount()) {
            t->insertRow(k);
            inserted = true;
        }
        t->setItem(k, 0, makeUseItem(fields.value(0) == QLatin1String("1")));
        for (int j = 1; j < fields.size() && j < kColumns; ++j) {
            // A field of one single space means no value: the cell keeps the item it has.
            if (fields[j] == QLatin1String(" "))
                continue;
            auto* item = new QTableWidgetItem();
            // Stored as a number, so "0.50" shows as 0.5, and an empty or unreadable field becomes
            // 0.
            item->setData(Qt::DisplayRole, fields[j].toDouble());
            t->setItem(k, j, item);
        }
        if (inserted) {
            // A short line or a blank field can leave a new row with cells that have no item; they
            // get empty ones.
            for (int c = 1; c < kColumns; ++c)
                if (!t->item(k, c))
                    t->setItem(k, c, new QTableWidgetItem(QString()));
        }
    }
}

// --- plan start -----------------------------------------------------------------

QString Planner::targetPath() const
{
    const QString folder = ui->pBtn_folder_planner->text();
    const QString name = ui->textEdit_fileName->toPlainText();
    // "Folder" is the button's caption before a choice is made. The name then stands alone and is
    // relative to the working folder.
    const QString target = folder == QLatin1String("Folder") ? name : folder + QLatin1Char('/') + name;
    return QDir::toNativeSeparators(target);
}

bool Planner::testFolderWritable(const QString& target)
{
    // The target is a path prefix, not a folder: a name of M31 puts the test file beside the
    // future frames as M31OnlyForTestFile.fit.
    const QString testPath = target + QStringLiteral("OnlyForTestFile.fit");
    // A test file left from before would make the existence check below succeed even if nothing
    // could be written now.
    QFile::remove(testPath);
    const std::vector<uint16_t> zeros(100, 0);
    FITwrite_Plain(testPath, 10, 10, zeros.data());
    const bool ok = QFile::exists(testPath);
    QFile::remove(testPath);
    return ok;
}

void Planner::on_pBtn_start_planner_clicked()
{
    TARVO* w = mainWindow;
    // A start reached while a plan runs (the dark-frame tool, a nested event
    // loop) does nothing; so does one while the last executor is still ending.
    if (startRunning_ || (w && w->planExecutor && w->planExecutor->isRunning()))
        return;

    // The order matters from here on: the folder is tested and the script is on disk before any
    // state changes, so a refused folder leaves the dialog ready for another start.
    const QString target = targetPath();
    if (!testFolderWritable(target)) {
        QMessageBox::warning(this, tr("Error"), tr("This folder can not be writen,Please select another folder!"),
                             QMessageBox::Ok);
        return;
    }

    PlanScript script;
    script.fileName = target;
    script.rows = tableRows();
    script.loopNum = ui->cBox_colorWheel_planner->isChecked() ? ui->spinBox_colorWheel_planner->value() : 1;
    script.biasRowFixed = biasRowFixed;
    if (biasRowFixed) {
        // With a library file present the bias task is left out of the script. Otherwise it runs
        // first, and the modal box below holds the start until the user has confirmed the message
        // about the cap.
        if (QFile::exists(biasLibraryPath(QByteArray(camIdBuf)))) {
            script.skipFirstTask = true;
        } else {
            QMessageBox::information(
                this, tr("Info"),
                tr("No found Bias image, will capture Bias image at first. Please cover the lens cap!"),
                QMessageBox::Ok);
        }
    }
    {
        QSettings settings(planScriptPath(), QSettings::IniFormat);
        writePlanScript(settings, script);
    }  // written to disk here, before the executor reads it

    // Set before the click and the event processing below, which can run other handlers; a second
    // start from one of them is turned away at the top.
    startRunning_ = true;
    // Must be set before the thread starts, because the executor stops on any state other than
    // running.
    ix.planState = PlanRunning;
    ui->status1_planner->setText(tr("Begin"));
    ui->pBtn_start_planner->setEnabled(false);

    Ui::ManagementMenu* panel = mgrMenu ? mgrMenu->ui : nullptr;
    if (panel) {
        if (ix.workMode != WorkCapture) {
            panel->head_capture->click();
            QCoreApplication::processEvents(QEventLoop::AllEvents, kCaptureModeSettleMs);
        }
        // The preview and focus headings cannot be checked during the plan; all three headings are
        // made checkable again at the end.
        panel->head_preview->setCheckable(false);
        panel->head_focus->setCheckable(false);
    }

    ExecutePlanTable* executor = nullptr;
    if (w) {
        // The last executor is kept after its plan and freed only here. Destroying a QThread that
        // still runs would abort the program, hence the wait first.
        if (w->planExecutor) {
            w->planExecutor->wait();
            delete w->planExecutor;
        }
        w->planExecutor = executor = new ExecutePlanTable();
    } else {
        executor = new ExecutePlanTable(this);
    }
    // Each emit holds the executor's thread until the slot has returned in this one. That works
    // only because the event loop below keeps serving calls here; blocking this thread instead,
    // for example with wait(), could leave both waiting for each other.
    const auto blocking = Qt::BlockingQueuedConnection;
    connect(executor, &ExecutePlanTable::changeRowColor, this, &Planner::setRowColor, blocking);
    // The wheel's move service; a build without it moves nothing.
    if (cfwControl && cfwControl->metaObject()->indexOfSlot("curCFWPos_changed(int)") >= 0)
        connect(executor, SIGNAL(changeCurCFWPos(int)), cfwControl, SLOT(curCFWPos_changed(int)), blocking);
    // The executor takes its pictures through the panel's own capture button, so a frame of a plan
    // follows the same path as a click by the user.
    if (panel)
        connect(executor, &ExecutePlanTable::startCaptureImage, panel->pBtn_capture, &QPushButton::click, blocking);
    connect(executor, &ExecutePlanTable::showErrorInfo, this, &Planner::errorInfo_showed, blocking);
    connect(executor, &ExecutePlanTable::finish_baisImages, this, &Planner::baisImages_finished, blocking);

    // The plan ends when the executor's thread does: it stops on any plan
    // state but running, and a reconnect stores idle while it still ends.
    QEventLoop wait;
    // Connected before the start so that even a plan that ends at once is noticed. The signal
    // comes from the other thread and is queued for this loop.
    connect(executor, &QThread::finished, &wait, &QEventLoop::quit);
    executor->start(QThread::InheritPriority);
    // The thread's own state decides, not the fact that exec() returned: if the loop is left early
    // it is entered again, and if the thread has already ended it is not entered at all.
    while (!executor->isFinished())
        wait.exec();

    ui->pBtn_start_planner->setEnabled(true);
    executor->exit(0);
    if (panel) {
        for (QPushButton* h : {panel->head_capture, panel->head_preview, panel->head_focus})
            h->setCheckable(true);
    }
    startRunning_ = false;
}
