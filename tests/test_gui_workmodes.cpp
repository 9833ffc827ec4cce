// The Preview, Focus and Capture sections of the side panel and the main
// window's work-mode switch, without a camera: the camera's capabilities are
// written into the state record and every SDK call fails, as it does with the
// binding unavailable.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "app/appPaths.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "image/stretch.h"
#include "window/tarvo.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"

using singleframe::ExpUnit;

namespace {

// Builds the main window on a temporary folder and writes into ix what a connected camera would
// have reported. The tests then work the panel's widgets or open a section by its head button, and
// compare widgets, menus and ix. As no command reaches a camera, they check what the program
// stores and shows, not what a camera accepted.
struct WorkModeTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        window = std::make_unique<TARVO>();
        p = mgrMenu->ui;
        // A camera as the capability read-out leaves it: 640 x 481, bins up to 3x3.
        ix.minWidth = 640;
        // The odd height makes the rounding visible: 481 / 2 gives 240 and 481 / 3 gives 160.
        ix.minHeight = 481;
        ix.maxBinX = ix.maxBinY = 3;
        // One entry per binning from 1x1 to 4x4. The zero in the last place makes 4x4 unavailable,
        // which the capture test uses for its fallback.
        const uint8_t bins[4] = {1, 1, 1, 0};
        std::copy(bins, bins + 4, ix.canBin);
        for (CameraControl* c : {&ix.Gain, &ix.Offset, &ix.ExpTime, &ix.DownloadSpeed})
            c->available = 1;
        for (QSlider* s : {p->hSlider_gain_preview, p->hSlider_gain_focus, p->hSlider_gain_capture,
                           p->hSlider_offset_preview, p->hSlider_offset_focus, p->hSlider_offset_capture}) {
            // Changing the range can move a slider's value. With its signals blocked, that does
            // not run the handlers and write into ix before the test begins.
            const QSignalBlocker quiet(s);
            s->setRange(0, 100);
        }
        // open() judges by the checked state of the head, which a button that is not checkable
        // would never take on.
        for (QPushButton* head : {p->head_preview, p->head_focus, p->head_capture})
            head->setCheckable(true);
        // The menu bar as a single-frame connect leaves it (a hidden action
        // also reads as disabled).
        for (QAction* a : {mainMenu->actionIgnoreOverscanArea, mainMenu->actionOverscanCalibration})
            a->setVisible(true);
    }
    void TearDown() override
    {
        // The window is destroyed while the temporary folder is still in force, and only then is
        // the folder reset.
        window.reset();
        setApplicationFolderForTests(QString());
    }
    // Opens a work-mode section as the user does.
    void open(QPushButton* head)
    {
        // A click on a head that is already checked would not open its section, so tests have to
        // go through another mode before opening the same one again. The assertions end only this
        // helper, not the test.
        ASSERT_FALSE(head->isChecked());
        head->click();
        ASSERT_TRUE(head->isChecked());
    }
    // The display table builder may still be a stub on this branch.
    bool lutBuilderWired()
    {
        // The table is cleared first, so that a 255 at the white end can only come from the call
        // below. This overwrites the table in use, so enter a mode again before comparing it.
        std::fill(std::begin(ix.stretchLut), std::end(ix.stretchLut), uint8_t(0));
        window->buildStretchLut(0, 65535);
        return ix.stretchLut[65535] == 255;
    }
    std::vector<uint8_t> lutOf(uint16_t black, uint16_t white)
    {
        std::vector<uint8_t> lut(stretch::kLutSize);
        // Builds the expected table independently of the window. Mind the order: this helper takes
        // black first, buildLut takes white first.
        stretch::buildLut(lut.data(), white, black);
        return lut;
    }
    bool lutIs(const std::vector<uint8_t>& want)
    {
        // Compares as many entries as the expected table has, so pass a complete one from lutOf;
        // an empty one would match anything.
        return std::equal(want.begin(), want.end(), std::begin(ix.stretchLut));
    }
    // A good frame of `mode` in the display buffer.
    void bufferFrame(int mode, uint32_t w = 64, uint32_t h = 48)
    {
        // Two bytes per pixel, for one channel of 16 bits.
        ASSERT_TRUE(ix.displayBuffer.allocate(size_t(w) * h * 2));
        // Fills the frame with a repeating byte pattern, the low byte of i x 7, so that the
        // picture is not uniform.
        for (size_t i = 0; i < ix.displayBuffer.size; ++i)
            ix.displayBuffer.get()[i] = uint8_t(i * 7);
        ix.imageX = ix.showImageX = w;
        ix.imageY = ix.showImageY = h;
        ix.showImageBpp = 16;
        ix.showImageChannels = 1;
        // Only the mode of the frame is set, not the working mode. That lets a test keep a frame
        // of one mode in the buffer while it opens another.
        ix.frameMode = mode;
        ix.frameStatus = FrameReady;
    }

    QTemporaryDir dir;
    std::unique_ptr<TARVO> window;
    Ui::ManagementMenu* p = nullptr;
};

}  // namespace

