// The dark-frame library tool's generated plan and the live calibration
// dialog's switching, with calibration files in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/ixState.h"
#include "image/liveFrame.h"
#include "image/fitsFile.h"
#include "image/liveSave.h"
#include "planner/darkFrameTool.h"
#include "planner/frameToolCapCal.h"
#include "planner/frameToolCal.h"
#include "planner/planFile.h"
#include "ui_darkFrameTool.h"
#include "ui_frameToolCal.h"
#include "ui_frameToolCapCal.h"

namespace {

// The format of the frames streaming now, as the live thread publishes it.
void streamFrames(uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels)
{
    // The four plain fields and the packed format are filled from the same numbers, so a reader of
    // either one sees the same frame.
    ix.imageX = width;
    ix.imageY = height;
    ix.imageBpp = bpp;
    ix.imageChannels = channels;
    ix.liveFrameFormat = live::Format {width, height, bpp, channels}.pack();
}

// Runs the trigger and returns "title: text" for every message box it found open, in order of
// appearance; an empty list means that none was seen. A modal box holds the trigger inside its own
// event loop, so the boxes have to be closed from a timer that keeps firing in that loop.
QStringList answerBoxes(const std::function<void()>& trigger)
{
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // With no modal widget open the cast gives null and the tick does nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + ": " + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    // The timer has to run before the trigger, which does not return until its box is closed.
    poll.start();
    trigger();
    poll.stop();
    return seen;
}

// Joins the row's numbers with commas, so one comparison covers the whole row and a failure prints
// all of it.
QString rowText(const DarkLibraryRow& r)
{
    QStringList s;
    for (int v : r)
        s << QString::number(v);
    return s.join(',');
}

}  // namespace

// Exposure is the outer loop and gain the inner one: exposures 10 and 30 with gains 0 and 70 give
// (10, 0), (10, 70), (30, 0), (30, 70). With either list empty there is nothing to combine and no
// row comes out.
TEST(DarkLibraryPlan, RowsInExposureThenGainOrder)
{
    EXPECT_TRUE(darkLibraryRows({}, {0, 10}, 0).isEmpty());
    EXPECT_TRUE(darkLibraryRows({10}, {}, 0).isEmpty());
    const QList<DarkLibraryRow> rows = darkLibraryRows({10, 30}, {0, 70}, 2);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rowText(rows[0]), "1,10,20,2,0,0,1,0");
    EXPECT_EQ(rowText(rows[1]), "1,10,20,2,0,70,1,0");
    EXPECT_EQ(rowText(rows[3]), "1,30,20,2,0,70,1,0");
    // Each row's text starts with a line break and an extra leading 1, so the text opens with an
    // empty line, while no rows give an empty string.
    EXPECT_EQ(darkLibraryPlanText(darkLibraryRows({10, 30}, {0}, 2)), "\n1,1,10,20,2,0,0,1,0\n1,1,30,20,2,0,0,1,0");
    EXPECT_EQ(darkLibraryPlanText({}), "");
}

TEST(DarkLibraryPlan, TheFormsBoxesGiveTheRows)
{
    DarkFrameTool tool;
    Ui::DarkFrameTool* u = tool.ui;
    EXPECT_EQ(tool.size(), QSize(472, 248));
    EXPECT_TRUE(u->radioButton_filter0->isChecked());
    EXPECT_TRUE(u->checkBox_gain_0->isChecked());
    EXPECT_FALSE(u->checkBox_gain_10->isChecked());
    EXPECT_TRUE(u->checkBox_exp_600S->isChecked());
    EXPECT_FALSE(u->checkBox_exp_1200S->isChecked());
    EXPECT_EQ(u->checkBox_exp_120S->text(), "2min");

    // The tool writes its file in the working folder; the planner side is
    // covered by the plan tests.
    const QString path = QDir::current().absoluteFilePath("darkframetool.PLN");
    // Seven exposures with one gain make seven rows. The text's opening line break adds an empty
    // line in front, so eight lines are read back and the 600 row is the last, at index 7, with
    // its eight numbers behind the leading 1.
    const QList<DarkLibraryRow> rows = darkLibraryRows({10, 30, 60, 120, 180, 300, 600}, {0}, 0);
    ASSERT_TRUE(tool.writePlanFile(path, rows.size(), rows));
    const PlanFileContent c = readPlanFile(path);
    ASSERT_EQ(c.status, PlanFileStatus::Ok);
    const QList<QStringList> lines = planLines(c.text);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringList({""}));
    EXPECT_EQ(lines[7].join(','), "1,1,600,20,0,0,0,1,0");
    EXPECT_EQ(lines[7].size(), 9);
}

