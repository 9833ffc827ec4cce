// Single frames that tell the truth, against the simulated camera: the header
// rows of a frame describe what its exposure start applied (read back from the
// simulator's journal), a refused setting starts no exposure, and a failed or
// empty read is never shown or recorded as a good frame.
#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>

#include <functional>
#include <optional>

#include "image/fitHeader.h"
#include "image/fitHeaderRows.h"
#include "sim/windowFixture.h"
#include "syntheticFrames.h"
#include "ui_tarvo.h"
#include "window/managementMenu.h"
#include "ui_managementMenu.h"

using namespace simtest;

namespace {

// One small read mode, so a connect asks for none and frames read out at once.
const char* const kCamera = R"({"profile": "cooled-mono", "readModes": [{"name": "Small", "width": 320,)"
                            R"( "height": 240, "effective": [8, 0, 312, 240], "overscan": [0, 0, 8, 240]}]})";

// What the journal says the camera held when an exposure started.
struct Applied {
    std::optional<double> exposureUs, gain;
    std::optional<int> bin;
    std::optional<int> width, height;  // region size
};

class FrameRecordTest : public SimWindow {
protected:
    // beforeConnect runs once the window stands, before it connects.
    void begin(const QByteArray& failures = QByteArray(), const std::function<void()>& beforeConnect = {})
    {
        if (!failures.isEmpty())
            setEnv("KAVRIN_SIM_FAIL", failures);
        start(kCamera, "50", "", false);
        if (beforeConnect)
            beforeConnect();
        window->requestConnection(StreamSingle);
        ASSERT_NE(camHandle, nullptr);
        ASSERT_TRUE(ix.camConnected);
        handle = QString::asprintf("%p", camHandle);
        mark();
        window->askBeforeDisconnect = false;
        for (QPushButton* h : {ui()->head_preview, ui()->head_focus, ui()->head_capture})
            h->setCheckable(true);
        QObject::connect(window.get(), &TARVO::change_fitHeaderInfo, [this] { goodFrames.push_back(snapshot()); });
    }

    Ui::ManagementMenu* ui() const { return mgrMenu->ui; }

    void open(QPushButton* head)
    {
        if (!head->isChecked())
            head->click();
    }

    QString row(const QString& keyword) const
    {
        const FitHeaderRows rows = fitHeader->rows();
        const int i = rows.indexOf(keyword);
        return i < 0 ? QString("<none>") : rows.at(i).value;
    }

    // The settings the camera accepted up to now, from the journal.
    Applied applied() const
    {
        static const QRegularExpression call(
            QStringLiteral(R"(^(SetKAVRINParam|SetKAVRINBinMode|SetKAVRINResolution)\([^,]+, ([^)]*)\) = (\d+)$)"));
        Applied a;
        for (const QString& l : journalLines()) {
            const QRegularExpressionMatch m = call.match(l);
            if (!m.hasMatch() || m.captured(3) != "0" || l.contains("[injected]"))
                continue;
            const QStringList args = m.captured(2).split(", ");
            if (m.captured(1) == "SetKAVRINParam" && args.value(0) == "8")
                a.exposureUs = args.value(1).toDouble();
            else if (m.captured(1) == "SetKAVRINParam" && args.value(0) == "6")
                a.gain = args.value(1).toDouble();
            else if (m.captured(1) == "SetKAVRINBinMode")
                a.bin = args.value(0).toInt();
            else if (m.captured(1) == "SetKAVRINResolution") {
                a.width = args.value(2).toInt();
                a.height = args.value(3).toInt();
            }
        }
        return a;
    }

    struct Good {
        Applied camera;
        QString exptime, xbinning, gain, naxis1, naxis2, xpixsz;
    };
    Good snapshot() const
    {
        return Good {applied(),     row("EXPTIME"), row("XBINNING"), row("GAIN"),
                     row("NAXIS1"), row("NAXIS2"),  row("XPIXSZ")};
    }

    // Every frame shown as good states what the camera held at its start.
    void expectTruthful(const Good& g, const std::string& where)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(g.camera.exposureUs && g.camera.bin && g.camera.width);
        EXPECT_EQ(g.exptime, QString::number(*g.camera.exposureUs / 1e6, 'g', 6));
        EXPECT_EQ(g.xbinning, QString::number(*g.camera.bin));
        EXPECT_EQ(g.naxis1, QString::number(*g.camera.width));
        EXPECT_EQ(g.naxis2, QString::number(*g.camera.height));
        if (g.camera.gain) {
            EXPECT_EQ(g.gain, QString::number(*g.camera.gain, 'g', 6));
        }
    }

