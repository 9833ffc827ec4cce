// The planner dialog: the plan table's rows, Use toggle, colours, editors,
// keypad, colour bar, camera-connected rebuild and plan files through the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include <functional>
#include <memory>

#include "app/ixState.h"
#include "planner/binDelegate.h"
#include "planner/cfwDelegate.h"
#include "planner/expTimeDelegate.h"
#include "planner/planFile.h"
#include "planner/planner.h"
#include "ui_planner.h"

namespace {

// Runs trigger and answers every message box it opens; returns their texts.
QStringList answerBoxes(const std::function<void()>& trigger)
{
    QStringList seen;
    // A modal message box blocks inside trigger, but its own event loop still delivers timer
    // events, so the poll can find the box and close it from within. Without the running timer a
    // box would hold the test forever.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A tick that finds no modal window, or one that is not a message box, does nothing; other
        // dialogs stay open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + ": " + box->text();
            // Closing the box lets trigger carry on, so boxes opened one after another are caught
            // by later ticks and listed in order. If none opens, the list comes back empty.
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    trigger();
    poll.stop();
    return seen;
}

// Each test runs a fresh dialog against the global state ix, which is reset before and after so
// that no camera or plan setting leaks into the next test.
class PlannerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ix.reset();
        // The camera's data must be in ix before camera_connected runs, because that call builds
        // the rows and the editors' ranges from it.
        ix.camId = QStringLiteral("KV16000 Pro-A1B2C3D4");
        ix.Gain.min = 0;
        // The fraction is deliberate: the gain editor must end at the whole number 400.
        ix.Gain.max = 400.9;
        ix.canCFW = 1;
        ix.cfwSlotsNum = 5;
        ix.DownloadSpeed.available = 1;
        planner_ = std::make_unique<Planner>();
        planner_->camera_connected();
    }
    void TearDown() override
    {
        // The dialog goes before ix is reset, so no live dialog sees the state change beneath it.
        planner_.reset();
        ix.reset();
    }

    QTableWidget* table() const { return planner_->ui->tableWidget_planner; }
    QString text(int r, int c) const { return table()->item(r, c) ? table()->item(r, c)->text() : QString("<none>"); }
    QStringList rowTexts(int r) const
    {
        QStringList out;
        // Column 0 holds the Use mark, which is tested through its check state, so a row's texts
        // are the nine columns 1 to 9.
        for (int c = 1; c < 10; ++c)
            out << text(r, c);
        return out;
    }
    // The cell must have an item; unlike text, this does not test for a missing one.
    QColor background(int r, int c) const { return table()->item(r, c)->background().color(); }

    // Opens the column's editor on a cell, lets f work on it and stores it back.
    template <typename Editor>
    void edit(int r, int c, const std::function<void(Editor*)>& f)
    {
        // The delegate is driven by hand in the order a view uses: create the editor, fill it from
        // the model, change it, write it back. No editor has to be opened in a visible table.
        QAbstractItemDelegate* d = table()->itemDelegateForColumn(c);
        const QModelIndex index = table()->model()->index(r, c);
        QWidget* w = d->createEditor(table()->viewport(), QStyleOptionViewItem(), index);
        auto* editor = qobject_cast<Editor*>(w);
        // A wrong editor type ends only this helper: f does not run, the cell keeps its value, and
        // the calling test goes on with a failure recorded.
        ASSERT_NE(editor, nullptr);
        d->setEditorData(editor, index);
        f(editor);
        d->setModelData(editor, table()->model(), index);
        // The editor is a child of the viewport, so without this delete one would pile up there
        // for each edit until the table goes.
        delete w;
    }

    std::unique_ptr<Planner> planner_;
    const QStringList defaults_ = {"1", "1", "1", "0", "0", "0", "0", "0", "0"};
};

