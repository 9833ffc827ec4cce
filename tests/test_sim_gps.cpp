// The GPS tool against the simulated camera: what each setting sends (the
// library's journal), and the heads of capture frames decoded into the labels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QSignalSpy>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accessories/gpsTool.h"
#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "testSupport.h"
#include "ui_gpsTool.h"
#include "ui_managementMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

#if defined(__SANITIZE_THREAD__)
// Qt is not built with TSan: its own hand-overs are invisible to it.
extern "C" const char* __tsan_default_options()
{
    // The sanitizer runtime looks this hook up by name at start-up, hence the C linkage.
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace {

// A file that cannot be opened gives an empty list, so a journal not yet written counts as zero
// lines. Empty parts are skipped because the newline at the end would otherwise add a line.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

class Gps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Redirected first, so that the program's files go to the temporary folder from here on.
        setApplicationFolderForTests(dir_.path());
        softSetting.reset();
        QFile cfg(dir_.filePath("sim.json"));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        // The two raw strings join into one JSON text. The 96 x 64 mode keeps frames small, and
        // the position and size reappear in the labels that the tests check.
        cfg.write(R"({"cameras":[{"profile":"cooled-mono","gpsLatitude":-23.761315,"gpsLongitude":123.5,)"
                  R"("readModes":[{"name":"Small","width":96,"height":64}]}]})");
        cfg.close();
        // The simulator's variables are set before the library is loaded and initialised below.
        setEnv("KAVRIN_SIM_CONFIG", cfg.fileName().toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal().toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", "10");
        createCameraSdk(testsupport::binDir() + "/libkavrin.so");
        ASSERT_TRUE(cameraSdk.load() && cameraSdk.load()->isLoaded());
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        window_ = std::make_unique<TARVO>();
        window_->askBeforeDisconnect = false;
    }

    // Taken down in reverse of SetUp: the camera is disconnected while window and library still
    // exist, and the library goes after the window. GoogleTest also runs this after a failed
    // SetUp, when window_ may be null, hence the check before it is used.
    void TearDown() override
    {
        if (ix.camConnected)
            window_->requestConnection(-1);
        sdk::ReleaseKAVRINResource();
        window_.reset();
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars_)
            qunsetenv(v.constData());
    }

    // The environment belongs to the whole process. Each name is remembered so that TearDown can
    // unset it and later tests do not inherit it.
    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars_.push_back(name);
    }

    void connectCamera()
    {
        window_->requestConnection(StreamSingle);
        ASSERT_TRUE(ix.camConnected);
        // The journal prints the handle as a pointer, a value that changes from run to run. This
        // text lets gpsCalls find it and replace it.
        handle_ = QString::asprintf("%p", camHandle);
    }

    QString journal() const { return dir_.filePath("sdk.journal"); }
    // The GPS calls journalled since `from`, with the handle written as "h".
    QStringList gpsCalls(int from) const
    {
        // Reads the journal again on each call and keeps the order of the calls, so the expected
        // lists are sensitive to order too.
        QStringList calls;
        const QStringList lines = readLines(journal());
        for (int i = from; i < lines.size(); ++i) {
            QString line = lines[i];
            // Of the parameter calls only those for control 36 on the current handle are kept;
            // exposure and other settings are left out. The match uses the real handle, so it has
            // to come before the replacement.
            if (line.startsWith("SetKAVRINGPS") || line.startsWith("SetKAVRINParam(" + handle_ + ", 36,"))
                calls << line.replace(handle_, "h").section(" = ", 0, 0);
        }
        return calls;
    }
    // Taken before an action, this is the index of the first line which that action can add.
    int journalSize() const { return readLines(journal()).size(); }

    Ui::gpsTool* tool() const { return gpsToolDlg->ui; }

    QTemporaryDir dir_;
    std::vector<QByteArray> vars_;
    std::unique_ptr<TARVO> window_;
    QString handle_;
};

// A label's value: what follows its name.
QString value(const QString& label)
{
    // Cuts at the first ": " only, so "width     : 96" gives "96" and any later ": " stays in the
    // value.
    return label.section(": ", 1);
}

