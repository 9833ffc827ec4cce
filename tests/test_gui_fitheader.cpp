// The FITS header editor as the user and the main window drive it: the
// default table, values following the camera and each frame, choosing,
// setting, adding and deleting rows, the list file, and the writers reading
// the table from a worker thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

#include <fitsio.h>

#include <memory>

#include "image/fitHeader.h"
#include "image/fitsFile.h"
#include "app/ixState.h"

// The test library finds PrintTo through the namespace of its argument, so it has to stand in the
// one QString lives in, which these macros open when Qt is built with its own namespace. With it,
// a failed comparison prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Builds the editor without the main window and reaches its widgets by their object names. The
// tests write camera and frame fields into the shared state, so the whole of it is copied before
// each test and put back afterwards.
class FitHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = ix;
        // In the shared state 1 means that the button sets an existing row and 0 that it adds a
        // new one. It is fixed before the dialog is built, so every test starts in the same mode.
        ix.fitHeaderEditMode = 1;
        dlg = std::make_unique<FitHeader>();
        table = dlg->findChild<QTableWidget*>("tableWidget_fitHeader");
        keys = dlg->findChild<QComboBox*>("keyName_fitHeader");
        value = dlg->findChild<QPlainTextEdit*>("value_fitHeader");
        setBtn = dlg->findChild<QPushButton*>("pBtn_set_fitHeader");
        deleteBtn = dlg->findChild<QPushButton*>("pBtn_delete_fitHeader");
        doubleBtn = dlg->findChild<QRadioButton*>("rBtn_double_fitHeader");
        stringBtn = dlg->findChild<QRadioButton*>("rBtn_string_fitHeader");
        // findChild returns null for a name it does not find. A failure here ends the set-up and
        // the test body is not run, so no test uses a null widget.
        ASSERT_TRUE(table && keys && value && setBtn && deleteBtn && doubleBtn && stringBtn);
    }
    void TearDown() override
    {
        // The dialog goes first, while the state it worked with is still in place.
        dlg.reset();
        ix = saved;
    }

    // A table of exactly these rows (a list file would get the standard rows back).
    void load(const QByteArray& csv)
    {
        // The four lists run in parallel: index i in each belongs to row i. They are emptied and
        // refilled in step, and rebuildTable then makes the widgets show them; a list left out
        // here would shift against the others.
        dlg->keyList.clear();
        dlg->valueList.clear();
        dlg->typeList.clear();
        dlg->descriptionList.clear();
        const FitHeaderRows rows = FitHeaderRows::fromCsv(csv);
        for (const FitHeaderRow& r : rows.rows()) {
            dlg->keyList << r.keyword;
            dlg->valueList << r.value;
            dlg->typeList << r.type;
            dlg->descriptionList << r.description;
        }
        dlg->rebuildTable();
    }
    // The file does not exist in the fresh folder, and loading a missing file gives the standard
    // rows.
    void loadDefaults() { dlg->loadCsv(dir.path() + "/none.csv"); }

    // Returns the first row with this keyword, or -1 if there is none. A second row of the same
    // keyword has to be reached by its number.
    int row(const QString& keyword) const
    {
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->verticalHeaderItem(i)->text() == keyword)
                return i;
        return -1;
    }
    QString cell(const QString& keyword, int column = 0) const
    {
        const int r = row(keyword);
        return r < 0 || !table->item(r, column) ? QString("<none>") : table->item(r, column)->text();
    }
    // Types a keyword into the key list and moves on to the value box, as the user does.
    void typeKeyword(const QString& text)
    {
        // Focus only moves in a visible, active window, so the dialog is shown on first use.
        if (!dlg->isVisible()) {
            dlg->show();
            QApplication::setActiveWindow(dlg.get());
        }
        keys->setFocus();
        QApplication::processEvents();
        // Setting the text alone does not make the editor act on it; that happens when the key
        // list loses the focus on the next step. The value box must be enabled to take the focus,
        // so from a protected row the tests press Return instead.
        keys->lineEdit()->setText(text);
        value->setFocus();
        QApplication::processEvents();
    }
    // The table's keywords, the key list's entries and the row model agree.
    void expectConsistent() const
    {
        // The counts are asserted before the loop because it uses the same index in all three and
        // would reach past the end of a shorter one.
        const FitHeaderRows rows = dlg->rows();
        ASSERT_EQ(table->rowCount(), rows.size());
        ASSERT_EQ(keys->count(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(table->verticalHeaderItem(i)->text(), rows.at(i).keyword);
            EXPECT_EQ(keys->itemText(i), rows.at(i).keyword);
            EXPECT_EQ(table->item(i, 0)->text(), rows.at(i).value);
        }
    }

    QTemporaryDir dir;
    IxState saved;
    std::unique_ptr<FitHeader> dlg;
    // These widgets belong to the dialog; the pointers are filled in SetUp and dangle once
    // TearDown has destroyed it.
    QTableWidget* table = nullptr;
    QComboBox* keys = nullptr;
    QPlainTextEdit* value = nullptr;
    QPushButton* setBtn = nullptr;
    QPushButton* deleteBtn = nullptr;
    QRadioButton* doubleBtn = nullptr;
    QRadioButton* stringBtn = nullptr;
};

