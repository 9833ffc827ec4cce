// The temperature timer and the cooler dialog with a simulated camera: what
// each cooler mode sends, what a read tick shows, plots and sends to the
// camera's OLED display, and how the sensor reaches its target.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QThread>

#include <cmath>

#include "accessories/deviceReadings.h"
#include "accessories/favorite.h"
#include "accessories/tempControl.h"
#include "image/focusMeasure.h"
#include "kavrin_sim.h"
#include "sim/windowFixture.h"
#include "ui_favorite.h"
#include "ui_tempControl.h"

using namespace simtest;

namespace {

// A small sensor keeps the frame buffers small.
const char* const kSmallMode =
    R"("readModes": [{"name": "Small", "width": 640, "height": 480, "effective": [0, 0, 640, 480],
                      "overscan": [0, 0, 0, 0]}])";

std::string camera(const std::string& extra = "")
{
    return std::string("{\"profile\": \"cooled-mono\", ") + kSmallMode +
           R"(, "humidity": 45.3, "pressure": 1013.2, "ambientC": 20, "coolingDeltaC": 40)" + extra + "}";
}

class Cooler : public SimWindow {
protected:
    void begin(const std::string& cam, const char* timeScale = "50")
    {
        start(cam, timeScale);
        if (HasFatalFailure())
            return;
        window->stopTempTimer();  // the test ticks by hand
        t = tempControl->ui;
        focusStats = FocusStats();
    }
    // Runs ticks until one of the asked kind has run: a read tick (true) or a control tick (false).
    void tickUntil(bool readTick)
    {
        window->tempTimer_timeout();
        while ((window->tempReadTick == 1) != readTick)
            window->tempTimer_timeout();
    }
    QColor pixel(const QPoint& p) const
    {
        return t->label_image_tempControl->pixmap(Qt::ReturnByValue).toImage().pixelColor(p);
    }
    Ui::TempControl* t = nullptr;
};

}  // namespace

TEST_F(Cooler, TicksChangeNothingWithoutACamera)
{
    start(camera(), "50", "", false);
    ASSERT_FALSE(ix.camConnected);
    mark();
    for (int i = 0; i < 3; ++i)
        window->tempTimer_timeout();
    EXPECT_EQ(window->tempReadTick, 0);
    EXPECT_EQ(window->tempPlotX, 0);
    EXPECT_TRUE(journalLines().mid(seen).isEmpty()) << journalLines().mid(seen).join('\n').toStdString();
}

TEST_F(Cooler, EachModeSendsItsCommandOnEveryControlTick)
{
    begin(camera());
    ASSERT_TRUE(ix.canCooler);
    // The dialog starts in manual mode at power 25 of 255.
    EXPECT_EQ(ix.coolerMode, 1);
    tickUntil(false);
    EXPECT_EQ(sent("SetKAVRINParam", "16, 25)"), 1);
    tickUntil(false);
    EXPECT_EQ(sent("SetKAVRINParam", "16, 25)"), 2) << "repeated although nothing changed";

    // "TEC Over Voltage Protect" pulls the power down to 180 at the next tick.
    t->vSlider_power_tempControl->setValue(200);
    favorite->ui->cBox_TEC->setChecked(true);
    window->tempTimer_timeout();
    EXPECT_EQ(t->vSlider_power_tempControl->value(), 180);
    EXPECT_EQ(t->label_power_tempControl->text(), "70.6%");
    mark();
    tickUntil(false);
    EXPECT_EQ(sent("SetKAVRINParam", "16, 180)"), 1);

    // Target mode: slider 80 is -20 degrees; the camera's power moves the disabled power slider.
    t->rBtn_autoControl->click();
    EXPECT_EQ(ix.coolerMode, 2);
    EXPECT_FALSE(t->vSlider_power_tempControl->isEnabled());
    EXPECT_TRUE(t->vSlider_temp_tempCotrol->isEnabled());
    t->vSlider_temp_tempCotrol->setValue(80);
    EXPECT_EQ(t->label_temp_tempControl->text(), "-20");
    mark();
    tickUntil(false);
    EXPECT_EQ(sent("SetKAVRINParam", "18, -20)"), 1);
    EXPECT_EQ(sent("GetKAVRINParam", "15)"), 1) << "the power reading";
    ix.currentPWM = 123;  // as if the camera had answered so
    tickUntil(true);
    EXPECT_EQ(t->vSlider_power_tempControl->value(), 123);
    EXPECT_EQ(t->PWMStatus_tempControl->text(), "Power:48.2%");

    // Off: power 0 every control tick.
    t->rBtn_TECOFF->click();
    EXPECT_EQ(ix.coolerMode, 0);
    EXPECT_FALSE(t->vSlider_power_tempControl->isEnabled());
    EXPECT_FALSE(t->vSlider_temp_tempCotrol->isEnabled());
    mark();
    tickUntil(false);
    tickUntil(false);
    EXPECT_EQ(sent("SetKAVRINParam", "16, 0)"), 2);
    tickUntil(true);
    EXPECT_EQ(t->PWMStatus_tempControl->text(), "Power:0.0%");
}