// A live stream of 8 by 4 pixels, 16-bit mono, described in the shared state with no camera behind
// it, and a fresh calibration dialog for each test.
class LiveCalibration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ix.reset();
        ix.maxWidth = 8;
        ix.maxHeight = 4;
        // Room for three values per pixel, 96 in each buffer. Both are zeroed below, so a value a
        // test finds there was put there by the dialog.
        ASSERT_TRUE(ix.darkFrame.allocate(8 * 4 * 3));
        ASSERT_TRUE(ix.flatFrame.allocate(8 * 4 * 3));
        ix.darkFrame.zero();
        ix.flatFrame.zero();
        streamFrames(8, 4, 16, 1);
        dlg_ = std::make_unique<FrameToolCal>();
    }
    void TearDown() override
    {
        // The dialog is destroyed while the shared state is still as the test left it; the reset
        // for the next test comes after.
        dlg_.reset();
        ix.reset();
    }

    // Writes a 16-bit mono file with every pixel at one value and returns its full path. The
    // default size is that of the fixture's stream, so a file is refused for its format only if
    // the caller passes another size. An older file of that name is removed first, as several
    // tests reuse names.
    QString write16(const char* name, uint16_t value, int w = 8, int h = 4)
    {
        const QString path = QDir::current().absoluteFilePath(name);
        QFile::remove(path);
        const std::vector<uint16_t> px(size_t(w) * h, value);
        EXPECT_TRUE(FITwrite_Live(FitHeaderRows(), path, w, h, 16, 1, px.data()).ok);
        return path;
    }
    QPushButton* button() const { return dlg_->ui->pBtn_EnableCal; }

    std::unique_ptr<FrameToolCal> dlg_;
};

TEST_F(LiveCalibration, DarkModeReadsTheDarkAndSwitchesOnAndOff)
{
    dlg_->ui->rBtn_DarkCal->setChecked(true);
    EXPECT_FALSE(dlg_->ui->pBtn_SelectFlat->isEnabled());
    EXPECT_TRUE(dlg_->ui->pBtn_SelectDark->isEnabled());
    button()->click();  // no file chosen: nothing
    EXPECT_EQ(button()->text(), "Calibration ON");

    dlg_->darkFilePath = write16("dark.fit", 300);
    button()->click();
    EXPECT_EQ(button()->text(), "Calibration OFF");
    EXPECT_TRUE(ix.darkSubtractOn.load());
    EXPECT_FALSE(ix.flatCorrectOn.load());
    // Index 31 is the last of the 8 * 4 pixels, so the file was read to its end, as 16-bit values.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(ix.darkFrame.get())[31], 300);

    // Changing the mode while on changes nothing until the next click, which
    // switches off whatever the mode.
    dlg_->ui->rBtn_FrameCal->setChecked(true);
    EXPECT_TRUE(ix.darkSubtractOn.load());
    button()->click();
    EXPECT_FALSE(ix.darkSubtractOn.load());
    EXPECT_FALSE(ix.flatCorrectOn.load());
    EXPECT_EQ(button()->text(), "Calibration ON");
}

// No mode is chosen here, so the test relies on a new dialog starting in the mode that uses all
// three files. Each table entry is flat minus bias, 1000 - 200 = 800; the dark's 100 does not
// enter it. The pixels are all equal, so the mean is 800 too.
TEST_F(LiveCalibration, FrameModeBuildsTheFlatTable)
{
    dlg_->darkFilePath = write16("dark.fit", 100);
    dlg_->flatFilePath = write16("flat.fit", 1000);
    dlg_->biasFilePath = write16("bias.fit", 200);
    EXPECT_TRUE(answerBoxes([&] { button()->click(); }).isEmpty());
    EXPECT_TRUE(ix.flatCorrectOn.load());
    EXPECT_FALSE(ix.darkSubtractOn.load());
    EXPECT_EQ(ix.flatFrame.get()[0], 800);
    EXPECT_DOUBLE_EQ(ix.flatMean[0], 800);
    button()->click();

    // A bias above the flat: entries of 1, not wrapped.
    dlg_->biasFilePath = write16("bias2.fit", 1200);
    // The click before this one switched calibration off, so this one reads the files again. 1000
    // - 1200 would wrap to 65336 in 16 bits; the entry is held at 1 instead.
    button()->click();
    EXPECT_EQ(ix.flatFrame.get()[5], 1);
    EXPECT_DOUBLE_EQ(ix.flatMean[0], 1);
    button()->click();
}