    QString status() const { return window->statusExposure->text(); }

    std::vector<Good> goodFrames;
};

}  // namespace

TEST_F(FrameRecordTest, HeaderDescribesTheExposureNotThePanelChangedDuringIt)
{
    begin();
    open(ui()->head_capture);
    ui()->bin1x1->setChecked(true);
    ui()->hSlider_gain_capture->setValue(10);
    ix.ExpTime.value = 1.5e6;  // 1.5 s: the handler waits 0.5 s showing progress

    // During the exposure the user sets 100 ms, 2x2 and gain 50.
    QTimer::singleShot(150, [this] {
        ui()->hSlider_gain_capture->setValue(50);
        ui()->bin2x2->setChecked(true);
        ix.ExpTime.value = 100000;
    });
    const QDateTime before = QDateTime::currentDateTimeUtc();
    mark();
    ui()->pBtn_capture->click();
    ASSERT_EQ(goodFrames.size(), 1u);
    EXPECT_EQ(row("EXPTIME"), "1.5");
    EXPECT_EQ(row("EXPOSURE"), "1.5");
    EXPECT_EQ(row("XBINNING"), "1");
    EXPECT_EQ(row("YBINNING"), "1");
    EXPECT_EQ(row("GAIN"), "10");
    expectTruthful(goodFrames[0], "first capture");
    // DATE-OBS is the exposure's start (UTC), not the frame's arrival 1.5 s later.
    const QDateTime dateObs = QDateTime::fromString(row("DATE-OBS"), Qt::ISODate);
    ASSERT_TRUE(dateObs.isValid()) << row("DATE-OBS").toStdString();
    const QDateTime obs(dateObs.date(), dateObs.time(), Qt::UTC);
    EXPECT_GE(obs.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_LE(obs.toSecsSinceEpoch(), before.toSecsSinceEpoch() + 1);

    // Nothing reached the camera between the start and the frame read.
    const QStringList calls = journalLines().mid(seen);
    int startAt = -1, readAt = -1;
    for (int i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith("ExpKAVRINSingleFrame("))
            startAt = i;
        if (calls[i].startsWith("GetKAVRINSingleFrame("))
            readAt = i;
    }
    ASSERT_GE(startAt, 0);
    ASSERT_GT(readAt, startAt);
    for (int i = startAt; i < readAt; ++i)
        EXPECT_FALSE(calls[i].startsWith("SetKAVRIN")) << calls[i].toStdString();

    // The next start sends the changes, and its header says so.
    mark();
    ui()->pBtn_capture->click();
    ASSERT_EQ(goodFrames.size(), 2u);
    EXPECT_EQ(sent("SetKAVRINParam", "6, 50)"), 1);
    EXPECT_EQ(sent("SetKAVRINBinMode", "2, 2)"), 1);
    EXPECT_EQ(row("EXPTIME"), "0.1");
    EXPECT_EQ(row("XBINNING"), "2");
    EXPECT_EQ(row("GAIN"), "50");
    expectTruthful(goodFrames[1], "second capture");
}

// Stop sets the exposure state back to idle while the preview still waits for
// its frame: the panel still holds its changes until that read has ended.
TEST_F(FrameRecordTest, PanelChangesAfterAStopWaitForTheStoppedFrameRead)
{
    begin();
    open(ui()->head_preview);
    ui()->hSlider_gain_preview->setValue(10);
    ix.ExpTime.value = 1.5e6;
    QTimer::singleShot(150, [this] { ui()->pBtn_stop->click(); });
    QTimer::singleShot(300, [this] {
        ui()->hSlider_gain_preview->setValue(50);
        ui()->hSlider_exposure_preview->setValue(ui()->hSlider_exposure_preview->value() + 1);
    });
    mark();
    ui()->pBtn_preview->click();
    const QStringList calls = journalLines().mid(seen);
    int startAt = -1, lastRead = -1;
    for (int i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith("ExpKAVRINSingleFrame("))
            startAt = i;
        if (calls[i].startsWith("GetKAVRINSingleFrame("))
            lastRead = i;
    }
    ASSERT_GE(startAt, 0);
    ASSERT_GT(lastRead, startAt);
    for (int i = startAt; i < calls.size(); ++i)
        EXPECT_FALSE(calls[i].startsWith("SetKAVRINParam")) << calls[i].toStdString();

    // The next start sends the held gain.
    mark();
    ix.ExpTime.value = 1000;
    ui()->pBtn_preview->click();
    EXPECT_EQ(sent("SetKAVRINParam", "6, 50)"), 1);
}