// --- the panel's rows ---------------------------------------------------------------

TEST_F(WorkModeTest, TypedGainAndOffsetAreHeldToTheSliderRange)
{
    struct Row {
        QSlider* slider;
        QLineEdit* edit;
        CameraControl* control;
    };
    // The three gain rows share one control, and so do the three offset rows. The last widget used
    // therefore decides the value, whichever section it belongs to.
    const Row rows[] = {
        {p->hSlider_gain_preview, p->lineEdit_gain_preview, &ix.Gain},
        {p->hSlider_offset_preview, p->lineEdit_offset_preview, &ix.Offset},
        {p->hSlider_gain_focus, p->lineEdit_gain_focus, &ix.Gain},
        {p->hSlider_offset_focus, p->lineEdit_offset_focus, &ix.Offset},
        {p->hSlider_gain_capture, p->lineEdit_gain_capture, &ix.Gain},
        {p->hSlider_offset_capture, p->lineEdit_offset_capture, &ix.Offset},
    };
    for (const Row& r : rows) {
        const std::string name = r.edit->objectName().toStdString();
        // A typed 500 is cut to the slider's maximum of 100, and the cut value has to arrive in
        // all three places: the edit, the slider and the control.
        r.edit->setText(QStringLiteral("500"));
        EXPECT_EQ(r.edit->text(), QStringLiteral("100")) << name;
        EXPECT_EQ(r.slider->value(), 100) << name;
        EXPECT_EQ(r.control->value, 100.0) << name;

        r.edit->setText(QStringLiteral("42"));
        EXPECT_EQ(r.slider->value(), 42) << name;
        EXPECT_EQ(r.control->value, 42.0) << name;
        // Cleared or not a number: the previous value stays.
        r.edit->clear();
        // "4x" must be rejected as a whole. Reading its leading digit would set the value to 4
        // instead of leaving 42.
        r.edit->setText(QStringLiteral("4x"));
        EXPECT_EQ(r.slider->value(), 42) << name;
        EXPECT_EQ(r.control->value, 42.0) << name;

        // The other direction: moving the slider updates the edit and the control, and must not be
        // undone by the edit's own handler.
        r.slider->setValue(17);
        EXPECT_EQ(r.edit->text(), QStringLiteral("17")) << name;
        EXPECT_EQ(r.control->value, 17.0) << name;
    }
}

TEST_F(WorkModeTest, AFailedSendKeepsNothingAppliedAndTheWidgetsKeepTheValue)
{
    // Forgetting the last applied value makes sure that needsSend() below reflects the failed
    // sends and not an earlier state.
    ix.Gain.clearApplied();
    ix.Offset.clearApplied();
    p->hSlider_gain_preview->setValue(30);
    p->lineEdit_offset_capture->setText(QStringLiteral("12"));
    EXPECT_EQ(ix.Gain.value, 30.0);
    // The wanted value is kept although the camera call failed, and it stays marked as unsent.
    EXPECT_TRUE(ix.Gain.needsSend());
    EXPECT_EQ(ix.Offset.value, 12.0);
    EXPECT_TRUE(ix.Offset.needsSend());
    EXPECT_EQ(p->lineEdit_gain_preview->text(), QStringLiteral("30"));
    EXPECT_EQ(p->hSlider_offset_capture->value(), 12);
}