// The time a start_sec label shows (year-month-day_hour-minute-second, the
// numbers unpadded), in milliseconds since the epoch: the texts themselves
// do not sort ("..._18-23-9" comes after "..._18-23-10").
qint64 shownStart(const QString& label)
{
    // "2023-5-26_2-35-0" splits into six numbers. Any other count means the label does not hold a
    // time, and -1 marks that, below any time since 1970.
    const QStringList p = value(label).split(QRegularExpression("[-_]"));
    if (p.size() != 6)
        return -1;
    return QDateTime(QDate(p[0].toInt(), p[1].toInt(), p[2].toInt()), QTime(p[3].toInt(), p[4].toInt(), p[5].toInt()),
                     Qt::UTC)
        .toMSecsSinceEpoch();
}

}  // namespace

TEST_F(Gps, EachSettingSendsItsCallsWithTheFormsValues)
{
    connectCamera();
    // One action on the form and the exact calls it must cause, in order. An empty list means that
    // nothing may be sent.
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList calls;
    };
    // The steps build on each other and cannot be reordered. The start digit turns 6280 into 6285,
    // which GPS off sends again; slave on changes the second argument of later position calls from
    // 0 to 1; end digit 9 adds 1 * 10^8 to 2850.
    const std::vector<Step> steps = {
        {"GPS on",
         [&] { tool()->comBox_GPSOnOff->setCurrentText("ON"); },
         {"SetKAVRINParam(h, 36, 1)", "SetKAVRINGPSLedCalMode(h, 1)", "SetKAVRINGPSPOSB(h, 0, 6280, 40)",
          "SetKAVRINGPSPOSA(h, 0, 2850, 40)", "SetKAVRINGPSLedCalMode(h, 0)"}},
        {"start digit", [&] { tool()->spBox_GPSStart1->setValue(5); }, {"SetKAVRINGPSPOSB(h, 0, 6285, 40)"}},
        {"slave on", [&] { tool()->comBox_GPSSlaveOnOff->setCurrentText("ON"); }, {"SetKAVRINGPSMasterSlave(h, 1)"}},
        {"end digit, slave", [&] { tool()->spBox_GPSEnd9->setValue(1); }, {"SetKAVRINGPSPOSA(h, 1, 100002850, 40)"}},
        {"freq on", [&] { tool()->comBox_GPSFreq->setCurrentText("ON"); }, {"SetKAVRINGPSVCOXFreq(h, 2000)"}},
        {"freq off", [&] { tool()->comBox_GPSFreq->setCurrentText("OFF"); }, {}},
        {"LED on", [&] { tool()->comBox_LEDCalMode->setCurrentText("ON"); }, {"SetKAVRINGPSLedCalMode(h, 1)"}},
        {"set UTC",
         [&] { tool()->pBtn_GPSSetUTC->click(); },
         {"SetKAVRINGPSSlaveModeParameter(h, 871785300, 0, 0, 0, 20)"}},
        {"set UTC in ms",
         [&] {
             // The exposure number stays 20 and only its unit changes, so the value sent grows
             // from 20 to 20000: the call takes microseconds.
             tool()->comBox_GPSExpUnit->setCurrentText("ms");
             tool()->pBtn_GPSSetUTC->click();
         },
         {"SetKAVRINGPSSlaveModeParameter(h, 871785300, 0, 0, 0, 20000)"}},
        {"set UTC before the epoch",
         [&] {
             // The GPS times count from 10 October 1995, 00:00 UTC. A date before that has no
             // valid count, so the click sends nothing.
             tool()->spinBox_GPSYear->setValue(1990);
             tool()->pBtn_GPSSetUTC->click();
         },
         {}},
        {"GPS off",
         [&] { tool()->comBox_GPSOnOff->setCurrentText("OFF"); },
         {"SetKAVRINParam(h, 36, 0)", "SetKAVRINGPSLedCalMode(h, 1)", "SetKAVRINGPSPOSB(h, 1, 6285, 40)",
          "SetKAVRINGPSPOSA(h, 1, 100002850, 40)", "SetKAVRINGPSLedCalMode(h, 0)"}},
    };
    for (const Step& s : steps) {
        // The mark is read before the action, so that calls from earlier steps are not counted
        // again.
        const int from = journalSize();
        s.act();
        EXPECT_EQ(gpsCalls(from), s.calls) << s.name;
    }
    EXPECT_EQ(ix.gpsOn, 0);

    // GPS is off from here on, yet with a camera connected the other settings still send their
    // calls.
    const std::vector<Step> more = {
        {"slave off", [&] { tool()->comBox_GPSSlaveOnOff->setCurrentText("OFF"); }, {"SetKAVRINGPSMasterSlave(h, 0)"}},
        {"LED off", [&] { tool()->comBox_LEDCalMode->setCurrentText("OFF"); }, {"SetKAVRINGPSLedCalMode(h, 0)"}},
        {"set UTC in s",
         [&] {
             // The epoch's own day, so only the hours count. Hour 25 is not cut back but runs into
             // the next day: 25 * 3600 = 90000 seconds.
             tool()->spinBox_GPSYear->setValue(1995);
             tool()->spinBox_GPSMonth->setValue(10);
             tool()->spinBox_GPSDay->setValue(10);
             tool()->spinBox_GPSHour->setValue(25);
             tool()->spinBox_GPSMinute->setValue(0);
             tool()->comBox_GPSExpUnit->setCurrentText("s");
             // 4294 s is 4294000000 microseconds, just under the 32-bit limit of 4294967296. One
             // second more, in the next step, gives 4295000000 and is not sent.
             tool()->spBox_GPSExpTime->setValue(4294);
             tool()->pBtn_GPSSetUTC->click();
         },
         {"SetKAVRINGPSSlaveModeParameter(h, 90000, 0, 0, 0, 4294000000)"}},
        {"set UTC, exposure past 32 bits",
         [&] {
             tool()->spBox_GPSExpTime->setValue(4295);
             tool()->pBtn_GPSSetUTC->click();
         },
         {}},
        {"set UTC, date past 32 bits",
         [&] {
             // The exposure goes back to a value that fits, so the date alone is what stops the
             // call: over 200 years is more than 6 * 10^9 seconds, beyond 32 bits.
             tool()->spBox_GPSExpTime->setValue(20);
             tool()->spinBox_GPSYear->setValue(2200);
             tool()->pBtn_GPSSetUTC->click();
         },
         {}},
    };
    for (const Step& s : more) {
        const int from = journalSize();
        s.act();
        EXPECT_EQ(gpsCalls(from), s.calls) << s.name;
    }

    // Every digit box sends its whole position: box k weighs 10^(k-1). Each
    // value differs from the box's own, so every change is one call.
    QSpinBox* const start[9] = {tool()->spBox_GPSStart1, tool()->spBox_GPSStart2, tool()->spBox_GPSStart3,
                                tool()->spBox_GPSStart4, tool()->spBox_GPSStart5, tool()->spBox_GPSStart6,
                                tool()->spBox_GPSStart7, tool()->spBox_GPSStart8, tool()->spBox_GPSStart9};
    QSpinBox* const end[9] = {tool()->spBox_GPSEnd1, tool()->spBox_GPSEnd2, tool()->spBox_GPSEnd3,
                              tool()->spBox_GPSEnd4, tool()->spBox_GPSEnd5, tool()->spBox_GPSEnd6,
                              tool()->spBox_GPSEnd7, tool()->spBox_GPSEnd8, tool()->spBox_GPSEnd9};
    // The positions continue from where the steps above left the form.
    qint64 startPos = 6285, endPos = 100002850, weight = 1;
    for (int k = 0; k < 9; ++k, weight *= 10) {
        int from = journalSize();
        // Only the change of the digit is added, so the old value has to be read before setValue.
        // For box 1 the digit goes from 5 to 1, and 6285 + (1 - 5) * 1 = 6281.
        startPos += (k + 1 - start[k]->value()) * weight;
        start[k]->setValue(k + 1);
        EXPECT_EQ(gpsCalls(from), QStringList({QString("SetKAVRINGPSPOSB(h, 0, %1, 40)").arg(startPos)})) << k + 1;
        from = journalSize();
        // The end boxes get 8 down to 0. The first changes 100002850 to 100002858, and the last
        // clears the leading 1.
        endPos += (8 - k - end[k]->value()) * weight;
        end[k]->setValue(8 - k);
        EXPECT_EQ(gpsCalls(from), QStringList({QString("SetKAVRINGPSPOSA(h, 0, %1, 40)").arg(endPos)})) << k + 1;
    }
    // Boxes 1 to 9 now hold 1 to 9, read from the highest down. The end boxes hold 8 to 0, whose
    // leading zero leaves eight digits.
    EXPECT_EQ(startPos, 987654321);
    EXPECT_EQ(endPos, 12345678);

    // Without a camera nothing is sent; a reconnect shows GPS off again.
    tool()->comBox_GPSOnOff->setCurrentText("ON");
    EXPECT_EQ(ix.gpsOn, 1);
    window_->requestConnection(-1);
    ASSERT_FALSE(ix.camConnected);
    // This mark stays in use past the reconnect, so the last check covers both the changes made
    // offline and the connecting itself.
    const int from = journalSize();
    tool()->comBox_GPSOnOff->setCurrentText("OFF");
    tool()->pBtn_GPSSetUTC->click();
    EXPECT_EQ(journalSize(), from);
    // Left on while no camera is there, so that the OFF seen after the reconnect must come from
    // connecting.
    tool()->comBox_GPSOnOff->setCurrentText("ON");
    connectCamera();
    EXPECT_EQ(ix.gpsOn, 0);
    EXPECT_EQ(tool()->comBox_GPSOnOff->currentText(), "OFF");
    EXPECT_TRUE(gpsCalls(from).isEmpty()) << gpsCalls(from).join(' ').toStdString();
}

