// A capture as the program runs it: the program's window, shown at 1920 x 1080,
// on a simulated camera of the frame's size, the capture button clicked, the
// frame exposed, read by the download thread, handed over, rendered by the
// capture handler and painted by the label in the event loop that follows.
// Every iteration is one real capture; nothing of the window is called
// directly but the button.
//
// Timestamps of one capture (steady clock):
//   click      the capture button's click() is called
//   start      the handler's exposure-start line ("------------- E5"), just
//              before the exposure is started
//   resumed    the handler resets the time bar after the fixed pause it makes
//              once the camera has taken the start
//   handover   the download thread has stored the frame and set its status
//              (its handedOver() signal, taken on that thread just before it
//              wakes the handler)
//   painted    the event loop that painted the label has returned
//
// BM_FrameToScreen times handover -> painted: everything the GUI thread does
// after the download thread hands the frame over (its poll seeing the status,
// the capture render, thumbnail, histogram, overscan level, then the repaint
// of the label and whatever else the frame changed). BM_ClickToPaint times
// click -> painted and reports the pause apart.
//
// Counters:
//   floor_ms   best all-thread memcpy of the 16-bit frame (stripes of 1 MiB on
//              the OpenCV workers), one after every capture
//   x_floor    BM_FrameToScreen: mean time over floor_ms
//   target     BM_FrameToScreen at 26 MP: 3 (mono), 5 (colour)
//   total_ms, pause_ms, rest_ms, rest_x_floor  BM_ClickToPaint: means per capture
//   apply_ms, camera_ms, screen_ms  BM_ClickToPaint: click -> start,
//              resumed -> handover, handover -> painted
//   poll_ms    BM_FrameToScreen: hand-over -> the handler's change_fitHeaderInfo
//              signal (rendering), emitted once it has seen the frame, just
//              before the render
//   missed     captures whose hand-over was not caught (timed from when the
//              hook was set, so they read short); should be 0
//   threads, cores
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/appPaths.h"
#include "app/ixState.h"
#include "app/workerThread.h"
#include "camera/cameraSdk.h"
#include "image/parallelStripes.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

void tarvoInitResources();

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Simulated durations are divided by this: a 1 s exposure takes 1 ms.
constexpr const char* kTimeScale = "1000";
constexpr double kExposureUs = 1e6;
// A capture that has not painted by then is reported as an error.
constexpr int kCaptureTimeoutMs = 30000;

// Frame sizes as delivered: 1920 x 1080, 26 MP, 61 MP.
constexpr int kSizes[][2] = {{1920, 1080}, {6248, 4176}, {9576, 6388}};

// The camera of one benchmark: mono at the frame's size, or a colour sensor
// of twice the size each way binned 2 x 2, whose frames are a mosaic of the
// frame's size (the program demosaics binned frames bilinearly). `wide`: a
// sky at half the range under a read noise of a quarter of it, so that
// neighbouring samples are as far apart in the stretch table as uniform
// random samples are; otherwise the camera's own star field.
struct CameraSpec {
    int size = 0;
    bool colour = false;
    bool wide = false;
    bool operator==(const CameraSpec& o) const { return size == o.size && colour == o.colour && wide == o.wide; }
};

std::string configFor(const CameraSpec& c)
{
    const int scale = c.colour ? 2 : 1;
    const int w = kSizes[c.size][0] * scale, h = kSizes[c.size][1] * scale;
    std::string cam = c.colour ? R"({"profile":"colour-cmos",)" : R"({"profile":"cooled-mono",)";
    cam += R"("readModes":[{"name":"Bench","width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) + "}]";
    if (c.wide) {
        // 80000 e full well: one electron is 0.82 ADU at gain 0.
        cam += R"(,"fullWellE":80000,"readNoiseE":20000,"skyRateE":40000)";
    }
    cam += "}";
    return R"({"cameras":[)" + cam + "]}";
}

// Best of `tries` copies of `bytes` bytes in 1 MiB stripes on the OpenCV
// workers, in ms.
double memcpyFloorMs(size_t bytes, int tries = 1)
{
    static std::vector<uint8_t> src, dst;
    if (src.size() < bytes) {
        // Touched once, so page faults stay out of the floor.
        src.assign(bytes, 3);
        dst.assign(bytes, 1);
    }
    double best = 1e9;
    for (int i = 0; i < tries; ++i) {
        const auto t0 = Clock::now();
        stripes::forEach(bytes, size_t(1) << 20,
                         [&](size_t b, size_t e) { std::memcpy(dst.data() + b, src.data() + b, e - b); });
        benchmark::ClobberMemory();
        best = std::min(best, ms(t0, Clock::now()));
    }
    return best;
}