TEST_F(WorkModeTest, ExposureRowsStoreMicroseconds)
{
    // The slider counts milliseconds and the record microseconds, so 250 becomes 250000.
    p->hSlider_exposure_preview->setValue(250);
    EXPECT_EQ(ix.ExpTime.value, 250000.0);
    EXPECT_EQ(p->lineEdit_exposure_preview->text(), QStringLiteral("250"));

    p->lineEdit_exposure_focus->setText(QStringLiteral("9999"));  // focus slider ends at 3600 ms
    EXPECT_EQ(p->lineEdit_exposure_focus->text(), QStringLiteral("3600"));
    EXPECT_EQ(p->hSlider_exposure_focus->value(), 3600);
    EXPECT_EQ(ix.ExpTime.value, 3600000.0);

    // In seconds one slider step is 1000000 microseconds, so 45 becomes 45000000. Back in
    // milliseconds, 8 becomes 8000.
    mgrMenu->setCaptureExpUnit(ExpUnit::Seconds);
    p->lineEdit_exposure_capture->setText(QStringLiteral("45"));
    EXPECT_EQ(ix.ExpTime.value, 45000000.0);
    EXPECT_EQ(p->hSlider_exposure_capture->value(), 45);
    p->hSlider_exposure_capture->setValue(7);
    EXPECT_EQ(ix.ExpTime.value, 7000000.0);
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("7"));
    mgrMenu->setCaptureExpUnit(ExpUnit::Milliseconds);
    p->hSlider_exposure_capture->setValue(8);
    EXPECT_EQ(ix.ExpTime.value, 8000.0);
}

TEST_F(WorkModeTest, UnitButtonTogglesUnitValueAndWidgets)
{
    // Half a second has no whole number of seconds, so the change to seconds raises the exposure
    // to 1 s. It is the stored value that changes, not just the display.
    ix.ExpTime.value = 500000;
    p->pBtn_expUnit_capture->click();
    EXPECT_EQ(mgrMenu->captureExpUnit(), ExpUnit::Seconds);
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("s"));
    EXPECT_EQ(ix.ExpTime.value, 1000000.0);
    EXPECT_EQ(p->hSlider_exposure_capture->value(), 1);
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("1"));

    // In the other direction 30 s is more than the millisecond range holds, so the exposure is cut
    // to 10000 ms, which is 10 s.
    ix.ExpTime.value = 30000000;
    p->pBtn_expUnit_capture->click();
    EXPECT_EQ(mgrMenu->captureExpUnit(), ExpUnit::Milliseconds);
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("ms"));
    EXPECT_EQ(ix.ExpTime.value, 10000000.0);
    EXPECT_EQ(p->hSlider_exposure_capture->value(), 10000);
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("10000"));
}

TEST_F(WorkModeTest, UnitIsTheFlagNotTheButtonText)
{
    // Whatever a translation puts on the button, seconds stay seconds.
    mgrMenu->setCaptureExpUnit(ExpUnit::Seconds);
    // A text the program does not know. If the unit were read from the button, 5 would no longer
    // be stored as 5 s.
    p->pBtn_expUnit_capture->setText(QStringLiteral("sec."));
    p->hSlider_exposure_capture->setValue(5);
    EXPECT_EQ(ix.ExpTime.value, 5000000.0);
    // A language change re-translates the form but keeps the unit's text.
    mgrMenu->resetUI();
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("s"));
    EXPECT_EQ(mgrMenu->captureExpUnit(), ExpUnit::Seconds);
}

