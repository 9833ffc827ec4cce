// The Preview, Focus and Capture sections and the work-mode switch with a
// connected simulated camera: what reaches the camera at once (the
// simulator's journal) and what is only stored for the next exposure.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"
#include "testSupport.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

namespace {

// A small sensor keeps the frame buffers small.
const char* const kMono =
    "{\"profile\": \"cooled-mono\", \"readModes\": [{\"name\": \"Small\", \"width\": 800, \"height\": 600,"
    " \"effective\": [8, 8, 784, 584], \"overscan\": [0, 0, 8, 600]}],"
    " \"controls\": {\"CONTROL_GAIN\": {\"min\": 0, \"max\": 100, \"step\": 1, \"value\": 0},"
    " \"CONTROL_OFFSET\": {\"min\": 0, \"max\": 255, \"step\": 1, \"value\": 0}}}";
// The null entry takes the speed control away from the camera, which the tests see as
// DownloadSpeed not being available.
const char* const kColourNoSpeed =
    "{\"profile\": \"colour-cmos\", \"bayerPattern\": 2, \"readModes\": [{\"name\": \"Small\", \"width\": 640,"
    " \"height\": 480, \"effective\": [0, 0, 640, 480], \"overscan\": [0, 0, 0, 0]}],"
    " \"controls\": {\"CONTROL_SPEED\": null}}";

// Fixture for one window on one simulated camera. A test calls start() with its camera, which
// leaves Preview open, then uses mark() before an action and sent() or calls() after it to see
// what that action passed to the library.
struct SimWorkModes : ::testing::Test {
    void SetUp() override { }
    // The order matters: the configuration and the environment are in place before the library is
    // loaded, the application folder is set before the window is built, and the library is
    // initialised before the connection is requested.
    void start(const char* camera)
    {
        ASSERT_TRUE(dir.isValid());
        journal = dir.filePath("journal.txt");
        const QString config = dir.filePath("cameras.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\"cameras\": [") + camera + "]}");
        f.close();
        qputenv("KAVRIN_SIM_CONFIG", config.toLocal8Bit());
        qputenv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
        qputenv("KAVRIN_SIM_TIME_SCALE", "50");

        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        // Borrowed from the management menu, which is there once the window has been built; the
        // fixture does not own it.
        p = mgrMenu->ui;
        window->requestConnection(StreamSingle);
        ASSERT_NE(camHandle, nullptr);
        ASSERT_TRUE(ix.camConnected);
        if (!p->head_preview->isCheckable()) {
            // Stand-in for the panel's own connect handling where it is not
            // built yet: the heads usable, the ranges of the camera, Preview open.
            for (QPushButton* head : {p->head_preview, p->head_focus, p->head_capture})
                head->setCheckable(true);
            // Setting a range can move a slider's value into it and emit valueChanged, so the
            // signals are blocked to keep this setup from acting like a user's change.
            for (QSlider* s : {p->hSlider_gain_preview, p->hSlider_gain_focus, p->hSlider_gain_capture}) {
                const QSignalBlocker quiet(s);
                s->setRange(int(ix.Gain.min), int(ix.Gain.max));
            }
            for (QSlider* s : {p->hSlider_offset_preview, p->hSlider_offset_focus, p->hSlider_offset_capture}) {
                const QSignalBlocker quiet(s);
                s->setRange(int(ix.Offset.min), int(ix.Offset.max));
            }
            p->head_preview->click();
        }
        ASSERT_EQ(ix.workMode, int(WorkPreview));
        // The journal writes the handle as the first argument of a call, in the form %p gives;
        // sent() compares against this text.
        handle = QString::asprintf("%p", camHandle);
    }
    // The window goes first, while the library it works with is still loaded; then the library's
    // resources are released and the library itself. The variables are cleared so that the next
    // test does not inherit this camera.
    void TearDown() override
    {
        window.reset();
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        for (const char* v : {"KAVRIN_SIM_CONFIG", "KAVRIN_SIM_JOURNAL", "KAVRIN_SIM_TIME_SCALE"})
            qunsetenv(v);
    }