TEST_F(FrameRecordTest, RefusedGainIsShownAndTheHeaderTakesTheCamerasOwn)
{
    begin();
    open(ui()->head_capture);
    ix.ExpTime.value = 1000;
    ui()->pBtn_capture->click();
    ASSERT_EQ(goodFrames.size(), 1u);
    const QString cameraGain = row("GAIN");

    // A value the camera does not take (its range ends well below).
    ix.Gain.value = 5000;
    mark();
    ui()->pBtn_capture->click();
    ASSERT_EQ(goodFrames.size(), 2u);
    EXPECT_EQ(sent("SetKAVRINParam", "6, 5000)"), 1);
    EXPECT_TRUE(status().contains("refused the gain")) << status().toStdString();
    EXPECT_EQ(row("GAIN"), cameraGain);
    EXPECT_NE(row("GAIN"), "5000");
}

TEST_F(FrameRecordTest, RefusedGainWithoutReadBackLeavesTheValueOut)
{
    begin("GetKAVRINParam");
    open(ui()->head_capture);
    ix.ExpTime.value = 1000;
    ix.Gain.value = 5000;
    ui()->pBtn_capture->click();
    ASSERT_EQ(goodFrames.size(), 1u);
    EXPECT_EQ(row("GAIN"), "");
}

TEST_F(FrameRecordTest, RefusedGainStaysShownWhenTheFrameThenFails)
{
    begin("GetKAVRINSingleFrame");
    open(ui()->head_capture);
    ix.ExpTime.value = 1000;
    ix.Gain.value = 5000;
    ui()->pBtn_capture->click();
    EXPECT_TRUE(goodFrames.empty());
    EXPECT_TRUE(status().contains("Frame failed")) << status().toStdString();
    EXPECT_TRUE(status().contains("refused the gain 5000")) << status().toStdString();
}

TEST_F(FrameRecordTest, RefusedRegionStartsNothingAndTheNextClickSendsBothAgain)
{
    begin("SetKAVRINResolution:1");
    open(ui()->head_preview);
    ix.ExpTime.value = 1000;
    mark();
    ui()->pBtn_preview->click();
    EXPECT_EQ(calls("ExpKAVRINSingleFrame"), 0);
    EXPECT_TRUE(goodFrames.empty());
    EXPECT_TRUE(status().contains("refused the region")) << status().toStdString();
    EXPECT_FALSE(ui()->pBtn_preview->isChecked());
    EXPECT_EQ(ix.expState, int(ExpIdle));

    mark();
    ui()->pBtn_preview->click();
    EXPECT_EQ(calls("SetKAVRINBinMode"), 1);
    EXPECT_EQ(calls("SetKAVRINResolution"), 1);
    ASSERT_EQ(goodFrames.size(), 1u);
    EXPECT_EQ(status(), "IDLE");
    expectTruthful(goodFrames[0], "preview after the refusal");
}

TEST_F(FrameRecordTest, LoopEndsAtARefusedBinning)
{
    begin("SetKAVRINBinMode");
    open(ui()->head_preview);
    ix.ExpTime.value = 1000;
    mark();
    ui()->pBtn_live_preview->click();  // returns: the refusal ends the loop
    EXPECT_FALSE(ix.loopOn);
    EXPECT_FALSE(ui()->pBtn_live_preview->isChecked());
    EXPECT_EQ(calls("ExpKAVRINSingleFrame"), 0);
    EXPECT_EQ(calls("SetKAVRINBinMode"), 1);
    EXPECT_TRUE(status().contains("refused the binning")) << status().toStdString();
}