TEST_F(PlannerDialog, ConnectBuildsTenRowsAndKeepsUseMarks)
{
    // Later lines use the items without a null check, so a wrong row count has to stop the test
    // here.
    ASSERT_EQ(table()->rowCount(), 10);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(rowTexts(r), defaults_) << r;
        EXPECT_EQ(table()->item(r, 0)->checkState(), Qt::Unchecked) << r;
        // The Use cell is neither editable nor user-checkable, so Qt does not flip the mark
        // itself; a click changes it only through the cellClicked slot.
        EXPECT_EQ(table()->item(r, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    }
    EXPECT_FALSE(planner_->biasRowFixed);

    // Use marks of rows 1..9 and added rows survive a connect; values do not.
    planner_->on_tableWidget_planner_cellClicked(3, 0);
    planner_->on_pBtn_addRow_clicked();
    // One value goes into row 3, inside the ten rows that a connect rebuilds, and one into the
    // added row 10, outside them. After the connect the 7 is back to 1 and the 9 is still there.
    table()->item(3, 2)->setText("7");
    table()->item(10, 2)->setText("9");
    planner_->camera_connected();
    EXPECT_EQ(table()->item(3, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(text(3, 2), "1");
    EXPECT_EQ(text(10, 2), "9");
    EXPECT_EQ(table()->rowCount(), 11);

    // Options follow the camera.
    EXPECT_FALSE(planner_->ui->cBox_colorWheel_planner->isHidden());
    ix.canCFW = 0;
    ix.DownloadSpeed.available = 0;
    planner_->camera_connected();
    // The dialog is never shown, so isVisible would be false for every widget; isHidden tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(planner_->ui->cBox_colorWheel_planner->isHidden());
    EXPECT_TRUE(planner_->ui->cBox_highReadSpeed_planner->isHidden());
    EXPECT_TRUE(planner_->ui->colorBar2_planner->isHidden());
    // The wheel range stays that of the last camera with a wheel; gain follows the camera.
    EXPECT_EQ(planner_->cfwDelegate->maxValue, 5);
}

TEST_F(PlannerDialog, FixedBiasRowOfTheBiasCamera)
{
    // Only the camera id changes here, so the id alone decides whether row 0 becomes the fixed
    // bias row.
    ix.camId = QStringLiteral("ORBELLO5-0001");
    planner_->camera_connected();
    EXPECT_TRUE(planner_->biasRowFixed);
    EXPECT_EQ(rowTexts(0), QStringList({"1", "0", "20", "0", "0", "0", "1", "0", "0"}));
    EXPECT_EQ(table()->item(0, 0)->checkState(), Qt::Checked);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(table()->item(0, c)->flags(), Qt::NoItemFlags) << c;
    // Item flags stop a user's click but not a direct call of the slot, so this checks that the
    // slot itself refuses the fixed row.
    planner_->on_tableWidget_planner_cellClicked(0, 0);
    EXPECT_EQ(table()->item(0, 0)->checkState(), Qt::Checked);

    ix.camId = QStringLiteral("KV16000 Pro-A1B2C3D4");
    planner_->camera_connected();
    EXPECT_FALSE(planner_->biasRowFixed);
    // Row 0 was marked by the bias camera, not by the user, so its mark is cleared with the fixed
    // values, while marks on rows 1 to 9 outlive a connect.
    EXPECT_EQ(table()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(rowTexts(0), defaults_);
}

TEST_F(PlannerDialog, UseToggleColoursTheRow)
{
    planner_->on_tableWidget_planner_cellClicked(2, 0);
    EXPECT_EQ(table()->item(2, 0)->checkState(), Qt::Checked);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(background(2, c), QColor(80, 50, 0)) << c;
    planner_->on_tableWidget_planner_cellClicked(2, 0);
    EXPECT_EQ(table()->item(2, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(background(2, 9), QColor(17, 17, 17));
    // Only a click in column 0 toggles; one in another column of the same row leaves the mark
    // alone.
    planner_->on_tableWidget_planner_cellClicked(2, 4);
    EXPECT_EQ(table()->item(2, 0)->checkState(), Qt::Unchecked);

    // Cells without an item are skipped, whatever the row.
    delete table()->takeItem(5, 3);
    // Column 3 now has no item, since takeItem handed it to the test, which deleted it. The cells
    // around the gap must still be coloured.
    planner_->setRowColor(5, QColor(100, 100, 0));
    EXPECT_EQ(background(5, 2), QColor(100, 100, 0));
    // The table has ten rows, so row 99 has no items at all; the call only has to return without
    // touching anything.
    planner_->setRowColor(99, QColor(1, 2, 3));
}

TEST_F(PlannerDialog, AddRowAppendsADefaultRow)
{
    planner_->on_pBtn_addRow_clicked();
    ASSERT_EQ(table()->rowCount(), 11);
    EXPECT_EQ(rowTexts(10), defaults_);
    EXPECT_EQ(table()->item(10, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(table()->rowHeight(10), 22);
}

TEST_F(PlannerDialog, EditorsHoldTheirRanges)
{
    // A time above 1 loses its fraction when stored, so 2.9 becomes 2 and 1.5 becomes 1. A time of
    // 1.0 or below 1 stays as typed, and an empty editor stores an empty cell.
    const struct {
        const char* typed;
        const char* stored;
    } times[] = {{"2.9", "2"}, {"1.5", "1"}, {"1.0", "1.0"}, {"0.25", "0.25"}, {"", ""}};
    for (const auto& t : times) {
        edit<QLineEdit>(1, 2, [&](QLineEdit* e) { e->setText(t.typed); });
        EXPECT_EQ(text(1, 2), t.stored) << t.typed;
        // Column 5 holds a time too and follows the same rule as column 2.
        edit<QLineEdit>(1, 5, [&](QLineEdit* e) { e->setText(t.typed); });
        EXPECT_EQ(text(1, 5), t.stored) << t.typed;
    }
    edit<QLineEdit>(1, 2, [&](QLineEdit* e) {
        // The validator takes the text and the cursor position by reference, so both must be
        // variables; the loops copy each literal into a QString for that reason.
        int pos = 0;
        // Invalid, not Intermediate, is what makes a line edit refuse the key press, so such text
        // can never be typed.
        for (QString bad : {"-1", ".5", "1e3", "1.2.3", "a"})
            EXPECT_EQ(e->validator()->validate(bad, pos), QValidator::Invalid) << qPrintable(bad);
        // Text on the way to a number, such as a trailing point or nothing at all, has to pass, or
        // typing and clearing would be blocked.
        for (QString good : {"12", "12.", "12.5", ""})
            EXPECT_EQ(e->validator()->validate(good, pos), QValidator::Acceptable) << qPrintable(good);
    });

    // A loaded BIN of 7 opens at 4 and is stored as 4.
    table()->item(1, 1)->setData(Qt::DisplayRole, 7.0);
    // The spin box clamps what it is given to its maximum of 4, and edit then writes the clamped
    // value back even though the callback changed nothing.
    edit<QSpinBox>(1, 1, [](QSpinBox* s) { EXPECT_EQ(s->value(), 4); });
    EXPECT_EQ(text(1, 1), "4");

    // These limits come from SetUp: five wheel slots, and a gain maximum of 400.9 cut to 400.
    edit<QSpinBox>(1, 4, [](QSpinBox* s) { EXPECT_EQ(s->maximum(), 5); });
    edit<QSpinBox>(1, 6, [](QSpinBox* s) { EXPECT_EQ(s->maximum(), 400); });
    edit<QSpinBox>(1, 3, [](QSpinBox* s) {
        EXPECT_EQ(s->minimum(), 1);
        EXPECT_EQ(s->maximum(), 999);
    });
    edit<QSpinBox>(1, 8, [](QSpinBox* s) {
        EXPECT_EQ(s->maximum(), 1);
        s->setValue(1);
    });
    EXPECT_EQ(text(1, 8), "1");
}

TEST_F(PlannerDialog, KeypadAndOptions)
{
    Ui::Planner* u = planner_->ui;
    EXPECT_EQ(u->textEdit_fileName->toPlainText(), "FileName");
    u->pBtn_1_planner->click();
    EXPECT_EQ(u->textEdit_fileName->toPlainText(), "FileName1");
    // The catalogue buttons replace the whole name, while digits and parentheses append to it.
    // FileName1 therefore becomes NGC, and the next five keys make it NGC12(3).
    u->pBtn_ngc->click();
    for (QPushButton* b : {u->pBtn_1_planner, u->pBtn_2_planner, u->pBtn_lParentheses_planner, u->pBtn_3_planner,
                           u->pBtn_rParentheses_planner})
        b->click();
    EXPECT_EQ(u->textEdit_fileName->toPlainText(), "NGC12(3)");
    u->pBtn_m->click();
    EXPECT_EQ(u->textEdit_fileName->toPlainText(), "M");
    u->pBtn_clear->click();
    EXPECT_EQ(u->textEdit_fileName->toPlainText(), "");

    // Switching dark frames on opens one box and sets shuttermode to 1; switching them off sets it
    // back to 0 without asking.
    QStringList boxes = answerBoxes([&] { u->cBox_darkFrame_planner->click(); });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(ix.shuttermode, 1);
    boxes = answerBoxes([&] { u->cBox_darkFrame_planner->click(); });
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ix.shuttermode, 0);

    // Force Stop at any time.
    ix.planState = PlanIdle;
    // No plan is running here, and the stop request must be stored all the same.
    u->pBtn_forceStop_planner->click();
    EXPECT_EQ(ix.planState.load(), int(PlanStopRequested));
    EXPECT_EQ(u->status1_planner->text(), "ForceSTOP");

    // A language change forgets the folder.
    u->pBtn_folder_planner->setText("/data");
    // The chosen folder is kept as the button's own text, which targetPath puts before the file
    // name, so restoring the label also drops the path.
    planner_->resetUI();
    EXPECT_EQ(u->pBtn_folder_planner->text(), "Folder");
    EXPECT_EQ(u->status1_planner->text(), "No Task");
}

TEST_F(PlannerDialog, ColourBarCyclesWhileTheLoopIsOn)
{
    // The press goes straight to the dialog, in its own coordinates, and sendEvent returns after
    // it is handled, so the colour read next is the result of this press.
    auto press = [&](int x, int y) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(planner_.get(), &e);
        return planner_->ui->colorBar1_planner->background().color();
    };
    const QColor yellow(255, 255, 0);
    EXPECT_EQ(press(530, 100), yellow);  // loop off
    planner_->ui->cBox_colorWheel_planner->click();
    EXPECT_TRUE(planner_->ui->spinBox_colorWheel_planner->isEnabled());
    // The presses around here pin the edges of the clickable area: x 525 and y 10 miss, while 526,
    // 534, 11 and 268 hit. A miss leaves the colour as it was.
    EXPECT_EQ(press(525, 100), yellow);
    EXPECT_EQ(press(530, 10), yellow);
    EXPECT_EQ(press(530, 100), QColor(0, 0, 255));
    EXPECT_EQ(press(534, 11), QColor(0, 255, 0));
    EXPECT_EQ(press(526, 268), QColor(255, 0, 0));
    // The fourth hit closes the cycle of yellow, blue, green and red, and the next one starts it
    // again.
    EXPECT_EQ(press(530, 100), yellow);
    EXPECT_EQ(press(530, 100), QColor(0, 0, 255));
}

TEST_F(PlannerDialog, PlanFilesThroughTheTable)
{
    const QString path = QDir::current().absoluteFilePath("dialog.PLN");
    planner_->on_tableWidget_planner_cellClicked(0, 0);
    table()->item(0, 2)->setText("2.50");
    table()->item(1, 2)->setText("");
    planner_->saveTable(path);
    const PlanFileContent saved = readPlanFile(path);
    ASSERT_EQ(saved.status, PlanFileStatus::Ok);
    // A line is the Use mark followed by columns 1 to 9. Cell texts are saved as they stand, so
    // 2.50 keeps its last zero and an empty cell gives an empty field.
    EXPECT_TRUE(saved.text.startsWith("1,1,2.50,1,0,0,0,0,0,0\n0,1,,1,"));
    // Ten rows are joined by nine line breaks, with none after the last row.
    EXPECT_EQ(saved.text.count('\n'), 9);

    planner_->camera_connected();  // values back to the defaults, the mark stays
    // This click takes the surviving mark off, so the checked state seen after loading can only
    // come from the file.
    planner_->on_tableWidget_planner_cellClicked(0, 0);
    planner_->loadTable(path);
    EXPECT_EQ(table()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(text(0, 2), "2.5");  // loaded as a number
    // An empty field loads as 0, so an empty cell does not survive a save and a load.
    EXPECT_EQ(text(1, 2), "0");

    // Growth, a space that keeps a cell, and short lines.
    ASSERT_TRUE(writePlanFile(path, "1,2, ,3\n0\n\n\n\n\n\n\n\n\n1,4,5,6,7,8,9,1,1,1\n0,1,1,1,0,0,0,0,0"));
    table()->item(0, 2)->setText("kept");
    planner_->loadTable(path);
    ASSERT_EQ(table()->rowCount(), 12);
    EXPECT_EQ(table()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(text(0, 1), "2");
    EXPECT_EQ(text(0, 2), "kept");
    EXPECT_EQ(text(0, 3), "3");
    EXPECT_EQ(text(0, 4), "0");
    EXPECT_EQ(rowTexts(10), QStringList({"4", "5", "6", "7", "8", "9", "1", "1", "1"}));
    EXPECT_EQ(text(11, 9), "");  // inserted with 9 fields: an empty SubBias cell

    // The fixed bias row is never overwritten.
    ix.camId = QStringLiteral("ORBELLO5-0001");
    planner_->camera_connected();
    ASSERT_TRUE(writePlanFile(path, "0,4,4,4\n1,3"));
    // The first line is aimed at the fixed row and is dropped, but it still counts: the second
    // line lands in row 1, not in row 0.
    planner_->loadTable(path);
    EXPECT_EQ(text(0, 1), "1");
    EXPECT_EQ(text(1, 1), "3");

    // A wrong magic number: a warning and nothing loaded.
    QFile f(path);
    // The file is written directly, because writePlanFile would put a valid header in front.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromHex("01020304000000020031"));
    f.close();
    const QStringList boxes = answerBoxes([&] { planner_->loadTable(path); });
    EXPECT_EQ(boxes, QStringList({"Warning: bad file format!"}));
    EXPECT_EQ(text(1, 1), "3");
}

TEST_F(PlannerDialog, OverlongPlanFilesAreCut)
{
    const QString path = QDir::current().absoluteFilePath("long.PLN");
    QStringList lines;
    for (int i = 0; i < kPlanFileMaxRows + 50; ++i)
        lines << "0,1,1,1,0,0,0,0,0,0";
    ASSERT_TRUE(writePlanFile(path, lines.join('\n')));
    // The file is fifty lines over the limit. The loader fills the table up to the limit and
    // reports the cut in a single box, not one per line.
    const QStringList boxes = answerBoxes([&] { planner_->loadTable(path); });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(table()->rowCount(), kPlanFileMaxRows);
}

TEST_F(PlannerDialog, FolderTestAndTarget)
{
    Ui::Planner* u = planner_->ui;
    u->textEdit_fileName->setPlainText("M31");
    EXPECT_EQ(planner_->targetPath(), "M31");
    EXPECT_TRUE(planner_->testFolderWritable("M31"));
    // The check creates a file named after the target and must remove it again, leaving nothing in
    // the user's folder.
    EXPECT_FALSE(QFile::exists("M31OnlyForTestFile.fit"));
    u->pBtn_folder_planner->setText(QDir::currentPath());
    EXPECT_EQ(planner_->targetPath(), QDir::currentPath() + "/M31");
    // A missing folder makes the check fail; it is not created on the way.
    EXPECT_FALSE(planner_->testFolderWritable(QDir::currentPath() + "/no/such/folder/M31"));
}

}  // namespace