TEST_F(Cooler, ReadTickShowsPlotsAndSendsTheOledLines)
{
    begin(camera());
    window->tempReadTick = 0;
    window->tempPlotX = 0;
    window->tempPlotLast = window->humidityPlotLast = window->pressurePlotLast = QPoint(0, 0);
    window->tempTimer_timeout();
    ASSERT_EQ(window->tempReadTick, 1);

    EXPECT_EQ(ix.currentTemp, 20.0);
    EXPECT_EQ(window->statusTemperature->text(), QString("TEMP:20.0") + QChar(0x2103));
    EXPECT_EQ(t->tempStatus_tempControl->text(), QString("20.0") + QChar(0x2103));
    EXPECT_EQ(window->statusHumidity->text(), "RH:45.3%");
    EXPECT_EQ(t->HumidityStatus_tempControl->text(), "RH:45.3%");
    EXPECT_EQ(t->vSlider_Humidity_tempCotrol->value(), 45);
    EXPECT_EQ(window->statusPressure->text(), "1013.2mbar");
    EXPECT_EQ(t->PressStatus_tempControl->text(), "1013.2mbar");
    EXPECT_EQ(t->vSlider_Press_tempCotrol->value(), 101);
    EXPECT_EQ(t->label_Press_tempControl->text(), "1010") << "the slider's label carries no unit";
    // Manual mode: the target slider follows the sensor.
    EXPECT_EQ(t->vSlider_temp_tempCotrol->value(), 120);
    EXPECT_EQ(t->label_temp_tempControl->text(), "20");

    // One segment per curve from the top-left corner to x = 1.
    EXPECT_EQ(window->tempPlotLast, QPoint(1, 28));      // 127 - 70 x 127 / 90
    EXPECT_EQ(window->humidityPlotLast, QPoint(1, 69));  // 127 - 45.3 x 127 / 100
    EXPECT_EQ(window->pressurePlotLast, QPoint(1, 62));  // 127 - 101.32 x 127 / 200
    EXPECT_EQ(pixel(QPoint(1, 28)), QColor(255, 0, 0));
    EXPECT_EQ(pixel(QPoint(1, 69)), QColor(0, 255, 255));
    EXPECT_EQ(pixel(QPoint(1, 62)), QColor(0, 255, 0));

    QStringList oled = lines("SendFourLine2KAVRINInterCamOled");
    ASSERT_EQ(oled.size(), 1);
    EXPECT_TRUE(oled[0].startsWith(QString("SendFourLine2KAVRINInterCamOled(%1, \"20.00\", \"FWHM0,PEAK0\", "
                                           "\"          \", \"USB Camera\")")
                                       .arg(handle)))
        << oled[0].toStdString();

    // The latest focus measurement reaches the display, whatever the work mode.
    focusStats.fwhm = 3;
    focusStats.range = 200;
    mark();
    tickUntil(true);
    oled = lines("SendFourLine2KAVRINInterCamOled");
    ASSERT_EQ(oled.size(), 1);
    EXPECT_TRUE(oled[0].contains("\"FWHM3,PEAK200\"")) << oled[0].toStdString();
}