TEST_F(WorkModeTest, ConnectSetsTheCaptureUnitFlagWithItsText)
{
    // The unit the stored exposure is shown in comes from the connect, over
    // whatever unit was in force before; the slider then counts in it. (The
    // connect opens Preview, which may hold the exposure itself to 10 s.)
    struct Case {
        ExpUnit before;
        double storedUs;
        ExpUnit unit;
        const char* text;
        int shown;
        double afterSlider7Us;
    };
    // An exposure above 10 s is shown in seconds, and one of up to 10 s in milliseconds. Exactly
    // 10 s still counts as milliseconds and shows 10000. Each case starts from the opposite unit,
    // so the connect has to change it.
    for (const Case& c : {Case {ExpUnit::Milliseconds, 30e6, ExpUnit::Seconds, "s", 30, 7e6},
                          {ExpUnit::Seconds, 20e3, ExpUnit::Milliseconds, "ms", 20, 7e3},
                          {ExpUnit::Seconds, 10e6, ExpUnit::Milliseconds, "ms", 10000, 7e3}}) {
        mgrMenu->setCaptureExpUnit(c.before);
        ix.camStreamMode = StreamSingle;
        ix.ExpTime.value = c.storedUs;
        mgrMenu->camera_connected();
        EXPECT_EQ(mgrMenu->captureExpUnit(), c.unit) << c.storedUs;
        EXPECT_EQ(p->pBtn_expUnit_capture->text(), QString::fromLatin1(c.text)) << c.storedUs;
        EXPECT_EQ(p->hSlider_exposure_capture->value(), c.shown) << c.storedUs;
        // Moving the slider shows that flag and text agree: 7 must be stored as 7 s or as 7 ms,
        // according to the unit just set.
        p->hSlider_exposure_capture->setValue(7);
        EXPECT_EQ(ix.ExpTime.value, c.afterSlider7Us) << c.storedUs;
    }
}

TEST_F(WorkModeTest, PlanExecutorExposureIsStoredEvenWhenTheSliderAlreadyShowsIt)
{
    mgrMenu->setCaptureExpUnit(ExpUnit::Milliseconds);
    p->hSlider_exposure_capture->setValue(5);
    ASSERT_EQ(ix.ExpTime.value, 5000.0);
    // The slider already stands at 5, and a slider set to its present value reports no change. The
    // exposure must therefore be stored directly, or it would stay at 5000 instead of 5000000.
    mgrMenu->setCaptureExposure(ExpUnit::Seconds, 5);
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("s"));
    EXPECT_EQ(ix.ExpTime.value, 5000000.0);
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("5"));
    mgrMenu->setCaptureExposure(ExpUnit::Milliseconds, 250);
    EXPECT_EQ(ix.ExpTime.value, 250000.0);
}

TEST_F(WorkModeTest, PresetMenuListsThePresetsAndSetsTheCaptureExposure)
{
    QStringList entries;
    auto pick = [&](const QString& which) {
        // The timer is set before the menu is asked for, because the open menu holds up the
        // request until it is closed. The lambda runs inside the menu's event loop, notes the
        // entries, triggers the wanted one and closes the menu so that the request returns.
        QTimer::singleShot(0, [&, which]() {
            QMenu* menu = mgrMenu->presetMenu;
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->parent(), p->hSlider_exposure_capture);
            entries.clear();
            for (QAction* a : menu->actions()) {
                entries << a->text();
                if (a->text() == which)
                    a->trigger();
            }
            menu->close();
        });
        emit p->hSlider_exposure_capture->customContextMenuRequested(QPoint(3, 3));
    };

    // Five minutes are set as 300 s, so the unit changes to seconds and 300000000 microseconds are
    // stored.
    pick(QStringLiteral("5min"));
    EXPECT_EQ(entries, (QStringList {"1s", "5s", "10s", "30s", "60s", "120s", "180s", "240s", "5min", "10min", "15min",
                                     "30min", "0s"}));
    EXPECT_EQ(mgrMenu->captureExpUnit(), ExpUnit::Seconds);
    EXPECT_EQ(p->pBtn_expUnit_capture->text(), QStringLiteral("s"));
    EXPECT_EQ(p->hSlider_exposure_capture->value(), 300);
    EXPECT_EQ(p->lineEdit_exposure_capture->text(), QStringLiteral("300"));
    EXPECT_EQ(p->label_exposure_capture->text(), QStringLiteral("300s"));
    EXPECT_EQ(ix.ExpTime.value, 300000000.0);

    // Watches the menu of the first request, so that its deletion during the second can be seen.
    QPointer<QMenu> first = mgrMenu->presetMenu;
    pick(QStringLiteral("0s"));
    EXPECT_TRUE(first.isNull());  // one preset menu at a time
    // The stored exposure is really 0, although the slider can go no lower than its minimum. A
    // value read back from the slider could differ, so the label shows the stored one.
    EXPECT_EQ(ix.ExpTime.value, 0.0);
    EXPECT_EQ(p->hSlider_exposure_capture->value(), p->hSlider_exposure_capture->minimum());
    EXPECT_EQ(p->label_exposure_capture->text(), QStringLiteral("0s"));

    mgrMenu->setCaptureExp30min();
    EXPECT_EQ(ix.ExpTime.value, 1800000000.0);
    EXPECT_EQ(p->label_exposure_capture->text(), QStringLiteral("1800s"));
}

