// The advanced settings dialog and the main window's sensor service actions
// with simulated cameras: what each camera shows, what each control sends,
// frame calibration, the chip temperature and the sensor-chamber pump.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "accessories/favorite.h"
#include "kavrin_sim.h"
#include "sim/windowFixture.h"
#include "ui_favorite.h"
#include "ui_managementMenu.h"
#include "window/managementMenu.h"

using namespace simtest;

namespace {

// A bare JSON member without braces or a trailing comma. camera() supplies the braces, so text
// placed after it has to bring its own leading comma.
const char* const kSmallMode =
    R"("readModes": [{"name": "Small", "width": 640, "height": 480, "effective": [0, 0, 640, 480],
                      "overscan": [0, 0, 0, 0]}])";

// Builds the simulator's camera description by joining text, with no JSON check. extra is either
// empty or starts with a comma: passing `, "registers": {...}` gives one object holding profile,
// readModes and registers.
std::string camera(const char* profile, const std::string& extra = "")
{
    return std::string("{\"profile\": \"") + profile + "\", " + kSmallMode + extra + "}";
}

// Fixture for a connected simulated camera. A test calls begin() before it touches f, and may run
// several sessions if it calls TearDown() and clears vars between them.
class Advanced : public SimWindow {
protected:
    void begin(const std::string& cameras)
    {
        start(cameras);
        // A fatal assertion inside start() only leaves start() itself. Without this check the
        // lines below would go on to use a window that may not have been set up.
        if (HasFatalFailure())
            return;
        // Keeps the periodic temperature tick from running in the middle of tests that count calls
        // and compare exact results.
        window->stopTempTimer();
        f = favorite->ui;
    }
    // Reads a register straight from the simulator, past the application, so a test sees what
    // really arrived there. The function is looked up by name and cast, so the signature written
    // here has to match the exported one. A missing symbol gives -2, which fails the comparison
    // instead of calling a null pointer.
    int reg(uint16_t address) const
    {
        auto fn = reinterpret_cast<int (*)(const char*, uint16_t)>(sdkLibrary.resolve("kavrinSimRegister"));
        return fn ? fn(camIdBuf, address) : -2;
    }
    // Borrowed from favorite and set again by each begin(). It must not be used after TearDown()
    // until the next begin().
    Ui::Favorite* f = nullptr;
};

}  // namespace

TEST_F(Advanced, ShowsWhatTheConnectedCameraOffers)
{
    // The flags say which controls are expected to be shown. interfaces is compared only where
    // trigger is true, so the 0 in the last row is never checked.
    struct Case {
        const char* profile;
        std::string extra;
        bool trigger, trigOut, gps, fineTone, pump, chipTemp, traffic;
        int interfaces;
    };
    const Case cases[] = {
        {"cooled-mono", "", true, true, true, true, true, true, true, 3},
        // Colour: a trigger without trigger-out, and a 40-byte interface name without its zero.
        {"colour-cmos", "", true, false, false, false, false, true, true, 3},
        {"cooled-mono", R"(, "controls": {"CAM_TRIGGER": null, "CONTROL_USBTRAFFIC": null,
                           "CONTROL_SensorChamberCyclePUMB": null, "CAM_FINE_TONE": null})",
         false, true, true, false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + c.extra);
        begin(camera(c.profile, c.extra));
        // isHidden() reports the widget's own hide flag, whereas isVisible() would also be false
        // whenever a parent or the dialog is not on screen. That is why the last row can expect
        // trigOut as true although the trigger group around it is hidden.
        EXPECT_EQ(!f->grpBox_Triger->isHidden(), c.trigger);
        EXPECT_EQ(!f->cBox_trigOut->isHidden(), c.trigOut);
        EXPECT_EQ(!f->cBox_GPS->isHidden(), c.gps);
        EXPECT_EQ(!f->comboBox_OSD->isHidden(), c.gps);
        EXPECT_FALSE(f->lable_OSD->isHidden()) << "the label stays";
        EXPECT_EQ(!f->tabWidget_finetone->isHidden(), c.fineTone);
        EXPECT_EQ(!f->grpBox_SensorChamberCycle_PUMP->isHidden(), c.pump);
        EXPECT_EQ(!f->grpBox_chipTemp->isHidden(), c.chipTemp);
        EXPECT_EQ(!f->spinBox_usbtraffic->isHidden(), c.traffic);
        EXPECT_EQ(!f->label_usbtraffic->isHidden(), c.traffic);
        if (c.trigger) {
            ASSERT_EQ(f->comBox_Interface->count(), c.interfaces);
            EXPECT_EQ(ix.trigInterface, 0);
            EXPECT_EQ(f->comBox_Interface->itemText(1), "External TTL");
        }
        if (std::string(c.profile) == "colour-cmos") {
            // This name is exactly 40 characters long and so fills its buffer. Comparing the whole
            // text catches both a lost last character and stray bytes read past the end.
            EXPECT_EQ(f->comBox_Interface->itemText(2), "Opto-isolated external trigger input #02");
        }
        if (c.traffic) {
            EXPECT_EQ(f->spinBox_usbtraffic->maximum(), int(ix.USBTraffic.max));
            EXPECT_EQ(f->spinBox_usbtraffic->value(), int(ix.USBTraffic.value));
        }
        // The OSD list is refilled at every connect; the emptied list's -1 is never sent.
        EXPECT_EQ(f->comboBox_OSD->count(), 3);
        EXPECT_EQ(f->comboBox_OSD->currentText(), "Disable OSD");
        // Ends the session by hand, because the test framework does so only once, after the whole
        // loop. Clearing vars keeps one row's setup out of the next.
        TearDown();
        vars.clear();
    }
}