TEST_F(LiveCalibration, FilesOfAnotherFormatAreRefused)
{
    const struct {
        const char* file;
        const char* text;
    } cases[] = {{"dark", "Warning: Can not read dark FIT file"},
                 {"flat", "Warning: Can not read flat FIT file"},
                 {"bias", "Warning: Can not read bias FIT file"}};
    // Every round starts from three matching files and swaps one for a 4 by 4 image, so the
    // message must name that file.
    for (const auto& c : cases) {
        dlg_->darkFilePath = write16("d.fit", 100);
        dlg_->flatFilePath = write16("f.fit", 1000);
        dlg_->biasFilePath = write16("b.fit", 200);
        // A reference to the dialog's own path, picked by the first letter of the case's name;
        // assigning to it changes what the dialog will read.
        QString& wrong = c.file[0] == 'd'   ? dlg_->darkFilePath
                         : c.file[0] == 'f' ? dlg_->flatFilePath
                                            : dlg_->biasFilePath;
        wrong = write16("wrong.fit", 5, 4, 4);
        // Exactly one box is expected, so the click gives up at the first file it cannot use.
        EXPECT_EQ(answerBoxes([&] { button()->click(); }), QStringList({c.text})) << c.file;
        EXPECT_FALSE(ix.flatCorrectOn.load());
        EXPECT_EQ(button()->text(), "Calibration ON");
    }
    // No live frame yet: every file mismatches.
    streamFrames(0, 0, 16, 1);
    dlg_->darkFilePath = write16("d.fit", 100);
    EXPECT_EQ(answerBoxes([&] { button()->click(); }), QStringList({"Warning: Can not read dark FIT file"}));
    // 16-bit colour live frames are not calibrated: refused before any file is read.
    streamFrames(8, 4, 16, 3);
    dlg_->ui->rBtn_DarkCal->setChecked(true);
    uint8_t before = ix.darkFrame.get()[0];
    // Clicked without answerBoxes, so the refusal must not open a box that waits for an answer.
    button()->click();
    EXPECT_FALSE(ix.darkSubtractOn.load());
    EXPECT_EQ(ix.darkFrame.get()[0], before);
}

TEST(CalibrationAverage, SumsAndMeansInTheFramesOwnWidth)
{
    // The sums are 32 bits wide because two 16-bit pixels at 65535 already make 131070. The frames
    // are byte arrays with the low byte first: 0xE8, 0x03 is 1000.
    uint32_t sum[3] = {0, 0, 0};
    const uint8_t a16[6] = {0xE8, 0x03, 0xFF, 0xFF, 0x01, 0x00};  // 1000, 65535, 1
    const uint8_t b16[6] = {0xEA, 0x03, 0xFF, 0xFF, 0x02, 0x00};  // 1002, 65535, 2
    livesave::accumulate(sum, a16, 3, 16);
    livesave::accumulate(sum, b16, 3, 16);
    EXPECT_EQ(sum[1], 131070u);
    uint8_t out16[6] = {};
    livesave::average(sum, 3, 16, 2, out16);
    EXPECT_EQ(out16[0] | (out16[1] << 8), 1001);
    EXPECT_EQ(out16[2] | (out16[3] << 8), 65535);
    EXPECT_EQ(out16[4] | (out16[5] << 8), 1);  // integer division: 3 / 2

    uint32_t sum8[2] = {0, 0};
    const uint8_t c8[2] = {255, 7};
    // Three frames at 255 sum to 765, beyond 8 bits, and divide back to 255.
    for (int i = 0; i < 3; ++i)
        livesave::accumulate(sum8, c8, 2, 8);
    uint8_t out8[2] = {};
    livesave::average(sum8, 2, 8, 3, out8);
    EXPECT_EQ(out8[0], 255);
    EXPECT_EQ(out8[1], 7);

    // The exposure goes in as microseconds and is named in milliseconds with six significant
    // digits, so 1234567 becomes 1234.57. The temperature loses its fraction towards zero, -9.7 to
    // -9. The slash in the second name becomes an underscore, as it would otherwise split the file
    // name into a folder and a file.
    EXPECT_EQ(livesave::calibrationName("KV678C", "16Bits", 1920, 1080, 20000, 100, 10.5, -9.7, 1),
              "KV678C_16Bits_1920x1080_Exp20ms_Gain100_Offset10.5_Temp-9C_Repeat1.fit");
    EXPECT_EQ(livesave::calibrationName("a/b", "8Bits", 4, 2, 1234567, 0, 0, 20.2, 30),
              "a_b_8Bits_4x2_Exp1234.57ms_Gain0_Offset0_Temp20C_Repeat30.fit");
}

TEST(CalibrationCapture, WithoutALiveStreamTheCaptureEndsAndUnlocks)
{
    ix.reset();
    ASSERT_TRUE(ix.calSumBuffer.allocate(16));
    FrameToolCapCal dlg;
    dlg.ui->radioButton_CapCalBias->click();
    EXPECT_EQ(dlg.calKind, int(FrameToolCapCal::CalBias));
    const QStringList boxes = answerBoxes([&] { dlg.ui->btnStartDarkCap->click(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Warning: No live frame arrived")) << qPrintable(boxes[0]);
    EXPECT_FALSE(dlg.capturing());
    EXPECT_TRUE(dlg.ui->btnStartDarkCap->isEnabled());
    EXPECT_TRUE(dlg.ui->spinBoxDarkNum->isEnabled());
    // Both requests are back at zero, so a frame that arrives later is not taken for the capture
    // that ended.
    EXPECT_EQ(ix.calFramesWanted, 0);
    EXPECT_EQ(ix.saveRequest.load(), 0);

    // Nothing saved yet.
    EXPECT_EQ(answerBoxes([&] { dlg.ui->pushButton_OpenCalSaveDir->click(); }),
              QStringList({"Warning: Has no images be saved!"}));
    ix.reset();
}