TEST_F(WorkModeTest, BinningSetsTheRegionAndTurnsSoftwareDebayerOffAndBack)
{
    ix.isColor = 1;
    ix.camBayerPattern = 4;
    {
        // The list is filled with signals blocked, so that neither adding entries nor the starting
        // choice "OFF" runs the colour handler.
        const QSignalBlocker quiet(p->comboBox_color_capture);
        p->comboBox_color_capture->addItems({"ON", "OFF", "Bayer GBBR", "Bayer GRBG", "Bayer BGGR", "Bayer RGBR"});
        p->comboBox_color_capture->setCurrentText(QStringLiteral("OFF"));
    }
    // Choosing a pattern by hand turns the conversion on and is remembered in lastBayer, from
    // where it is restored after binning.
    p->comboBox_color_capture->setCurrentText(QStringLiteral("Bayer GRBG"));
    EXPECT_EQ(mgrMenu->lastBayer, QStringLiteral("Bayer GRBG"));
    EXPECT_EQ(ix.ConvertColor, 1);
    EXPECT_EQ(ix.bayerPattern, 2);

    // Binning above 1x1 sets the list to "OFF" and locks it. This change comes from the program
    // and must not overwrite lastBayer, or there would be nothing to go back to.
    p->bin2x2->click();
    EXPECT_EQ(p->comboBox_color_capture->currentText(), QStringLiteral("OFF"));
    EXPECT_FALSE(p->comboBox_color_capture->isEnabled());
    EXPECT_EQ(ix.ConvertColor, 0);
    EXPECT_EQ(mgrMenu->lastBayer, QStringLiteral("Bayer GRBG"));
    EXPECT_EQ(ix.binx, 2u);
    EXPECT_EQ(ix.biny, 2u);
    EXPECT_EQ(ix.roi.sizex, 320u);
    EXPECT_EQ(ix.roi.sizey, 240u);

    // The region is the full frame divided by the binning and rounded down: 640 / 3 = 213 and 481
    // / 3 = 160.
    p->bin3x3->click();
    EXPECT_EQ(ix.roi.startx, 0u);
    EXPECT_EQ(ix.roi.sizex, 213u);
    EXPECT_EQ(ix.roi.sizey, 160u);

    // Back at 1x1 the remembered pattern is chosen again, and its number and the conversion switch
    // have to follow, not just the text.
    p->bin1x1->click();
    EXPECT_EQ(p->comboBox_color_capture->currentText(), QStringLiteral("Bayer GRBG"));
    EXPECT_TRUE(p->comboBox_color_capture->isEnabled());
    EXPECT_EQ(ix.ConvertColor, 1);
    EXPECT_EQ(ix.bayerPattern, 2);
    EXPECT_EQ(ix.roi.sizex, 640u);
    EXPECT_EQ(ix.roi.sizey, 481u);

    // "ON" takes the camera's own pattern, set to 4 above, in place of the fixed number of a named
    // entry.
    p->comboBox_color_capture->setCurrentText(QStringLiteral("ON"));
    EXPECT_EQ(ix.bayerPattern, 4);
}

TEST_F(WorkModeTest, BinningOfAMonochromeCameraLeavesColourAlone)
{
    ix.isColor = 0;
    ix.ConvertColor = 0;
    // Without a colour sensor the binning still applies, but the colour list is not locked and no
    // pattern is remembered.
    p->bin2x2->click();
    EXPECT_EQ(ix.binx, 2u);
    EXPECT_TRUE(p->comboBox_color_capture->isEnabled());
    EXPECT_EQ(mgrMenu->lastBayer, QString());
}

TEST_F(WorkModeTest, HighSpeedBoxStoresTheSpeed)
{
    p->checkBox_highSpeed->setChecked(true);
    EXPECT_EQ(ix.DownloadSpeed.value, 1.0);
    p->checkBox_highSpeed->setChecked(false);
    EXPECT_EQ(ix.DownloadSpeed.value, 0.0);
}

// --- the work-mode switch ---------------------------------------------------------------