TEST_F(Advanced, SettingsReachTheCameraOrTheirMember)
{
    begin(camera("cooled-mono", R"(, "controls": {"CONTROL_USBTRAFFIC": {"min": 0, "max": 255.9, "step": 1,
                                                                         "value": 30}})"));
    // The spin box holds whole numbers, so the limit 255.9 is cut to 255. Rounding up to 256 would
    // offer a value above the camera's range.
    EXPECT_EQ(f->spinBox_usbtraffic->maximum(), 255);
    f->spinBox_usbtraffic->setValue(77);
    EXPECT_EQ(ix.USBTraffic.value, 77.0);
    EXPECT_EQ(calls("SetKAVRINParam"), 0) << "sent by the next capture, not here";

    // OSD: the mode index as chosen.
    f->comboBox_OSD->setCurrentIndex(2);
    // The expected text includes the closing bracket, so that "2)" cannot match a longer number
    // such as 20.
    EXPECT_EQ(sent("EnableKAVRINImageOSD", "2)"), 1);

    // Fine-tune page: only packed and shown.
    const int packs[][8] = {{3, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 2}};
    const char* shown[] = {"49152", "65535", "2"};
    QSlider* sliders[8] = {f->hSlider_1_favorite, f->hSlider_2_favorite, f->hSlider_3_favorite, f->hSlider_4_favorite,
                           f->hSlider_5_favorite, f->hSlider_6_favorite, f->hSlider_7_favorite, f->hSlider_8_favorite};
    for (int k = 0; k < 3; ++k) {
        // All eight sliders are set for each row, so nothing is left over from the row before. The
        // label is read only after the last one.
        for (int i = 0; i < 8; ++i)
            sliders[i]->setValue(packs[k][i]);
        EXPECT_EQ(f->label_fineTone_favorite->text(), shown[k]);
    }
    EXPECT_EQ(calls("SetKAVRINFineTone"), 0);

    // "9979" page: every movement sends all four values.
    mark();
    f->cBox_SHPorSHD_9979->setChecked(true);
    f->hSlider_2_favorite_9979->setValue(17);
    EXPECT_EQ(f->finetone2Value_9979->text(), "17");
    // Two controls were changed, one call each. Only the second call carries both changes, with
    // the check box first and slider 2 in third place.
    EXPECT_EQ(calls("SetKAVRINFineTone"), 2);
    EXPECT_EQ(sent("SetKAVRINFineTone", "1, 0, 17, 0)"), 1);

    // Global reset, GPS and the overscan constant.
    f->ckBox_EnGlobalReset->setChecked(true);
    f->ckBox_EnGlobalReset->setChecked(false);
    EXPECT_EQ(sent("SetKAVRINParam", "80, 1)"), 1);
    EXPECT_EQ(sent("SetKAVRINParam", "80, 0)"), 1);
    // A simulated mouse click on a disabled widget does nothing, so the box is enabled first.
    f->cBox_GPS->setEnabled(true);
    QTest::mouseClick(f->cBox_GPS, Qt::LeftButton);
    EXPECT_EQ(ix.gpsOn, 1);
    f->spinBox_calConstant->setValue(1500);
    EXPECT_EQ(ix.CalConstant, 1500);
    // Written past the spin box on purpose. Reconnecting loads 5000 into the box, which limits it
    // to 3000, and the limited value has to come back into the member as well.
    ix.CalConstant = 5000;  // as a settings file may hold
    favorite->camera_connected();
    EXPECT_EQ(f->spinBox_calConstant->value(), 3000);
    EXPECT_EQ(ix.CalConstant, 3000);

    // The debug switches take no camera.
    mark();
    f->checkBox_debug->setChecked(true);
    f->checkBox_Is_Test->setChecked(true);
    EXPECT_EQ(calls("EnableKAVRINMessage"), 1);
    EXPECT_EQ(calls("EnableKAVRINMessageTest"), 1);

    // The temperature-timer box starts and stops the main window's timer.
    ASSERT_TRUE(f->checkBox_temperature_timer->isChecked());
    f->checkBox_temperature_timer->setChecked(false);
    EXPECT_FALSE(window->tempTimer->isActive());
    f->checkBox_temperature_timer->setChecked(true);
    EXPECT_TRUE(window->tempTimer->isActive());
    window->stopTempTimer();
}