TEST_F(Gps, CaptureFramesCarryHeadsThatDecodeToAdvancingTimes)
{
    connectCamera();
    for (QPushButton* h : {mgrMenu->ui->head_preview, mgrMenu->ui->head_focus, mgrMenu->ui->head_capture})
        h->setCheckable(true);
    mgrMenu->ui->head_capture->click();
    ASSERT_EQ(ix.workMode, int(WorkCapture));
    tool()->comBox_GPSOnOff->setCurrentText("ON");
    ASSERT_EQ(ix.gpsOn, 1);

    // The count is checked right after each click without waiting, so the capture and its notice
    // have to be done by the time click() returns.
    QSignalSpy notices(window_.get(), SIGNAL(updateGPSInfo()));
    QStringList seq, start, exposure;
    for (int i = 0; i < 2; ++i) {
        ix.ExpTime.value = 250000;
        mgrMenu->ui->pBtn_capture->click();
        ASSERT_EQ(notices.count(), i + 1);
        seq << tool()->label_GPSInfoSeq->text();
        start << tool()->label_GPSInfoStartsec->text();
        exposure << tool()->label_GPSInfoExposure->text();
    }
    EXPECT_EQ(tool()->label_GPSInfoWidth->text(), QString("width     : %1").arg(ix.imageX));
    EXPECT_EQ(tool()->label_GPSInfoHeight->text(), QString("height    : %1").arg(ix.imageY));
    EXPECT_EQ(tool()->label_GPSInfoLatitude->text(), "latitude  : -23.761315");
    EXPECT_EQ(tool()->label_GPSInfoLongitude->text(), "longitude : 123.500000");
    EXPECT_EQ(tool()->label_GPSInfoFlag->text(), "now_flag  : 3");
    EXPECT_EQ(exposure, QStringList({"exposure  : 250000", "exposure  : 250000"}));
    const int s0 = seq[0].section(": ", 1).toInt(), s1 = seq[1].section(": ", 1).toInt();
    // Exactly one more, as each press takes one frame.
    EXPECT_EQ(s1, s0 + 1);
    // The heads' dates are today's, in UTC.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString day = QString("%1-%2-%3_").arg(now.date().year()).arg(now.date().month()).arg(now.date().day());
    EXPECT_TRUE(start[1].startsWith("start_sec : " + day)) << start[1].toStdString();
    // A text that could not be read gives -1 and would slip through the order check below, so it
    // is ruled out first.
    EXPECT_GE(shownStart(start[0]), 0) << start[0].toStdString();
    // Equal is allowed because the label shows whole seconds and both captures can start within
    // the same one.
    EXPECT_LE(shownStart(start[0]), shownStart(start[1])) << start[0].toStdString() << " " << start[1].toStdString();
    EXPECT_EQ(tool()->label_GPSRawData->text(), "Raw Data  : \n") << "single frames carry no raw block";

    // GPS off: frames leave the labels and the pixels alone.
    tool()->comBox_GPSOnOff->setCurrentText("OFF");
    mgrMenu->ui->pBtn_capture->click();
    // Still the two notices from before: the third capture brought none.
    EXPECT_EQ(notices.count(), 2);
}