// Timestamps of the running capture.
struct Marks {
    Clock::time_point click, start, resumed, rendering, painted;
    std::atomic<int64_t> handoverNs {0};  // written on the download thread
    bool started = false, didResume = false, didRender = false, hooked = false, missed = false, paintSeen = false;
    qint64 shownBefore = 0;  // cache key of the picture shown before the click
    // The thread signals the hand-over before it wakes the handler.
    Clock::time_point handover() const { return Clock::time_point(Clock::duration(handoverNs.load())); }
};
Marks* marks = nullptr;

QtMessageHandler previousHandler = nullptr;
void markingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (marks && !marks->started && type == QtCriticalMsg && message == QLatin1String("------------- E5")) {
        marks->start = Clock::now();
        marks->started = true;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Sees the label's paint events go by (the window's own filter paints): the
// first one that paints a picture other than the one shown before the click
// paints the new frame.
class PaintWatch : public QObject {
public:
    TARVO* window = nullptr;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (marks && e->type() == QEvent::Paint && window->shownImageKey() != marks->shownBefore)
            marks->paintSeen = true;
        return false;
    }
};

// The program's window on the simulated SDK, made once for every benchmark.
class Program {
public:
    static Program& get()
    {
        if (!instance_)
            instance_ = new Program;
        return *instance_;
    }
    static void shutdown()
    {
        delete instance_;
        instance_ = nullptr;
    }
    TARVO* window() { return window_.get(); }

    // Connects the camera `c` unless it is the one connected; false on failure.
    bool use(const CameraSpec& c)
    {
        if (connected_ && current_ == c && ix.camConnected)
            return true;
        if (ix.camConnected)
            window_->requestConnection(StreamSingle);  // connected: a disconnect
        connected_ = false;
        if (!writeConfig(c))
            return false;
        // The camera list is read again at the next initialisation.
        sdk::ReleaseKAVRINResource();
        if (sdk::InitKAVRINResource() != KAVRIN_SUCCESS)
            return false;
        window_->requestConnection(StreamSingle);
        if (!ix.camConnected)
            return false;
        Ui::ManagementMenu* p = mgrMenu->ui;
        p->head_capture->setCheckable(true);
        if (!p->head_capture->isChecked())
            p->head_capture->click();
        if (c.colour) {
            p->bin2x2->setChecked(true);
            // The panel turns the software debayer off for binned frames; the
            // capture render still demosaics them (bilinear) when it is on.
            ix.ConvertColor = 1;
        } else {
            p->bin1x1->setChecked(true);
        }
        current_ = c;
        connected_ = true;
        return true;
    }