TEST_F(Advanced, TriggerOutIsLeftOnlyThroughTriggerIn)
{
    begin(camera("cooled-mono"));
    // Picks an entry other than the 0 set at connect, so the calls below prove that the chosen
    // index is sent.
    f->comBox_Interface->setCurrentIndex(1);
    EXPECT_EQ(ix.trigInterface, 1);
    QTest::mouseClick(f->cBox_trigOut, Qt::LeftButton);
    EXPECT_EQ(sent("SetKAVRINTrigerInterface", "1)"), 1);
    EXPECT_EQ(calls("EnableKAVRINTrigerOut"), 1);
    // Switching the output on locks both its own box and the interface list. The way back is to
    // switch trigger-in on and off again, as the next steps do.
    EXPECT_FALSE(f->cBox_trigOut->isEnabled());
    EXPECT_FALSE(f->comBox_Interface->isEnabled());

    mark();
    QTest::mouseClick(f->cBox_trigIn, Qt::LeftButton);  // on
    EXPECT_EQ(sent("SetKAVRINTrigerInterface", "1)"), 1);
    EXPECT_EQ(sent("SetKAVRINTrigerFunction", "1)"), 1);
    QTest::mouseClick(f->cBox_trigIn, Qt::LeftButton);  // off
    EXPECT_EQ(sent("SetKAVRINTrigerFunction", "0)"), 1);
    EXPECT_TRUE(f->cBox_trigOut->isEnabled());
    EXPECT_FALSE(f->cBox_trigOut->isChecked());
    EXPECT_TRUE(f->comBox_Interface->isEnabled());
    EXPECT_EQ(calls("EnableKAVRINTrigerOut"), 0) << "the output is not told anything";

    // A camera that offers no interface: the index is -1 and is never sent.
    f->comBox_Interface->clear();
    EXPECT_EQ(ix.trigInterface, -1);
    mark();
    QTest::mouseClick(f->cBox_trigIn, Qt::LeftButton);
    EXPECT_EQ(calls("SetKAVRINTrigerInterface"), 0);
    // Only the interface call is skipped; the trigger function itself is still switched on.
    EXPECT_EQ(sent("SetKAVRINTrigerFunction", "1)"), 1);
}