TEST_F(FitHeaderTest, WithoutAListFileTheDefaultRowsShowAndSimpleIsLocked)
{
    loadDefaults();
    EXPECT_EQ(table->rowCount(), 25);
    EXPECT_EQ(keys->count(), 25);
    expectConsistent();
    EXPECT_EQ(keys->currentText(), "SIMPLE");
    EXPECT_EQ(value->toPlainText(), "T");
    // SIMPLE is the first row and so the one chosen after loading. It is protected: it can be
    // neither edited nor deleted.
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(setBtn->isEnabled());
    EXPECT_FALSE(deleteBtn->isEnabled());
    EXPECT_EQ(cell("SWCREATE"), "TARVO_Qt");
    EXPECT_EQ(cell("BZERO", 1), "TDOUBLE");
    EXPECT_EQ(dlg->size(), QSize(542, 454));
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Description");
}

TEST_F(FitHeaderTest, TheTableFollowsTheCameraAndEachNewFrame)
{
    // A keyword that stands in two rows is set in both.
    load(" ,Value,DataType,Description\nEXPTIME,,TDOUBLE,a\nGAIN,,TINT,\nSET-TEMP,5,TDOUBLE,\n"
         "CCD-TEMP,,TDOUBLE,\nEXPTIME,,TDOUBLE,b\nDATE-OBS,,TSTRING,\nBITPIX,,TINT,\nNAXIS1,,TINT,\n"
         "NAXIS2,,TINT,\nXBINNING,,TINT,\nOFFSET,7,TINT,\nXPIXSZ,,TDOUBLE,\nCAMERA,,TSTRING,\n");
    ix.pixelWidthUM = 3.76;
    ix.camModel = "KAVRIN294MM";
    dlg->camera_connected();
    EXPECT_EQ(cell("XPIXSZ"), "3.76");
    EXPECT_EQ(cell("CAMERA"), "KAVRIN294MM");

    ix.Bits = 16;
    ix.imageX = 1920;
    ix.imageY = 1080;
    // The frame's own record fills the rows; the panel's values (ix.ExpTime,
    // ix.Gain, ix.binx) may already be the next exposure's.
    ix.ExpTime.value = 100000;
    ix.Gain.value = 50;
    ix.binx = 4;
    ix.frameRecord.exposureUs = 2500000;
    ix.Gain.available = 1;
    ix.frameRecord.hasGain = true;
    ix.frameRecord.gain = 120;
    ix.Offset.available = 0;
    ix.frameRecord.hasOffset = true;
    // A value that must not show up: the record has an offset, but the control is marked as not
    // available, so the row keeps its 7.
    ix.frameRecord.offset = 99;
    ix.canCooler = 0;
    ix.frameRecord.hasTemperature = false;
    ix.frameRecord.targetTemp = -10;
    ix.frameRecord.dateObs = "2024-05-06T01:02:03";
    ix.frameRecord.binx = 2;
    ix.frameRecord.biny = 2;
    dlg->fitHeaderInfo_changed();
    EXPECT_EQ(cell("BITPIX"), "16");
    EXPECT_EQ(cell("NAXIS1"), "1920");
    EXPECT_EQ(cell("NAXIS2"), "1080");
    // EXPTIME stands in rows 0 and 4, and a lookup by keyword would find only the first, so both
    // are read by number. 2500000 microseconds are shown as 2.5 seconds.
    EXPECT_EQ(table->item(0, 0)->text(), "2.5");
    EXPECT_EQ(table->item(4, 0)->text(), "2.5");
    EXPECT_EQ(cell("GAIN"), "120");
    EXPECT_EQ(cell("OFFSET"), "7");    // control not available: kept
    EXPECT_EQ(cell("SET-TEMP"), "5");  // no cooler: kept
    EXPECT_EQ(cell("DATE-OBS"), "2024-05-06T01:02:03");
    EXPECT_EQ(cell("XBINNING"), "2");

    ix.canCooler = 1;
    ix.frameRecord.hasTemperature = true;
    ix.frameRecord.currentTemp = -9.96;
    ix.frameRecord.exposureUs = 1000;
    ix.frameRecord.dateObs = "2024-05-06T01:05:00";
    // A gain the camera refused and whose read-back failed too: no value.
    ix.frameRecord.hasGain = false;
    dlg->fitHeaderInfo_changed();
    EXPECT_EQ(cell("SET-TEMP"), "-10.0");
    // Temperatures are written with one decimal, so the measured -9.96 rounds to the same text as
    // the target of -10.
    EXPECT_EQ(cell("CCD-TEMP"), "-10.0");
    EXPECT_EQ(cell("EXPTIME"), "0.001");
    EXPECT_EQ(cell("DATE-OBS"), "2024-05-06T01:05:00");
    // The gain control is available but this frame has no reading, so the 120 of the frame before
    // is cleared rather than carried over. That differs from OFFSET, whose control is absent and
    // whose row is left alone.
    EXPECT_EQ(cell("GAIN"), "");
    expectConsistent();
}