TEST_F(Gps, LiveFramesCarryHeadsThatDecodeToAdvancingTimes)
{
    window_->requestConnection(StreamLive);
    ASSERT_TRUE(ix.camConnected);
    ASSERT_TRUE(window_->liveCapThread && window_->liveCapThread->isRunning());
    const double exposureUs = ix.ExpTime.value;
    ASSERT_GT(exposureUs, 0);

    // The labels as each notice left them (this receiver runs after the tool's).
    struct Shown {
        QString seq, start, startUs, now, exposure, raw;
    };
    // Declared before the receiver, which is therefore destroyed first. That ends the connection
    // while the list its lambda writes to still exists.
    std::vector<Shown> shown;
    QObject receiver;
    QObject::connect(
        window_->liveCapThread.data(), &LiveCapThread::gotGPSData, &receiver,
        [&] {
            Ui::gpsTool* t = tool();
            // The texts are copied at each notice because the next head overwrites the labels.
            shown.push_back({t->label_GPSInfoSeq->text(), t->label_GPSInfoStartsec->text(),
                             t->label_GPSInfoStartus->text(), t->label_GPSInfoNowsec->text(),
                             t->label_GPSInfoExposure->text(), t->label_GPSRawData->text()});
        },
        Qt::QueuedConnection);
    tool()->comBox_GPSOnOff->setCurrentText("ON");
    ASSERT_EQ(ix.gpsOn, 1);
    // Queued notices from the capture thread arrive only while this thread processes events, so a
    // plain sleep would never see them. The condition is tested once more at the end, which lets a
    // success at the deadline count.
    auto waitFor = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return done();
    };
    // Four heads give three neighbouring pairs to compare.
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 4; }, 10000));

    // start_sec's text and start_us together, as a number that orders them.
    auto startOf = [&](const Shown& s) { return shownStart(s.start) * 1000 + value(s.startUs).toLongLong(); };
    for (size_t i = 1; i < shown.size(); ++i) {
        // Greater, not one more: live frames may be passed over between two notices. The start
        // times include the microseconds, so they too must strictly increase.
        EXPECT_GT(value(shown[i].seq).toLongLong(), value(shown[i - 1].seq).toLongLong()) << i;
        EXPECT_GT(startOf(shown[i]), startOf(shown[i - 1])) << i;
        EXPECT_EQ(value(shown[i].exposure).toDouble(), exposureUs) << i;
        EXPECT_TRUE(shown[i].raw.startsWith("Raw Data  : \n$GPGGA,")) << qPrintable(shown[i].raw);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString day = QString("%1-%2-%3_").arg(now.date().year()).arg(now.date().month()).arg(now.date().day());
    EXPECT_TRUE(value(shown.back().now).startsWith(day)) << qPrintable(shown.back().now);
    EXPECT_EQ(tool()->label_GPSInfoWidth->text(), "width     : 96");
    EXPECT_EQ(tool()->label_GPSInfoLatitude->text(), "latitude  : -23.761315");

    // GPS off: no more heads, and the labels keep the last one.
    tool()->comBox_GPSOnOff->setCurrentText("OFF");
    // Delivers the notices that were queued before the switch, so that they belong to the count
    // taken next and are not mistaken for new ones.
    QCoreApplication::processEvents();
    const size_t count = shown.size();
    const QString last = tool()->label_GPSInfoSeq->text();
    const int32_t frames = ix.fpsStats.frameCount.load();
    // Five more frames show that the stream is still running; without this, an unchanged count
    // could just mean that no frame had come.
    ASSERT_TRUE(waitFor([&] { return ix.fpsStats.frameCount.load() >= frames + 5; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), count);
    EXPECT_EQ(tool()->label_GPSInfoSeq->text(), last);
}