TEST_F(Cooler, MissingOrFailingSensorsLeaveTheirReadouts)
{
    struct Case {
        const char* name;
        std::string extra;
        QPoint humidityEnd;  // the humidity curve's end after one read tick
    };
    const Case cases[] = {
        // No sensors: no curves, and the earlier texts stay.
        {"absent", R"(, "controls": {"CAM_HUMIDITY_SENSOR": null, "CAM_PRESSURE_SENSOR": null})", QPoint(0, 0)},
        // A failing read leaves garbage in its value: the held value is drawn, nothing shown.
        {"failing", R"(, "sensorReadFault": true)", QPoint(1, 111)},  // 127 - 12 x 127 / 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(camera(c.extra));
        ix.humidity = 12;
        ix.pressure = 900;
        window->statusHumidity->setText("earlier");
        window->statusPressure->setText("earlier");
        t->HumidityStatus_tempControl->setText("earlier");
        t->vSlider_Humidity_tempCotrol->setValue(7);
        window->tempReadTick = 0;
        window->tempPlotX = 0;
        window->humidityPlotLast = window->pressurePlotLast = QPoint(0, 0);
        window->tempTimer_timeout();
        EXPECT_EQ(ix.humidity, 12.0);
        EXPECT_EQ(ix.pressure, 900.0);
        EXPECT_EQ(window->statusHumidity->text(), "earlier");
        EXPECT_EQ(window->statusPressure->text(), "earlier");
        EXPECT_EQ(t->HumidityStatus_tempControl->text(), "earlier");
        EXPECT_EQ(t->vSlider_Humidity_tempCotrol->value(), 7);
        EXPECT_EQ(window->humidityPlotLast, c.humidityEnd);
        EXPECT_EQ(window->tempPlotLast, QPoint(1, 28)) << "the temperature curve is drawn either way";
        TearDown();
        vars.clear();
    }
}

TEST_F(Cooler, SweepStartsAgainOnAnEmptyChart)
{
    begin(camera());
    window->tempPlotX = 297;
    window->tempPlotLast = QPoint(297, 40);
    window->tempReadTick = 1;  // the next tick is a control tick: nothing drawn after the reset
    window->tempTimer_timeout();
    EXPECT_EQ(window->tempPlotX, 0);
    EXPECT_EQ(window->tempPlotLast, QPoint(0, 0));
    EXPECT_EQ(t->label_image_tempControl->pixmap(Qt::ReturnByValue).toImage(), emptyTemperatureChart());
    window->tempTimer_timeout();
    EXPECT_EQ(window->tempPlotX, 1);
    // The control tick's power has begun to cool the sensor: its reading decides the row.
    EXPECT_EQ(window->tempPlotLast, QPoint(1, temperaturePlotY(ix.currentTemp).value_or(-1)));
}

TEST_F(Cooler, TargetIsReachedInSimulatedTime)
{
    // 60 simulated seconds of cooler time constant at scale 1000: 60 ms.
    begin(camera(R"(, "coolerTimeConstantS": 60)"), "1000");
    t->rBtn_autoControl->click();
    t->vSlider_temp_tempCotrol->setValue(90);  // -10 degrees
    tickUntil(false);
    ASSERT_EQ(sent("SetKAVRINParam", "18, -10)"), 1);
    QElapsedTimer clock;
    clock.start();
    while (std::fabs(ix.currentTemp + 10.0) > 0.05 && clock.elapsed() < 5000) {
        QThread::msleep(20);
        window->tempTimer_timeout();
    }
    EXPECT_NEAR(ix.currentTemp, -10.0, 0.05);
    EXPECT_GT(ix.currentPWM, 150.0) << "holding -10 below a 20-degree ambient takes power";
    EXPECT_LE(ix.currentPWM, 255.0);
    const QStringList oled = lines("SendFourLine2KAVRINInterCamOled");
    ASSERT_FALSE(oled.isEmpty());
    EXPECT_TRUE(oled.last().contains("\"-10.00\"")) << oled.last().toStdString();

    // Back in manual mode the target slider follows a sensor held at -10.7: 89, shown as -11.
    auto hold = reinterpret_cast<int (*)(const char*, double, int)>(sdkLibrary.resolve("kavrinSimSetTemperature"));
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold(camIdBuf, -10.7, 1), 0);
    t->rBtn_manuel->click();
    tickUntil(true);
    EXPECT_EQ(t->vSlider_temp_tempCotrol->value(), 89);
    EXPECT_EQ(t->label_temp_tempControl->text(), "-11");
}