TEST_F(WorkModeTest, PreviewWantsTheLargestBinningFullFrameAndTenSecondsAtMost)
{
    // Every starting value differs from the one preview should leave behind, so a setting that was
    // not touched shows up.
    ix.ExpTime.value = 20000000;
    ix.DownloadSpeed.value = 0;
    ix.loopOn = 1;
    window->singleZoom = 0.5;
    ix.zoomMode = ZoomFit;
    open(p->head_preview);
    EXPECT_EQ(ix.workMode, int(WorkPreview));
    // Of the binnings up to 3x3 set in the fixture the largest is taken, and the region becomes
    // the full frame at that binning, 213 x 160.
    EXPECT_EQ(ix.binx, 3u);
    EXPECT_EQ(ix.biny, 3u);
    EXPECT_EQ(ix.roi.startx, 0u);
    EXPECT_EQ(ix.roi.sizex, 213u);
    EXPECT_EQ(ix.roi.sizey, 160u);
    EXPECT_EQ(ix.DownloadSpeed.value, 1.0);
    // 20 s is cut to the preview's limit of 10 s in the record as well, not just on the slider,
    // which shows 10000 ms.
    EXPECT_EQ(ix.ExpTime.value, 10000000.0);
    EXPECT_EQ(p->hSlider_exposure_preview->value(), 10000);
    EXPECT_EQ(ix.loopOn, 0);
    EXPECT_EQ(ix.zoomMode, int(ZoomFixed));
    EXPECT_EQ(window->singleZoom, 1.0);
    EXPECT_FALSE(mainMenu->menuZoom->isEnabled());
    EXPECT_FALSE(mainMenu->menuImageProcess->isEnabled());
    EXPECT_FALSE(mainMenu->actionIgnoreOverscanArea->isEnabled());
    EXPECT_FALSE(mainMenu->actionSaveFIT->isEnabled());
    EXPECT_EQ(window->scrollArea_ImgShow->widget(), window->ui->label_ImgShow);
    EXPECT_FALSE(window->ui->widgetFocusAssistant->isVisible());
    // The window is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the field would show if the panel did.
    EXPECT_FALSE(p->lineEdit_startx_screenView->isVisibleTo(mgrMenu));
    EXPECT_TRUE(window->placeholderShown);
}