TEST_F(FitHeaderTest, SetChangesTheRowChosenInTheKeyList)
{
    loadDefaults();
    table->selectRow(5);
    EXPECT_EQ(keys->currentIndex(), 5);  // the selection chooses the row
    // Row 5 was selected in the table before this, and its value is checked below to show that Set
    // writes only to the row chosen in the key list.
    keys->setCurrentIndex(row("OBJECT"));
    EXPECT_TRUE(value->isEnabled());
    EXPECT_TRUE(setBtn->isEnabled());
    EXPECT_TRUE(deleteBtn->isEnabled());
    // An existing row keeps its type: the buttons show it but cannot be changed. They open up only
    // while a new row is being added.
    EXPECT_FALSE(doubleBtn->isEnabled());
    EXPECT_TRUE(stringBtn->isChecked());
    value->setPlainText("M 51");
    setBtn->click();
    EXPECT_EQ(cell("OBJECT"), "M 51");
    EXPECT_EQ(table->item(5, 0)->text(), "1.0");
    EXPECT_EQ(cell("OBJECT", 1), "TSTRING");

    keys->setCurrentIndex(row("SWCREATE"));
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(setBtn->isEnabled());
    EXPECT_FALSE(deleteBtn->isEnabled());
}

TEST_F(FitHeaderTest, ANewKeywordIsAddedAndAStructuralOneRefused)
{
    loadDefaults();
    keys->setCurrentIndex(row("AUTHOR"));
    typeKeyword("OBJECT");  // an existing row: nothing happens
    EXPECT_EQ(setBtn->text(), "Set");
    EXPECT_EQ(ix.fitHeaderEditMode, 1);
    keys->setCurrentIndex(row("SWCREATE"));  // locks the value box
    keys->lineEdit()->setText("OBJECT");
    // SWCREATE has locked the value box, so the focus cannot move there and Return is what hands
    // over the typed keyword. OBJECT already has a row, so the editor stays in set mode.
    QTest::keyClick(keys->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(setBtn->text(), "Set");
    EXPECT_EQ(ix.fitHeaderEditMode, 1);

    // Nothing else can take the focus from a protected row: Return leaves the list.
    keys->lineEdit()->setText("FILTER");
    QTest::keyClick(keys->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(setBtn->text(), "Add");
    EXPECT_EQ(ix.fitHeaderEditMode, 0);
    EXPECT_TRUE(setBtn->isEnabled());
    EXPECT_FALSE(deleteBtn->isEnabled());
    EXPECT_TRUE(value->isEnabled());
    EXPECT_TRUE(doubleBtn->isEnabled());
    EXPECT_TRUE(stringBtn->isChecked());
    EXPECT_TRUE(value->toPlainText().isEmpty());

    doubleBtn->setChecked(true);
    value->setPlainText("6.5");
    setBtn->click();
    // The new row goes to the end: 25 standard rows make it number 25, counted from zero. It
    // becomes the current row, and the editor is back in set mode.
    ASSERT_EQ(table->rowCount(), 26);
    EXPECT_EQ(table->verticalHeaderItem(25)->text(), "FILTER");
    EXPECT_EQ(cell("FILTER"), "6.5");
    EXPECT_EQ(cell("FILTER", 1), "TDOUBLE");
    EXPECT_EQ(cell("FILTER", 2), "");
    EXPECT_EQ(keys->currentIndex(), 25);
    EXPECT_EQ(table->currentRow(), 25);
    EXPECT_EQ(setBtn->text(), "Set");
    EXPECT_EQ(ix.fitHeaderEditMode, 1);
    EXPECT_TRUE(deleteBtn->isEnabled());
    EXPECT_FALSE(doubleBtn->isEnabled());
    expectConsistent();

    // The refusal also covers a lower-case spelling, and the message repeats the keyword as it was
    // typed.
    for (const char* k : {"NAXIS3", "BZERO", "extend"}) {
        typeKeyword(k);
        ASSERT_EQ(setBtn->text(), "Add") << k;
        setBtn->click();
        EXPECT_EQ(table->rowCount(), 26) << k;
        QMessageBox* box = dlg->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr) << k;
        EXPECT_TRUE(box->text().contains(QString(k))) << qPrintable(box->text());
        // The box is a child of the dialog and stays there after the click returns. It has to be
        // deleted, or the next round's findChild could return this one with the old keyword in it.
        delete box;
    }
    expectConsistent();
}

TEST_F(FitHeaderTest, DeleteRemovesTheRowAndItsEntryUntilTheTableIsEmpty)
{
    loadDefaults();
    keys->setCurrentIndex(row("OBJECT"));
    deleteBtn->click();
    EXPECT_EQ(row("OBJECT"), -1);
    EXPECT_EQ(table->rowCount(), 24);
    expectConsistent();
    // The row that moved up is the one shown now.
    EXPECT_EQ(keys->currentText(), "TELESCOP");

    // Two clicks with no choice made in between empty the table, because after each deletion a
    // remaining row becomes the chosen one.
    load(" ,V,D,De\nOBJECT,M1,TSTRING,\nAUTHOR,me,TSTRING,\n");
    deleteBtn->click();
    deleteBtn->click();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(keys->count(), 0);
    // An empty table still takes new rows.
    EXPECT_EQ(setBtn->text(), "Add");
    // With no row left the editor is already in add mode, and the first keyword typed becomes row
    // 0.
    typeKeyword("OBJECT");
    value->setPlainText("M2");
    setBtn->click();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell("OBJECT"), "M2");
    expectConsistent();
}