// Connect, preview, capture and disconnect under each failure of the
// single-frame path: no frame is ever shown or recorded as good with values
// the camera did not use.
TEST_F(FrameRecordTest, InjectedFailuresOfTheSingleFramePath)
{
    struct Case {
        const char* fail;
        int good;             // good frames of the preview and the capture
        const char* status;   // what the status bar says after the capture
        bool exposureStarts;  // ExpKAVRINSingleFrame is called
    };
    const Case cases[] = {
        {"SetKAVRINBinMode", 0, "refused the binning", false},
        {"SetKAVRINResolution", 0, "refused the region", false},
        {"SetKAVRINParam", 0, "refused the exposure time", false},
        {"GetKAVRINChipInfo", 2, "IDLE", true},
        {"GetKAVRINChipInfo=0", 2, "IDLE", true},
        {"ExpKAVRINSingleFrame", 0, "Frame failed", true},
        {"ExpKAVRINSingleFrame=0", 0, "Frame failed", true},
        {"GetKAVRINSingleFrame", 0, "Frame failed", true},
        {"GetKAVRINSingleFrame=0", 0, "Frame failed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        TearDown();
        vars.clear();
        goodFrames.clear();
        begin(c.fail, [] {
            // A camera with another chip was connected before this one.
            ix.chipImageW = 4144;
            ix.chipImageH = 200;
            ix.pixelWidthUM = ix.pixelHeightUM = 99;
        });
        EXPECT_NE(ix.chipImageW, 4144u);
        EXPECT_NE(ix.maxWidth, 4144u);
        const QString sizeBefore = window->statusImageSize->text();

        open(ui()->head_preview);
        ix.ExpTime.value = 1000;
        ui()->pBtn_preview->click();
        open(ui()->head_capture);
        ix.ExpTime.value = 1000;
        ui()->pBtn_capture->click();

        EXPECT_EQ(int(goodFrames.size()), c.good);
        for (size_t i = 0; i < goodFrames.size(); ++i) {
            expectTruthful(goodFrames[i], "frame " + std::to_string(i));
            EXPECT_NE(goodFrames[i].xpixsz, "99");
        }
        EXPECT_TRUE(status().contains(c.status)) << status().toStdString();
        EXPECT_EQ(window->captureOutcome.frameGood, c.good > 0);
        EXPECT_EQ(calls("ExpKAVRINSingleFrame") > 0, c.exposureStarts);
        // An empty region is never asked for.
        EXPECT_EQ(sent("SetKAVRINResolution", "0, 0, 0, 0)"), 0);
        if (c.good == 0) {
            EXPECT_NE(ix.frameStatus, int(FrameReady));
            EXPECT_EQ(window->statusImageSize->text(), sizeBefore);
        }
        window->requestConnection(-1);
        EXPECT_FALSE(ix.camConnected);
    }
}

// A buffered colour frame is debayered with the binning it was taken with and
// its pattern's code, whatever binning the panel's mode wants now (a work-mode
// switch redraws it): a red scene stays red at binning 1, 2 and 3.
TEST_F(FrameRecordTest, ColourFrameKeepsItsColoursWithItsOwnBinning)
{
    setEnv("KAVRIN_SIM_FAIL", QByteArray());
    start(R"({"profile": "colour-cmos", "readModes": [{"name": "Small", "width": 320, "height": 240,)"
          R"( "effective": [0, 0, 320, 240], "overscan": [0, 0, 0, 0]}]})");
    window->resize(1250, 800);
    ix.zoomMode = ZoomFixed;
    window->buildStretchLut(0, 65535);
    const int w = 64, h = 64;
    for (int pattern = 1; pattern <= 4; ++pattern) {
        for (uint32_t bin : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "pattern " << pattern << " bin " << bin);
            uint8_t* d = ix.displayBuffer.get();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int i = y * w + x;
                    d[2 * i] = 0;
                    d[2 * i + 1] = synth::siteChannel(pattern, x, y) == 2 ? 200 : 20;
                }
            ix.ConvertColor = 1;
            ix.bayerPattern = pattern;
            ix.frameRecord.binx = ix.frameRecord.biny = bin;
            ix.binx = ix.biny = 4;  // what preview wants now
            window->renderCaptureImageData(w, h, d);
            const QImage img = window->shownImage().convertToFormat(QImage::Format_RGB888);
            ASSERT_GE(img.width(), w);
            const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
            EXPECT_GT(qRed(c), 150);
            EXPECT_LT(qBlue(c), 60);
            EXPECT_LT(qGreen(c), 60);
        }
    }
}