    // Reads the whole journal anew on each call, and gives an empty list when it cannot be opened.
    // Without SkipEmptyParts the empty piece after the last newline would count as a line, and
    // mark() would then skip the first call after it.
    QStringList journalLines() const
    {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Marks the journal's end: sent() counts only calls after it.
    void mark() { seen = journalLines().size(); }
    // Calls of `entry` after the mark whose arguments after the handle are `args`.
    int sent(const char* entry, const QString& args) const
    {
        // The closing parenthesis belongs to the compared text: "6, 2" must not match a call with
        // "6, 20". What follows it on the line is ignored.
        const QString head = QString::fromLatin1(entry) + "(" + handle + ", " + args + ")";
        const QStringList lines = journalLines().mid(seen);
        int n = 0;
        for (const QString& l : lines)
            n += l.startsWith(head) ? 1 : 0;
        return n;
    }
    // Counts calls of `entry` after the mark whatever their handle and arguments, for checks that
    // nothing was sent at all.
    int calls(const char* entry) const
    {
        int n = 0;
        for (const QString& l : journalLines().mid(seen))
            n += l.startsWith(QString::fromLatin1(entry) + "(") ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    QString journal;
    QString handle;
    // Number of journal lines before the mark; 0 means the whole journal counts, including the
    // calls made by the connect.
    int seen = 0;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
};

}  // namespace

TEST_F(SimWorkModes, PreviewSendsGainAndOffsetAndNothingAppliedLetsZeroThrough)
{
    start(kMono);
    // Opening Preview sent both, whatever the camera had.
    const QString gain = QString("6, %1").arg(ix.Gain.value);
    const QString offset = QString("7, %1").arg(ix.Offset.value);
    EXPECT_GE(sent("SetKAVRINParam", gain), 1);
    EXPECT_GE(sent("SetKAVRINParam", offset), 1);
    EXPECT_EQ(ix.Gain.lastApplied, ix.Gain.value);
    p->head_focus->click();
    // Marked after Focus has opened, so that only the calls made by reopening Preview are counted.
    mark();
    p->head_preview->click();
    EXPECT_GE(sent("SetKAVRINParam", gain), 1);
    EXPECT_GE(sent("SetKAVRINParam", offset), 1);

    // As a connect leaves the records: nothing applied, so a gain and an
    // offset of 0 are sent like any other value.
    p->head_focus->click();
    {
        // A slider signals only a change, so it is first moved off 0 without a signal; the later
        // setValue(0) is then certain to reach the handler.
        const QSignalBlocker quiet(p->hSlider_gain_focus);
        p->hSlider_gain_focus->setValue(7);
    }
    // The cleared state has to differ from an applied 0, or the zeros below would be taken for
    // values the camera already has and be held back.
    ix.Gain.clearApplied();
    ix.Offset.clearApplied();
    mark();
    p->hSlider_gain_focus->setValue(0);
    p->lineEdit_offset_focus->setText(QStringLiteral("0"));
    EXPECT_EQ(sent("SetKAVRINParam", "6, 0"), 1);
    EXPECT_EQ(sent("SetKAVRINParam", "7, 0"), 1);
    EXPECT_EQ(ix.Gain.lastApplied, 0.0);
    EXPECT_EQ(ix.Offset.lastApplied, 0.0);
}

TEST_F(SimWorkModes, GainAndOffsetGoOutOnlyWhenTheyDifferFromWhatWasApplied)
{
    start(kMono);
    struct Row {
        QPushButton* head;
        QSlider* gain;
        QLineEdit* offsetEdit;
    };
    const Row rows[] = {
        {p->head_preview, p->hSlider_gain_preview, p->lineEdit_offset_preview},
        {p->head_focus, p->hSlider_gain_focus, p->lineEdit_offset_focus},
        {p->head_capture, p->hSlider_gain_capture, p->lineEdit_offset_capture},
    };
    // Each section gets a gain of its own (10, 20, 30), so the value always differs from the one
    // the section before it applied.
    int g = 10;
    for (const Row& r : rows) {
        // Preview is open already after start(), and a click on a checked head would toggle it.
        if (!r.head->isChecked())
            r.head->click();
        const std::string name = r.head->objectName().toStdString();
        mark();
        r.gain->setValue(g);
        EXPECT_EQ(sent("SetKAVRINParam", QString("6, %1").arg(g)), 1) << name;
        EXPECT_EQ(ix.Gain.lastApplied, double(g)) << name;
        // The line edit with the applied value: nothing to send.
        mark();
        r.offsetEdit->setText(QString::number(int(ix.Offset.lastApplied)));
        EXPECT_EQ(calls("SetKAVRINParam"), 0) << name;
        // The text is limited to the camera's range and written back as 255. Preview sends it and
        // records it as applied; in Focus and Capture the limited value equals that record, so no
        // call follows.
        r.offsetEdit->setText(QStringLiteral("500"));  // above the camera's 255
        EXPECT_EQ(r.offsetEdit->text(), QStringLiteral("255")) << name;
        // Sent by the first section; the others find it applied already.
        EXPECT_EQ(sent("SetKAVRINParam", "7, 255"), r.head == p->head_preview ? 1 : 0) << name;
        g += 10;
    }
}

TEST_F(SimWorkModes, ARefusedGainStaysUnappliedAndIsSentAgain)
{
    start(kMono);
    QSlider* gain = p->hSlider_gain_focus;
    p->head_focus->click();
    gain->setValue(20);
    ASSERT_EQ(ix.Gain.lastApplied, 20.0);
    {
        // A range wider than the camera's: the camera refuses 150.
        const QSignalBlocker quiet(gain);
        // The applied 20 lies inside the wider range, so the slider keeps it and the next move is
        // a real change.
        gain->setRange(0, 200);
    }
    mark();
    gain->setValue(150);
    EXPECT_EQ(sent("SetKAVRINParam", "6, 150"), 1);
    // The two fields part here: `value` holds what was asked for, `lastApplied` what the camera
    // last accepted. Recording the refused 150 as applied would keep it from being sent again.
    EXPECT_EQ(ix.Gain.value, 150.0);
    EXPECT_EQ(ix.Gain.lastApplied, 20.0);
    // This also moves the slider away from 150, without which setting 150 again would signal
    // nothing.
    gain->setValue(20);  // what the camera has: nothing to send
    EXPECT_EQ(sent("SetKAVRINParam", "6, 20"), 0);
    gain->setValue(150);
    // The mark has not moved since the first try, so both attempts are counted.
    EXPECT_EQ(sent("SetKAVRINParam", "6, 150"), 2);
}

TEST_F(SimWorkModes, PreviewAndFocusExposureGoOutAtOnceCaptureWaitsForTheExposure)
{
    start(kMono);
    mark();
    // The step over 251 is needed because a slider set to the value it has stays silent. Slider
    // milliseconds go out as microseconds: 250 becomes 250000, under control number 8.
    p->hSlider_exposure_preview->setValue(250);
    p->hSlider_exposure_preview->setValue(251);
    p->hSlider_exposure_preview->setValue(250);
    EXPECT_EQ(sent("SetKAVRINParam", "8, 250000"), 2);  // sent again though the camera had it
    EXPECT_EQ(ix.ExpTime.lastApplied, 250000.0);
    mark();
    // Typed text takes another path than the slider: 300 is stored as 300000 microseconds, and
    // nothing is sent yet.
    p->lineEdit_exposure_preview->setText(QStringLiteral("300"));
    EXPECT_EQ(ix.ExpTime.value, 300000.0);
    EXPECT_EQ(calls("SetKAVRINParam"), 0);

    p->head_focus->click();
    mark();
    p->hSlider_exposure_focus->setValue(120);
    EXPECT_EQ(sent("SetKAVRINParam", "8, 120000"), 1);

    p->head_capture->click();
    mark();
    p->pBtn_expUnit_capture->click();
    p->hSlider_exposure_capture->setValue(42);
    // Replaces the slider's exposure: ten minutes are 600 s, or 600000000 microseconds.
    mgrMenu->setCaptureExp10min();
    p->bin2x2->click();
    // Inverting the box makes its handler run whichever state it started in.
    p->checkBox_highSpeed->setChecked(!p->checkBox_highSpeed->isChecked());
    EXPECT_EQ(ix.ExpTime.value, 600000000.0);
    EXPECT_EQ(ix.binx, 2u);
    // Exposure, binning and speed have all changed by now, yet only the stored values moved; none
    // of the three entries was called.
    EXPECT_EQ(calls("SetKAVRINParam"), 0);
    EXPECT_EQ(calls("SetKAVRINBinMode"), 0);
    EXPECT_EQ(calls("SetKAVRINResolution"), 0);
}

TEST_F(SimWorkModes, EachModeWantsItsBinningAndRegionOfTheCamera)
{
    start(kMono);
    // With a width of 0 the comparisons of the divided sizes below would hold without proving
    // anything.
    ASSERT_GT(ix.minWidth, 0u);
    const uint32_t w = ix.minWidth, h = ix.minHeight;
    // Preview takes the camera's largest binning, and its region is the full size divided by it,
    // rounded down.
    EXPECT_EQ(ix.binx, ix.maxBinX);
    EXPECT_EQ(ix.roi.sizex, w / ix.maxBinX);
    EXPECT_EQ(ix.roi.sizey, h / ix.maxBinY);
    EXPECT_EQ(ix.DownloadSpeed.value, 1.0);

    p->head_focus->click();
    EXPECT_EQ(ix.binx, 1u);

    // Both choices are made while Focus is open, so the values checked below show that opening
    // Capture picks them up.
    p->bin3x3->setChecked(true);
    p->checkBox_highSpeed->setChecked(false);
    p->head_capture->click();
    EXPECT_EQ(ix.binx, 3u);
    EXPECT_EQ(ix.roi.sizex, w / 3);
    EXPECT_EQ(ix.roi.sizey, h / 3);
    EXPECT_EQ(ix.DownloadSpeed.value, 0.0);
    // With Capture open, the box changes the stored speed directly, without reopening the section.
    p->checkBox_highSpeed->setChecked(true);
    EXPECT_EQ(ix.DownloadSpeed.value, 1.0);
}

TEST_F(SimWorkModes, ColourAndSpeedFollowTheCamerasCapabilities)
{
    start(kColourNoSpeed);
    ASSERT_TRUE(ix.isColor);
    EXPECT_FALSE(ix.DownloadSpeed.available);
    QComboBox* colour = p->comboBox_color_capture;
    if (colour->count() == 0) {
        // Stand-in for the panel's connect handling: the colour choices.
        const QSignalBlocker quiet(colour);
        // Filling an empty combo box selects its first entry, "ON", and signals it; blocked, this
        // does not switch the conversion on.
        colour->addItems({"ON", "OFF", "Bayer GBBR", "Bayer GRBG", "Bayer BGGR", "Bayer RGBR"});
        colour->setCurrentText(QStringLiteral("OFF"));
        // The handler did not run for the blocked change, so the remembered choice is set by hand
        // to agree with the box.
        mgrMenu->lastBayer = QStringLiteral("OFF");
    }
    p->head_capture->click();
    colour->setCurrentText(QStringLiteral("ON"));
    EXPECT_EQ(ix.ConvertColor, 1);
    EXPECT_EQ(ix.bayerPattern, ix.camBayerPattern);
    EXPECT_EQ(ix.camBayerPattern, 2);
    // Binning switches the conversion off and locks the box. Going back to 1x1 restores the "ON"
    // chosen before, without a new selection.
    p->bin2x2->click();
    EXPECT_EQ(ix.ConvertColor, 0);
    EXPECT_FALSE(colour->isEnabled());
    p->bin1x1->click();
    EXPECT_EQ(colour->currentText(), QStringLiteral("ON"));
    EXPECT_EQ(ix.ConvertColor, 1);

    // Without a speed control the capture reads out slowly, box or not.
    p->head_preview->click();
    // Checked while Preview is open: opening Capture then has to look at the missing speed control
    // before the box, and ends at 0.
    p->checkBox_highSpeed->setChecked(true);
    p->head_capture->click();
    EXPECT_EQ(ix.DownloadSpeed.value, 0.0);
}

// The three sections on screen. With TARVO_SCREENSHOT_DIR set, each state is
// saved as a picture (under Xvfb: what the X server shows).
TEST_F(SimWorkModes, TheThreeSectionsOnScreen)
{
    start(kMono);
    window->resize(1250, 800);
    // isVisible() is true only for widgets of a window that is shown, so the checks below need
    // this even when no pictures are saved.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QByteArray folder = qgetenv("TARVO_SCREENSHOT_DIR");
    // The wait runs the event loop so that pending painting is done before the grab. On X11 the
    // whole screen is taken, window 0 being the root; elsewhere the window draws itself into the
    // picture.
    auto shot = [&](const char* name) {
        QTest::qWait(200);
        if (folder.isEmpty())
            return;
        QPixmap pic = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? window->windowHandle()->screen()->grabWindow(0)
                          : window->grab();
        pic.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    };
    struct Step {
        QPushButton* head;
        QWidget* content;
        const char* file;
    };
    const Step steps[] = {
        {p->head_preview, p->widget_preview, "workmode_1_preview.png"},
        {p->head_focus, p->widget_focus, "workmode_2_focus.png"},
        {p->head_capture, p->widget_capture, "workmode_3_capture.png"},
    };
    for (const Step& st : steps) {
        if (!st.head->isChecked())
            st.head->click();
        if (st.head == p->head_preview) {
            p->hSlider_gain_preview->setValue(20);
            p->hSlider_exposure_preview->setValue(250);
        } else if (st.head == p->head_capture) {
            p->bin2x2->click();
            mgrMenu->setCaptureExp30s();
        }
        // After each step all three sections are checked, not just the opened one: one is open
        // with its content visible, the other two are closed and hidden.
        for (const Step& other : steps) {
            const bool open = other.head == st.head;
            EXPECT_EQ(other.head->isChecked(), open) << st.file;
            EXPECT_EQ(other.content->isVisible(), open) << st.file;
        }
        EXPECT_EQ(window->ui->widgetFocusAssistant->isVisible(), st.head == p->head_focus) << st.file;
        shot(st.file);
    }
    // Capture was the last step, so its 30 s preset is still showing: the unit, the bare number in
    // the edit, and both together in the label.
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("s"));
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("30"));
    EXPECT_EQ(p->label_exposure_capture->text(), QStringLiteral("30s"));
}