TEST_F(FitHeaderTest, ALanguageChangeKeepsEveryRow)
{
    loadDefaults();
    const FitHeaderRows before = dlg->rows();
    dlg->resetUI();
    EXPECT_EQ(dlg->rows(), before);
    expectConsistent();
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Value");
    // A language change in the middle of adding must not fall back to set mode: the button keeps
    // its Add label while FILTER is still waiting to be added.
    keys->setCurrentIndex(row("OBJECT"));
    typeKeyword("FILTER");
    dlg->resetUI();
    EXPECT_EQ(setBtn->text(), "Add");
}

TEST_F(FitHeaderTest, TheListFileKeepsTheRowsThroughARestart)
{
    loadDefaults();
    keys->setCurrentIndex(row("OBJECT"));
    // The comma and the quotes have a meaning of their own in a CSV file, and the last two
    // characters lie outside Latin-1, so the value only survives if the file quotes and encodes it
    // properly.
    value->setPlainText(QString::fromUtf8("NGC 2024, \"Flame\" \u706b\u7130"));
    setBtn->click();
    keys->setCurrentIndex(row("EXPTIME"));
    value->setPlainText("30");
    setBtn->click();
    typeKeyword("FILTER");
    value->setPlainText("Ha");
    setBtn->click();
    const QString file = dir.path() + "/FITHEADER.csv";
    dlg->saveCsv(file);

    // A second editor stands in for the restart: it knows nothing but what the file holds.
    FitHeader next;
    next.loadCsv(file);
    const FitHeaderRows rows = next.rows();
    ASSERT_EQ(rows.size(), 26);
    EXPECT_EQ(rows.at(rows.indexOf("OBJECT")).value, QString::fromUtf8("NGC 2024, \"Flame\" \u706b\u7130"));
    EXPECT_EQ(rows.at(rows.indexOf("OBJECT")).type, "TSTRING");
    // The 30 typed for EXPTIME is dropped while the text for OBJECT is kept; the row itself comes
    // back with an empty value.
    EXPECT_EQ(rows.at(rows.indexOf("EXPTIME")).value, "");
    EXPECT_EQ(rows.at(25).keyword, "FILTER");
    EXPECT_EQ(rows.at(25).value, "");  // values the list keeps are a fixed few
    EXPECT_EQ(rows.at(25).type, "TSTRING");

    // A file of only the header line still gives the standard rows.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(" ,Value,DataType,Description\n");
    f.close();
    next.loadCsv(file);
    EXPECT_EQ(next.rows(), FitHeaderRows::defaults());
    QFile::remove(file);
    next.loadCsv(file);
    EXPECT_EQ(next.rows().size(), 25);
}