TEST_F(Advanced, CalibrateFrameRunsOnceInCaptureModeAndRestoresTheSensor)
{
    begin(camera("cooled-mono"));
    // Lies outside the gains 0 to 4 that the calibration steps through, so finding 42 at the end
    // can only mean it was restored.
    ix.Gain.value = 42;

    // Outside capture mode nothing happens.
    ix.workMode = WorkPreview;
    f->pBtn_calibrateFrame->click();
    EXPECT_EQ(calls("KAVRINI2CTwoWrite"), 0);
    EXPECT_TRUE(f->pBtn_calibrateFrame->styleSheet().isEmpty());

    ix.workMode = WorkCapture;
    bool sawRunning = false;
    // click() below returns only when the calibration is over, so its running state can be seen
    // only from a timer event handled during its wait. The result is kept in a flag and checked
    // afterwards.
    QTimer::singleShot(300, [&] {
        sawRunning = ix.calibrateFrameOn && !mgrMenu->ui->pBtn_capture->isEnabled() &&
                     f->pBtn_calibrateFrame->styleSheet().contains("buttonDown.bmp");
        f->pBtn_calibrateFrame->click();  // a second click while it runs is ignored
    });
    QElapsedTimer clock;
    clock.start();
    f->pBtn_calibrateFrame->click();
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_TRUE(sawRunning);
    // One write of 11 and one of 10. Had the second click started another run, there would be
    // more.
    EXPECT_EQ(calls("KAVRINI2CTwoWrite"), 2);
    EXPECT_EQ(sent("KAVRINI2CTwoWrite", "12474, 11)"), 1);
    EXPECT_EQ(sent("KAVRINI2CTwoWrite", "12474, 10)"), 1);
    // The counts above do not show the order of the two writes. The register still holding 10
    // shows that it came last.
    EXPECT_EQ(reg(12474), 10);
    for (int g = 0; g <= 4; ++g)
        EXPECT_EQ(sent("SetKAVRINParam", QString("6, %1)").arg(g)), 1) << g;
    const QStringList gains = lines("SetKAVRINParam");
    ASSERT_FALSE(gains.isEmpty());
    // The journal keeps the order of calls, so the last parameter sent has to be the user's gain
    // and not one of the calibration steps.
    EXPECT_TRUE(gains.last().startsWith(QString("SetKAVRINParam(%1, 6, 42)").arg(handle)));
    EXPECT_EQ(ix.calibrateFrameOn, 0);
    EXPECT_TRUE(mgrMenu->ui->pBtn_capture->isEnabled());
    EXPECT_TRUE(f->pBtn_calibrateFrame->styleSheet().contains("button.bmp"));
}

TEST_F(Advanced, CalibrateFrameLeavesACameraThatWentAway)
{
    begin(camera("cooled-mono"));
    ix.workMode = WorkCapture;
    // Fires while the calibration waits inside click(), so the camera is gone when the wait ends.
    // The run then has to skip its closing register write, yet still clear its running flag.
    QTimer::singleShot(300, [&] { window->requestConnection(StreamSingle); });  // disconnects
    f->pBtn_calibrateFrame->click();
    EXPECT_FALSE(ix.camConnected);
    EXPECT_EQ(sent("KAVRINI2CTwoWrite", "12474, 10)"), 0) << "no write to a closed handle";
    EXPECT_EQ(ix.calibrateFrameOn, 0);
}

TEST_F(Advanced, ChipTemperatureFromTheSensorRegisters)
{
    struct Case {
        const char* registers;
        const char* shown;
    };
    // The rows fit a line from 55 at register 12488 to 70 at register 12486, with 12466 as the
    // reading: 55 + 15 * (950 - 900) / (1000 - 900) = 62.5. Reversed references only make the
    // divisor negative. Equal ones make it zero, so "error" is shown instead of a number.
    const Case cases[] = {
        {R"({"12486": 1000, "12488": 900, "12466": 950})", "62.50"},
        {R"({"12486": 1000, "12488": 900, "12466": 1000})", "70.00"},
        {R"({"12486": 900, "12488": 1000, "12466": 1000})", "55.00"},  // reversed references
        {R"({"12486": 800, "12488": 800, "12466": 950})", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registers);
        begin(camera("cooled-mono", std::string(", \"registers\": ") + c.registers));
        f->pBtn_getRealTemp->click();
        EXPECT_EQ(f->pBtn_getRealTemp->text(), c.shown);
        // Expected in the "error" row too: the write does not depend on the references being
        // usable.
        EXPECT_EQ(sent("KAVRINI2CTwoWrite", "12468, 17)"), 1);
        EXPECT_EQ(reg(12468), 17);
        TearDown();
        vars.clear();
    }
}