// Preview, then three captures, as a user takes them, with the real camera
// frames drawn. With TARVO_SCREENSHOT_DIR set, each step is saved as a picture.
TEST_F(SimWorkModes, PreviewThenThreeCapturesOnScreen)
{
    // Any non-empty value selects the colour camera; its text is not looked at.
    const QByteArray colour = qgetenv("TARVO_SCREENSHOT_COLOUR");
    // One read mode, so the connect asks nothing.
    start(colour.isEmpty()
              ? "{\"profile\": \"cooled-mono\", \"starCount\": 2500, \"readModes\": [{\"name\": \"Main\","
                " \"width\": 1600, \"height\": 1200, \"effective\": [16, 8, 1576, 1184], \"overscan\": [0, 0, 16, "
                "1200]}]}"
              : "{\"profile\": \"colour-cmos\", \"starCount\": 2500, \"readModes\": [{\"name\": \"Main\","
                " \"width\": 1600, \"height\": 1200, \"effective\": [0, 0, 1600, 1200], \"overscan\": [0, 0, 0, 0]}]}");
    window->resize(1250, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QByteArray folder = qgetenv("TARVO_SCREENSHOT_DIR");
    auto shot = [&](const QString& name) {
        QTest::qWait(200);
        if (folder.isEmpty())
            return;
        QPixmap pic = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? window->windowHandle()->screen()->grabWindow(0)
                          : window->grab();
        pic.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    };
    const QString tag = colour.isEmpty() ? QStringLiteral("mono") : QStringLiteral("colour");

    p->hSlider_exposure_preview->setValue(500);
    p->pBtn_preview->click();
    // The frame is ready as soon as click() returns, so the test needs no wait of its own.
    // `frameMode` tells which mode the frame was taken in.
    EXPECT_EQ(ix.frameStatus.load(), int(FrameReady));
    EXPECT_EQ(ix.frameMode, int(WorkPreview));
    shot(tag + "_1_preview.png");

    p->head_capture->click();
    ASSERT_EQ(ix.workMode, int(WorkCapture));
    p->bin1x1->click();
    mgrMenu->setCaptureExp10s();
    // Set directly on the shared state, without going through the list in the panel.
    ix.AutoStretchMode = 4;  // background level
    for (int i = 1; i <= 3; ++i) {
        p->pBtn_capture->click();
        ASSERT_EQ(ix.frameStatus.load(), int(FrameReady)) << "capture " << i;
        EXPECT_EQ(ix.frameMode, int(WorkCapture));
        // Clicked once, when the first captured frame is there; the two captures after it run with
        // the setting it leaves.
        if (i == 1)
            p->pBtn_auto_histogram->click();
        // The preview picture has number 1, so captures 1 to 3 are saved as 2 to 4, for example
        // mono_2_capture.png.
        shot(tag + QStringLiteral("_%1_capture.png").arg(i + 1));
    }
    // Captured with 1x1 binning, so the shown frame has the full width and not the reduced one of
    // the preview.
    EXPECT_EQ(ix.showImageX, ix.minWidth);
}