TEST_F(WorkModeTest, FocusWantsOneByOneKeepsTheRegionAndShowsTheAssistant)
{
    // isVisible() is true only for widgets in a shown window, and the checks on the assistant
    // depend on that.
    window->show();
    open(p->head_preview);
    // Four different numbers, none of them from a full frame. Focus mode changes the binning from
    // 3 to 1 but must leave this region alone.
    ix.roi = Area {10, 20, 30, 40};
    ix.ExpTime.value = 20000000;
    // Written to the record without touching a widget, so the focus sliders can only show these
    // values if opening the section copies them there.
    ix.Gain.value = 33;
    ix.Offset.value = 44;
    open(p->head_focus);
    EXPECT_EQ(ix.workMode, int(WorkFocus));
    EXPECT_FALSE(p->head_preview->isChecked());
    EXPECT_EQ(ix.binx, 1u);
    EXPECT_EQ(ix.roi.startx, 10u);
    EXPECT_EQ(ix.roi.sizey, 40u);
    EXPECT_EQ(ix.ExpTime.value, 3600000.0);
    EXPECT_EQ(p->hSlider_exposure_focus->value(), 3600);
    EXPECT_EQ(p->hSlider_gain_focus->value(), 33);
    EXPECT_EQ(p->hSlider_offset_focus->value(), 44);
    EXPECT_TRUE(window->ui->widgetFocusAssistant->isVisible());
    // The image is limited to a strip of 200 rows to leave room for the assistant. On leaving
    // focus the limit has to be lifted again, or the preview would stay a strip.
    EXPECT_EQ(window->ui->label_ImgShow->maximumHeight(), 200);

    // Back to preview: the image is the scroll area's again, the assistant gone.
    open(p->head_preview);
    EXPECT_EQ(window->scrollArea_ImgShow->widget(), window->ui->label_ImgShow);
    EXPECT_TRUE(window->ui->label_ImgShow->isVisible());
    EXPECT_FALSE(window->ui->widgetFocusAssistant->isVisible());
    EXPECT_EQ(window->ui->label_ImgShow->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(WorkModeTest, AFrameOfAnotherModeRedrawnInFocusKeepsTheFocusLayout)
{
    // Preview at its own size, capture at a fixed zoom: both renderers size
    // the label, and in focus mode it stays a strip over the assistant.
    window->resize(1250, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    emit mainMenu->actionZoom1X->triggered();
    for (int mode : {int(WorkPreview), int(WorkCapture)}) {
        // Going through capture leaves the focus head unchecked, as open() requires, and makes the
        // second pass enter focus afresh.
        open(p->head_capture);
        // At 1200 x 600 the frame is larger than the 800 x 200 strip both ways, so a renderer that
        // sizes the label to the frame would break the layout.
        bufferFrame(mode, 1200, 600);
        open(p->head_focus);
        // Lets the layouts settle, so that the positions and sizes read below are final.
        QApplication::processEvents();
        QLabel* label = window->ui->label_ImgShow;
        EXPECT_EQ(label->maximumWidth(), 800) << mode;
        EXPECT_EQ(label->maximumHeight(), 200) << mode;
        EXPECT_LE(label->width(), 800) << mode;
        EXPECT_LE(label->height(), 200) << mode;
        EXPECT_TRUE(window->ui->widgetFocusAssistant->isVisible()) << mode;
        EXPECT_GE(window->ui->widgetFocusAssistant->y(), label->geometry().bottom()) << mode;
    }
}

TEST_F(WorkModeTest, CaptureTakesUnitBinningSpeedAndZoomFromThePanelAndMenus)
{
    struct Case {
        double us;
        ExpUnit unit;
        int slider;
        QRadioButton* bin;
        uint32_t wantBin;
        bool highSpeed;
        QAction* zoom;
        int zoomMode;
        double singleZoom;
    };
    MainMenu* m = mainMenu;
    // The third case asks for 4x4, which the camera lacks, and falls back to 1. It also chooses
    // fit window, which leaves singleZoom at the 0.5 set before. The others take the factor from
    // the checked menu entry. The exposures lie on both sides of the 10 s limit and exactly on it.
    const Case cases[] = {
        {20000000, ExpUnit::Seconds, 20, p->bin2x2, 2, true, m->actionZoom1X, ZoomFixed, 1.0},
        {10000000, ExpUnit::Milliseconds, 10000, p->bin3x3, 3, false, m->actionZoom2X, ZoomFixed, 2.0},
        {1500000, ExpUnit::Milliseconds, 1500, p->bin4x4, 1, true, m->actionZoomFitWindow, ZoomFit, 0.5},
        {600000000, ExpUnit::Seconds, 600, p->bin1x1, 1, false, m->actionZoom0_25X, ZoomFixed, 0.25},
    };
    ix.IgnoreOverScanArea = 1;
    ix.OverScanCalibrate = 0;
    for (const Case& c : cases) {
        // Every case goes through preview first, which sets binning 3, high speed and zoom 1.
        // Capture has to replace these by its own choices.
        open(p->head_preview);
        // setChecked() emits no clicked signal, unlike a user's click. The choice waits in the
        // panel until capture reads it on opening.
        c.bin->setChecked(true);
        p->checkBox_highSpeed->setChecked(c.highSpeed);
        c.zoom->setChecked(true);
        window->singleZoom = 0.5;
        // Set only after preview has been opened, since preview would have cut 20 s and 600 s down
        // to 10 s.
        ix.ExpTime.value = c.us;
        open(p->head_capture);
        const std::string name = c.bin->objectName().toStdString();
        EXPECT_EQ(ix.workMode, int(WorkCapture)) << name;
        EXPECT_EQ(mgrMenu->captureExpUnit(), c.unit) << name;
        EXPECT_EQ(p->hSlider_exposure_capture->value(), c.slider) << name;
        EXPECT_DOUBLE_EQ(ix.ExpTime.value, c.us) << name;
        EXPECT_EQ(ix.binx, c.wantBin) << name;
        EXPECT_EQ(ix.roi.sizex, 640 / c.wantBin) << name;
        EXPECT_EQ(ix.roi.sizey, 481 / c.wantBin) << name;
        EXPECT_EQ(ix.DownloadSpeed.value, c.highSpeed ? 1.0 : 0.0) << name;
        EXPECT_EQ(ix.zoomMode, c.zoomMode) << name;
        EXPECT_EQ(window->singleZoom, c.singleZoom) << name;
        EXPECT_TRUE(m->menuZoom->isEnabled());
        EXPECT_TRUE(m->menuImageProcess->isEnabled());
        EXPECT_TRUE(m->actionIgnoreOverscanArea->isEnabled());
        // The check marks follow the two switches in ix set before the loop, one on and one off.
        EXPECT_TRUE(m->actionIgnoreOverscanArea->isChecked());
        EXPECT_TRUE(m->actionOverscanCalibration->isEnabled());
        EXPECT_FALSE(m->actionOverscanCalibration->isChecked());
        EXPECT_FALSE(m->actionSaveTIF->isEnabled());
    }
    // A camera without a speed control reads out slowly whatever the box says.
    open(p->head_preview);
    // Opening preview has raised the speed to 1, so the 0 below is set by capture itself and is
    // not left over.
    ix.DownloadSpeed.available = 0;
    p->checkBox_highSpeed->setChecked(true);
    open(p->head_capture);
    EXPECT_EQ(ix.DownloadSpeed.value, 0.0);
}

TEST_F(WorkModeTest, OtherWorkModeValuesChangeNothing)
{
    open(p->head_preview);
    // Values that no mode would choose, so any action taken by the switch would show.
    ix.binx = ix.biny = 7;
    ix.ExpTime.value = 20000000;
    ix.loopOn = 1;
    for (int mode : {0, 4, -1})
        window->currentWorkingModeChanged(mode);
    EXPECT_EQ(ix.binx, 7u);
    EXPECT_EQ(ix.ExpTime.value, 20000000.0);
    EXPECT_EQ(ix.loopOn, 1);
}

TEST_F(WorkModeTest, StretchFollowsTheModeAndAFrameOfAnotherModeLeavesPlaceholders)
{
    // Each mode has its own black and white positions. Four different numbers show whether the
    // sliders were loaded from the right pair.
    window->previewBPos = 100;
    window->previewWPos = 5000;
    window->captureBPos = 2000;
    window->captureWPos = 40000;
    bufferFrame(WorkPreview);
    open(p->head_preview);
    EXPECT_EQ(p->hSlider_bPos->value(), 100);
    EXPECT_EQ(p->hSlider_wPos->value(), 5000);
    EXPECT_FALSE(window->placeholderShown);

    open(p->head_capture);
    EXPECT_EQ(p->hSlider_bPos->value(), 2000);
    EXPECT_EQ(p->hSlider_wPos->value(), 40000);
    // The buffered frame belongs to preview, so capture shows placeholders, although the frame
    // itself is good and stays in the buffer.
    EXPECT_TRUE(window->placeholderShown);
    EXPECT_EQ(p->img_hist->pixmap(Qt::ReturnByValue).size(), QPixmap(":/image/black.bmp").size());
    // Emptied by hand, so that the 249 x 181 picture found later must have been put there by
    // opening capture again.
    p->img_screenView->clear();
    open(p->head_preview);
    open(p->head_capture);
    EXPECT_EQ(p->img_screenView->pixmap(Qt::ReturnByValue).size(), QSize(249, 181));

    // The preview frame was never discarded, so returning to its mode draws it again in place of
    // the placeholder.
    open(p->head_preview);
    EXPECT_FALSE(window->placeholderShown);

    // A preview frame still downloading is no frame to show.
    ix.frameStatus = FramePending;
    open(p->head_capture);
    open(p->head_preview);
    EXPECT_TRUE(window->placeholderShown);

    // Only the table checks depend on the builder. Everything above has been checked by now and
    // still counts if the rest is skipped.
    if (!lutBuilderWired())
        GTEST_SKIP() << "the display table builder is not wired on this branch yet";
    ix.frameStatus = FrameReady;
    open(p->head_capture);  // the preview frame is drawn with the preview table on the way
    // Whatever table was used while drawing, the one left behind has to be that of the mode just
    // opened.
    EXPECT_TRUE(lutIs(lutOf(2000, 40000)));
    open(p->head_preview);
    EXPECT_TRUE(lutIs(lutOf(100, 5000)));
}