TEST_F(Advanced, PumpSwitchesAndSwitchesItselfOffAfterFiveMinutes)
{
    begin(camera("cooled-mono"));
    QPushButton* pump = f->pBtn_controlSensorChamberCyclePUMP;

    // Without auto-off it runs until clicked again.
    pump->click();
    EXPECT_EQ(sent("SetKAVRINParam", "65, 1)"), 1);
    // The text names what the next click will do, so it reads OFF while the pump runs.
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP OFF");
    EXPECT_TRUE(pump->isChecked());
    EXPECT_FALSE(window->PumpTimer->isActive());
    // pumpOn belongs to the auto-off countdown, not to the pump: it stays 0 here although the pump
    // is running.
    EXPECT_EQ(pumpOn, 0);
    pump->click();
    EXPECT_EQ(sent("SetKAVRINParam", "65, 0)"), 1);
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP ON");

    // With auto-off: the 300th tick switches it off.
    f->cBox_AutoTurnPUMBOff->setChecked(true);
    mark();
    pump->click();
    EXPECT_TRUE(window->PumpTimer->isActive());
    EXPECT_EQ(pumpOn, 1);
    // The tick handler is called directly instead of waiting five minutes. 299 ticks must send
    // nothing, and the next one must switch off, which pins the limit to exactly 300.
    for (int i = 0; i < 299; ++i)
        window->PumpTimer_timeout();
    EXPECT_EQ(sent("SetKAVRINParam", "65, 0)"), 0);
    window->PumpTimer_timeout();
    EXPECT_EQ(sent("SetKAVRINParam", "65, 0)"), 1);
    EXPECT_FALSE(window->PumpTimer->isActive());
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP ON");
    EXPECT_FALSE(pump->isChecked());
    EXPECT_EQ(pumpOn, 0);

    // Switched off by hand with auto-off ticked: told twice.
    pump->click();
    // Placed after the switch-on, so that only the commands of the switch-off are counted.
    mark();
    pump->click();
    EXPECT_EQ(sent("SetKAVRINParam", "65, 0)"), 2);

    // A language change resets the form text; the button shows the pump's state again.
    pump->click();
    window->applyLanguage();
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP OFF");
    EXPECT_TRUE(pump->isChecked());
}

TEST_F(Advanced, DisconnectSwitchesAnAutoOffPumpOffBeforeClosing)
{
    begin(camera("cooled-mono"));
    QPushButton* pump = f->pBtn_controlSensorChamberCyclePUMP;
    f->cBox_AutoTurnPUMBOff->setChecked(true);
    pump->click();
    ASSERT_TRUE(window->PumpTimer->isActive());

    // The disconnect switches it off on the camera it runs on, then closes that camera.
    mark();
    window->requestConnection(StreamSingle);
    ASSERT_FALSE(ix.camConnected);
    EXPECT_FALSE(window->PumpTimer->isActive());
    EXPECT_EQ(pumpOn, 0);
    const QStringList after = journalLines().mid(seen);
    // This search has to match the whole line, so the pattern ends in .* to take in the result
    // logged after the bracket.
    const int off =
        after.indexOf(QRegularExpression("^SetKAVRINParam\\(" + QRegularExpression::escape(handle) + ", 65, 0\\).*"));
    const int close = after.indexOf(QRegularExpression("^CloseKAVRIN\\(.*"));
    // indexOf() gives -1 for a missing line. Without these checks, a switch-off that was never
    // sent would count as earlier than the close and pass.
    ASSERT_GE(off, 0);
    ASSERT_GE(close, 0);
    EXPECT_LT(off, close);
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP ON");
}

TEST_F(Advanced, PumpCommandTheCameraRefusesChangesNothing)
{
    begin(camera("cooled-mono", R"(, "controls": {"CONTROL_SensorChamberCyclePUMB": {"readOnly": true}})"));
    QPushButton* pump = f->pBtn_controlSensorChamberCyclePUMP;
    f->cBox_AutoTurnPUMBOff->setChecked(true);
    pump->click();
    // The command does go out; it is the camera that turns it down, not the window that holds it
    // back.
    EXPECT_EQ(sent("SetKAVRINParam", "65, 1)"), 1);
    EXPECT_EQ(pump->text(), "SensorChamberCyclePUMP ON");
    // A checkable button flips its state on the click itself, so after a refusal it has to be set
    // back.
    EXPECT_FALSE(pump->isChecked());
    EXPECT_FALSE(window->PumpTimer->isActive());
    EXPECT_EQ(pumpOn, 0);
}