// The writer runs on another thread but needs rows that live in widgets, which only the GUI thread
// may touch. This thread therefore has to keep handling events while the file is being written.
TEST_F(FitHeaderTest, WritersOnAWorkerThreadReadTheTableOnTheGuiThread)
{
    loadDefaults();
    keys->setCurrentIndex(row("OBJECT"));
    value->setPlainText("M8");
    setBtn->click();

    QStringList notices;
    bool onGuiThread = true;
    setFitsUserNotifier([&](const QString& t) {
        notices << t;
        // One notice on a wrong thread turns the flag false for good, whatever comes after it.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    });
    ix.imageX = 8;
    ix.imageY = 4;
    ix.IgnoreOverScanArea = 0;
    const QString file = dir.path() + "/plan.fit";
    // An empty file already stands under the wanted name, which forces the writer to choose
    // plan-2.fit and to send its notice.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    FitsWriteResult result;
    // 8 * 4 = 32 pixels, the size set in the shared state above.
    std::vector<uint16_t> frame(32, 1000);
    QEventLoop loop;
    QThread* worker = QThread::create([&] { result = FITWrite(dlg.get(), file, frame.data()); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Waiting for the thread directly would block the GUI thread that the worker needs for the
    // rows, and neither would go on. The finished signal reaches the loop as a queued event, so a
    // worker that ends early still stops it.
    loop.exec();
    worker->wait();
    delete worker;
    // Delivers notices that may still be queued for this thread before they are counted.
    QCoreApplication::processEvents();
    // The notifier holds references to local variables, so it is taken out before the checks
    // below, which can leave the function early.
    setFitsUserNotifier(nullptr);

    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.path, dir.path() + "/plan-2.fit");
    EXPECT_EQ(notices, QStringList {"Warn:File exist.Automatic Rename " + dir.path() + "/plan-2.fit"});
    EXPECT_TRUE(onGuiThread);

    fitsfile* f = nullptr;
    int status = 0;
    char object[FLEN_VALUE] = {};
    // The diskfile call takes the path literally, without the library's extended file name syntax,
    // so brackets in a folder name do no harm. The status is passed through all three calls and
    // keeps the first error, so one check at the end is enough.
    fits_open_diskfile(&f, QFile::encodeName(result.path).constData(), READONLY, &status);
    fits_read_key_str(f, "OBJECT", object, nullptr, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(object, "M8");
}

}  // namespace

// The list file across a load and the close's save: a file whose rows did not
// change stays byte for byte; one that the load had to mend is rewritten with
// the previous file kept as FITHEADER.csv.bak.
TEST_F(FitHeaderTest, DamagedListFileIsNeverMadeWorseByTheClose)
{
    // The damaged files are all made from the text of the standard rows, so each differs from a
    // good file by one known fault.
    const FitHeaderRows defs = FitHeaderRows::defaults();
    const QByteArray clean = defs.toCsv({"Value", "DataType", "Description"});
    QByteArray withNul = clean;
    // The zero byte lands in the middle of a description, and a row of the user's own follows at
    // the end. All 26 rows must still be read: text behind a zero byte is not lost.
    withNul.insert(withNul.indexOf("does file conform"), QByteArray(1, '\0'));
    withNul += "FILTER,,TSTRING,my own row\n";
    QByteArray latin1 = clean;
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // of the next letters would be read as part of it.
    latin1.replace("name of observed object", "Objekt gr\xf6\xdf"
                                              "er Nebel");
    QByteArray binary;
    // 37 is odd, so the low byte runs through all 256 values, twice in 512 steps: 11, 48, 85 and
    // so on. Zero bytes, line breaks and commas are all among them, and the content is the same on
    // every run.
    for (int i = 0; i < 512; ++i)
        binary += char((i * 37 + 11) & 0xff);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool rewritten;  // the close writes a new file and keeps the old one as .bak
        // The number of rows expected after loading, or -1 where it is not checked.
        int rows;
    };
    const Case cases[] = {
        {"clean", clean, false, 25},
        {"zero byte", withNul, false, 26},
        {"Windows-1252 text", latin1, false, 25},
        {"empty", QByteArray(), true, 25},
        {"binary", binary, true, -1},  // its bytes read as rows of their own
        {"header only", " ,Value,DataType,Description\n", true, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.path() + "/FITHEADER.csv";
        // A backup left by the round before would otherwise pass for one made by this save.
        QFile::remove(file + ".bak");
        {
            // The inner block closes the file, so its bytes are on disk before the editor reads
            // them.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        FitHeader d;
        d.loadCsv(file);
        if (c.rows >= 0) {
            EXPECT_EQ(d.rows().size(), c.rows);
        }
        // Whatever the file held, each standard keyword must have a row after loading.
        for (const FitHeaderRow& r : defs.rows())
            EXPECT_GE(d.rows().indexOf(r.keyword), 0) << r.keyword.toStdString();
        d.saveCsv(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (c.rewritten) {
            QFile bak(file + ".bak");
            ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
            EXPECT_EQ(bak.readAll(), c.bytes);
            FitHeader again;
            again.loadCsv(file);
            // sameInFile is used in place of plain equality, because a save drops some values and
            // the rows read back can differ in those.
            EXPECT_TRUE(again.rows().sameInFile(d.rows()));
        } else {
            EXPECT_EQ(after, c.bytes);
            EXPECT_FALSE(QFile::exists(file + ".bak"));
        }
    }

    // A change after a damaged read rewrites, keeping the damaged file.
    const QString file = dir.path() + "/FITHEADER.csv";
    QFile::remove(file + ".bak");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(withNul);
    }
    FitHeader d;
    d.loadCsv(file);
    d.keyList.clear();
    d.valueList.clear();
    d.typeList.clear();
    d.descriptionList.clear();
    // The lists are already empty here, so this copy has to come from the table, which still shows
    // the loaded rows. The order works only as long as rows() does not read the lists.
    FitHeaderRows rows = d.rows();
    rows.setValue("OBJECT", "M 31");
    for (const FitHeaderRow& r : rows.rows()) {
        d.keyList << r.keyword;
        d.valueList << r.value;
        d.typeList << r.type;
        d.descriptionList << r.description;
    }
    d.rebuildTable();
    d.saveCsv(file);
    QFile bak(file + ".bak");
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    // The backup is the file as it was found, zero byte included, and not a tidied copy of it.
    EXPECT_EQ(bak.readAll(), withNul);
    FitHeader again;
    again.loadCsv(file);
    EXPECT_EQ(again.rows().at(again.rows().indexOf("OBJECT")).value, "M 31");
    // The user's own row stood behind the damaged place and comes through the rewrite with its
    // description.
    EXPECT_EQ(again.rows().at(again.rows().indexOf("FILTER")).description, "my own row");
}