    // One capture from the click to the paint; false when it failed.
    // holdFrame: the camera keeps the frame until the hand-over is hooked, so
    // that a frame made during the pause is still caught (the download thread
    // starts after the pause and may otherwise end before the first poll).
    bool capture(Marks& m, bool holdFrame)
    {
        using PauseFn = int (*)(const char*, int);
        const auto pauseFrames = reinterpret_cast<PauseFn>(sdkLibrary.resolve("kavrinSimPauseFrames"));
        if (holdFrame && (!pauseFrames || pauseFrames(camIdBuf, 1) != 0))
            return false;
        Ui::ManagementMenu* p = mgrMenu->ui;
        ix.ExpTime.value = kExposureUs;
        // The bar is reset after the pause only where it changes.
        p->proBar_captureTime->setValue(100);
        m.shownBefore = window_->shownImageKey();
        marks = &m;
        QElapsedTimer clock;
        clock.start();
        // Polled while the handler waits for the frame (it processes events):
        // the thread exists from the exposure start on and reads for several
        // milliseconds, so the hook is set before it ends.
        QTimer hook;
        hook.setInterval(0);
        QObject::connect(&hook, &QTimer::timeout, [&] {
            WorkerThread* t = window_->downloadCapThread.data();
            if (m.hooked || !t)
                return;
            m.hooked = true;
            QObject::connect(
                t, &WorkerThread::handedOver, t, [&m] { m.handoverNs.store(Clock::now().time_since_epoch().count()); },
                Qt::DirectConnection);
            if (t->isFinished() || ix.frameStatus != FramePending) {
                m.missed = true;
                if (m.handoverNs.load() == 0)
                    m.handoverNs.store(Clock::now().time_since_epoch().count());
            }
            if (holdFrame)
                pauseFrames(camIdBuf, 0);
            hook.stop();
        });
        QMetaObject::Connection resumed =
            QObject::connect(p->proBar_captureTime, &QProgressBar::valueChanged, [&m](int v) {
                if (v == 0 && m.started && !m.didResume) {
                    m.resumed = Clock::now();
                    m.didResume = true;
                }
            });
        // Emitted by the handler once it has the frame, just before the render.
        QMetaObject::Connection rendering = QObject::connect(window_.get(), &TARVO::change_fitHeaderInfo, [&m] {
            if (!m.didRender) {
                m.rendering = Clock::now();
                m.didRender = true;
            }
        });
        hook.start();
        m.click = Clock::now();
        p->pBtn_capture->click();
        while (!m.paintSeen && clock.elapsed() < kCaptureTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        m.painted = Clock::now();
        hook.stop();
        if (holdFrame)
            pauseFrames(camIdBuf, 0);
        QObject::disconnect(resumed);
        QObject::disconnect(rendering);
        marks = nullptr;
        // The thread deletes itself later; let it go before the next capture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m.paintSeen && m.started && m.didResume && m.didRender && m.handoverNs.load() != 0 &&
               ix.frameStatus == FrameReady;
    }

    ~Program()
    {
        if (window_ && ix.camConnected)
            window_->requestConnection(StreamSingle);
        window_.reset();
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
        qInstallMessageHandler(previousHandler);
        setApplicationFolderForTests(QString());
    }

private:
    bool writeConfig(const CameraSpec& c)
    {
        const std::string config = configFor(c);
        QFile f(dir_.filePath("sim.json"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return f.write(config.data(), qint64(config.size())) == qint64(config.size());
    }

    Program()
    {
        setApplicationFolderForTests(dir_.path());
        writeConfig(CameraSpec {});
        qputenv("KAVRIN_SIM_CONFIG", dir_.filePath("sim.json").toLocal8Bit());
        qputenv("KAVRIN_SIM_TIME_SCALE", kTimeScale);
        window_ = std::make_unique<TARVO>();
        releaseCameraSdk();
        createCameraSdk(QStringLiteral(KAVRIN_BENCH_LIBRARY));
        previousHandler = qInstallMessageHandler(markingHandler);
        window_->resize(1920, 1080);
        window_->show();
        watch_.window = window_.get();
        window_->ui->label_ImgShow->installEventFilter(&watch_);
        QCoreApplication::processEvents();
    }

    static Program* instance_;
    QTemporaryDir dir_;
    std::unique_ptr<TARVO> window_;
    PaintWatch watch_;
    CameraSpec current_;
    bool connected_ = false;
};
Program* Program::instance_ = nullptr;

// Sets the camera, the zoom and makes the first capture of a camera, which
// builds its scene and the window's pictures; false (and the benchmark
// skipped) on failure.
bool prepare(benchmark::State& state, const CameraSpec& c, bool fit)
{
    Program& prog = Program::get();
    if (!prog.use(c)) {
        state.SkipWithError("the simulated camera did not connect");
        return false;
    }
    (fit ? mainMenu->actionZoomFitWindow : mainMenu->actionZoom1X)->trigger();
    Marks warm;
    if (!prog.capture(warm, true)) {
        state.SkipWithError("the first capture failed");
        return false;
    }
    return true;
}

size_t frameBytes(int size)
{
    return size_t(kSizes[size][0]) * size_t(kSizes[size][1]) * 2;
}

void commonCounters(benchmark::State& state, double floor)
{
    state.counters["floor_ms"] = floor;
    state.counters["threads"] = cv::getNumThreads();
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// Frame hand-over to paint. Args: size (0: 1920 x 1080, 1: 26 MP, 2: 61 MP),
// colour (0: mono, 1: binned colour, bilinear), zoom1x (0: fit to the window,
// 1: 1X), wide (0: star field, 1: samples spread over the range).
void BM_FrameToScreen(benchmark::State& state)
{
    const CameraSpec c {int(state.range(0)), state.range(1) != 0, state.range(3) != 0};
    if (!prepare(state, c, state.range(2) == 0))
        return;
    const size_t bytes = frameBytes(c.size);
    double floor = memcpyFloorMs(bytes, 3);
    double total = 0, poll = 0;
    int missed = 0;
    for (auto _ : state) {
        Marks m;
        if (!Program::get().capture(m, true)) {
            state.SkipWithError("a capture failed");
            return;
        }
        const double t = ms(m.handover(), m.painted);
        state.SetIterationTime(t / 1e3);
        total += t;
        poll += ms(m.handover(), m.rendering);
        missed += m.missed;
        floor = std::min(floor, memcpyFloorMs(bytes));
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    commonCounters(state, floor);
    state.counters["x_floor"] = mean / floor;
    state.counters["poll_ms"] = poll / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["missed"] = missed;
    if (c.size == 1)
        state.counters["target"] = c.colour ? 5.0 : 3.0;
}
// TARVO_BENCH_CAPTURE_QUICK set: every case at 1920 x 1080 only, one capture
// each (ctest's short run, which only has to show that each still works).
bool quick()
{
    return qEnvironmentVariableIsSet("TARVO_BENCH_CAPTURE_QUICK");
}
int sizesRun()
{
    return quick() ? 1 : 3;
}

// One camera after the other, both zooms on each: a camera change costs a
// connection and the first frame's scene. The wide samples at 26 MP (where
// the targets are), or at the one size of the quick run.
void frameToScreenArgs(benchmark::internal::Benchmark* b)
{
    const int wideSize = quick() ? 0 : 1;
    for (int size = 0; size < sizesRun(); ++size)
        for (int colour = 0; colour < 2; ++colour)
            for (int wide = 0; wide < (size == wideSize ? 2 : 1); ++wide)
                for (int zoom1x = 0; zoom1x < 2; ++zoom1x)
                    b->Args({size, colour, zoom1x, wide});
}
BENCHMARK(BM_FrameToScreen)
    ->Apply(frameToScreenArgs)
    ->ArgNames({"size", "colour", "zoom1x", "wide"})
    ->Iterations(quick() ? 1 : 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Click to paint, with the simulated exposure 1 ms long. The time is the
// whole capture; the fixed pause is reported apart, and the rest against the
// floor. Args: size, colour (as above); fit to the window.
void BM_ClickToPaint(benchmark::State& state)
{
    const CameraSpec c {int(state.range(0)), state.range(1) != 0, false};
    if (!prepare(state, c, true))
        return;
    const size_t bytes = frameBytes(c.size);
    double floor = memcpyFloorMs(bytes, 3);
    double total = 0, pause = 0, apply = 0, camera = 0, screen = 0;
    int missed = 0;
    for (auto _ : state) {
        Marks m;
        if (!Program::get().capture(m, false)) {
            state.SkipWithError("a capture failed");
            return;
        }
        const double t = ms(m.click, m.painted);
        state.SetIterationTime(t / 1e3);
        total += t;
        pause += ms(m.start, m.resumed);
        apply += ms(m.click, m.start);
        camera += ms(m.resumed, m.handover());
        screen += ms(m.handover(), m.painted);
        missed += m.missed;
        floor = std::min(floor, memcpyFloorMs(bytes));
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    commonCounters(state, floor);
    state.counters["total_ms"] = total / n;
    state.counters["pause_ms"] = pause / n;
    state.counters["rest_ms"] = (total - pause) / n;
    state.counters["rest_x_floor"] = (total - pause) / n / floor;
    state.counters["apply_ms"] = apply / n;
    state.counters["camera_ms"] = camera / n;
    state.counters["screen_ms"] = screen / n;
    state.counters["missed"] = missed;
}
void clickToPaintArgs(benchmark::internal::Benchmark* b)
{
    for (int size = 0; size < sizesRun(); ++size)
        for (int colour = 0; colour < 2; ++colour)
            b->Args({size, colour});
}
BENCHMARK(BM_ClickToPaint)
    ->Apply(clickToPaintArgs)
    ->ArgNames({"size", "colour"})
    ->Iterations(quick() ? 1 : 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tarvoInitResources();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Program::shutdown();
    benchmark::Shutdown();
    return 0;
}
