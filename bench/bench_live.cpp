// The live path of the program: the live stream of a simulated 1920 x 1080
// 8-bit camera through the real window (live thread, display and histogram
// timers) for a fixed time, and the live display slot and its stretch pass on
// a 26-megapixel 16-bit frame. Each reports its memcpy floor of the same
// thread count, measured in the same run. A capture's frame to screen is
// measured by bench_capture.
//
// Counters:
//   delivered_per_s   frames the simulator made (its live data events)
//   counted_per_s     frames the live thread counted
//   lost              delivered - counted (a frame overwritten before it was read)
//   display_skips_per_s  display copies skipped because the display slot held the lock
//   frame_ms, floor_ms, x_floor  the thread's time per frame against one memcpy of the frame
//   target_per_s, target_lost  the stream's targets: counted_per_s at least, lost at most
//   threads, cores
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/appPaths.h"
#include "app/ixState.h"
#include "camera/cameraSdk.h"
#include "camera/liveCapThread.h"
#include "image/liveFrame.h"
#include "image/parallelStripes.h"
#include "image/stretch.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/mainMenu.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

void tarvoInitResources();

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// OpenCV worker threads for the life of the object (0: all).
struct Threads {
    explicit Threads(int n)
    {
        cv::setNumThreads(n > 0 ? n : -1);
        used = cv::getNumThreads();
    }
    ~Threads() { cv::setNumThreads(-1); }
    int used = 1;
};

// Best of `tries` copies of `bytes` bytes split over the current OpenCV
// threads in the stripes the frame passes use, in seconds.
double memcpyFloor(const uint8_t* src, size_t bytes, int tries = 7)
{
    static std::vector<uint8_t> dst;
    if (dst.size() < bytes)
        dst.assign(bytes, 1);  // touched once, so page faults stay out of the floor
    double best = 1e9;
    for (int i = 0; i < tries; ++i) {
        const auto t0 = Clock::now();
        stripes::forEach(bytes, size_t(1) << 20,
                         [&](size_t b, size_t e) { std::memcpy(dst.data() + b, src + b, e - b); });
        benchmark::ClobberMemory();
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return best;
}

std::atomic<uint64_t> liveEvents {0};
void onLiveData(const char*, uint32_t)
{
    liveEvents.fetch_add(1, std::memory_order_relaxed);
}

// The program's window on the simulated SDK, made once for every benchmark.
class Program {
public:
    static Program& get()
    {
        if (!instance_)
            instance_ = new Program;
        return *instance_;
    }
    // Before the application object goes: the window's timers belong to it.
    static void shutdown()
    {
        delete instance_;
        instance_ = nullptr;
    }
    TARVO* window() { return window_.get(); }

    ~Program()
    {
        if (window_ && ix.camConnected)
            window_->requestConnection(-1);
        if (window_)
            sdk::ReleaseKAVRINResource();
        window_.reset();
        setApplicationFolderForTests(QString());
    }

private:
    Program()
    {
        setApplicationFolderForTests(dir_.path());
        // Neither the rate cap (500 per second), nor the link, nor the
        // synthesis (a ring of frames rendered once) holds the camera below
        // 400 frames per second. The camera holds 8 frames, as one with its
        // own frame memory does: a frame is lost only when the live thread
        // falls behind for longer than a scheduler's stall on a busy machine.
        const std::string config =
            R"({"cameras":[{"profile":"colour-cmos","maxFps":500,"bandwidthMBps":1000000,"liveRing":8,"liveQueue":8,)"
            R"("readModes":[{"name":"HighSpeed","width":1920,"height":1080}]}]})";
        const QString path = dir_.filePath("sim.json");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(config.data(), qint64(config.size()));
        f.close();
        qputenv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
        createCameraSdk(QStringLiteral(KAVRIN_BENCH_LIBRARY));
        window_ = std::make_unique<TARVO>();
        sdk::InitKAVRINResource();
        sdk::RegisterDataEventLive(onLiveData);
    }

    static Program* instance_;
    QTemporaryDir dir_;
    std::unique_ptr<TARVO> window_;
};
Program* Program::instance_ = nullptr;

// Live stream of 1920 x 1080 8-bit frames through the window for a fixed time
// (TARVO_BENCH_LIVE_SECONDS, default 10), the display and histogram timers
// running as in the program.
void BM_LiveStream1080p8bit(benchmark::State& state)
{
    TARVO* w = Program::get().window();
    const double runSeconds = qEnvironmentVariableIsSet("TARVO_BENCH_LIVE_SECONDS")
                                  ? qEnvironmentVariableIntValue("TARVO_BENCH_LIVE_SECONDS")
                                  : 10.0;
    for (auto _ : state) {
        // The count of the previous repetition's stream stays until the new
        // thread starts counting; the warm-up must not take it for this one.
        ix.fpsStats.frameCount.store(0);
        mainMenu->actionConnectLive->trigger();
        if (!ix.camConnected || !w->liveCapThread || !w->liveCapThread->isRunning()) {
            state.SkipWithError("live connect failed");
            return;
        }
        // 1 ms exposure, the smallest of the millisecond unit.
        mgrMenu->ui->comBoxLiveUnit->setCurrentIndex(0);
        mgrMenu->ui->sliderLiveExposure->setValue(2);
        mgrMenu->ui->sliderLiveExposure->setValue(1);
        // Warm up: the ring is rendered with the first frame.
        QElapsedTimer warm;
        warm.start();
        while (ix.fpsStats.frameCount.load() < 50 && warm.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        LiveCapThread* thread = w->liveCapThread;
        const uint64_t events0 = liveEvents.load();
        const int32_t count0 = ix.fpsStats.frameCount.load();
        const uint64_t skips0 = thread->displayCopiesSkipped.load();
        const auto t0 = Clock::now();
        // The event loop sleeps between events as the program's does; polling
        // it would keep a core busy that the live thread may need.
        QEventLoop loop;
        QTimer::singleShot(int(runSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = seconds(t0, Clock::now());
        const uint64_t delivered = liveEvents.load() - events0;
        const int32_t counted = ix.fpsStats.frameCount.load() - count0;
        const uint64_t skips = thread->displayCopiesSkipped.load() - skips0;
        state.SetIterationTime(elapsed);

        const live::Format f = live::Format::unpack(ix.liveFrameFormat);
        std::vector<uint8_t> frame(size_t(f.bytes()), 3);
        double floor = 0;
        {
            Threads one(1);
            floor = memcpyFloor(frame.data(), frame.size());
        }
        state.counters["width"] = f.width;
        state.counters["height"] = f.height;
        state.counters["delivered_per_s"] = double(delivered) / elapsed;
        state.counters["counted_per_s"] = double(counted) / elapsed;
        state.counters["lost"] = double(int64_t(delivered) - int64_t(counted));
        state.counters["display_skips_per_s"] = double(skips) / elapsed;
        state.counters["frame_ms"] = counted ? elapsed / counted * 1e3 : 0;
        state.counters["floor_ms"] = floor * 1e3;
        state.counters["x_floor"] = counted ? (elapsed / counted) / floor : 0;
        // Every frame the camera delivers is counted, at least 300 a second.
        state.counters["target_per_s"] = 300;
        // One frame can be delivered and not yet read at either end of the
        // window; only a second one is a frame overwritten unread.
        state.counters["target_lost"] = 1;
        state.counters["threads"] = 1;
        state.counters["cores"] = double(std::thread::hardware_concurrency());
        mainMenu->actionConnectLive->trigger();  // disconnect
    }
}
BENCHMARK(BM_LiveStream1080p8bit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 26-megapixel 16-bit mono frame in the display copy, as the live thread
// leaves it.
void fillDisplayCopy()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ix.maxWidth = 6252;
    ix.maxHeight = 4176;
    ix.isColor = 0;
    allocateFrameBuffers(ix, 0);
    cv::RNG rng(5);
    uint8_t* d = ix.displayBuffer.get();
    const size_t n = size_t(ix.maxWidth) * ix.maxHeight;
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = 1000 + unsigned(rng.uniform(0, 3000));
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
    ix.showImageX = ix.maxWidth;
    ix.showImageY = ix.maxHeight;
    ix.showImageBpp = 16;
    ix.showImageChannels = 1;
    stretch::buildLut(ix.stretchLut, 5000, 900);
}

template <typename F>
void timedPass(benchmark::State& state, F&& body)
{
    Threads threads(int(state.range(0)));
    fillDisplayCopy();
    const size_t bytes = size_t(ix.showImageX) * ix.showImageY * 2;
    const double floor = memcpyFloor(ix.displayBuffer.get(), bytes);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        body();
        benchmark::ClobberMemory();
        const double t = seconds(t0, Clock::now());
        state.SetIterationTime(t);
        total += t;
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = mean / floor;
    state.counters["threads"] = threads.used;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// The whole display slot and the paint it asks for: stretch with the mean
// into the kept picture, the status texts, then the label painting the
// picture at a quarter of its size, as the screen's next paint does. Target:
// below the 30 ms timer period on all cores.
void BM_LiveDisplay26Mpix16bit(benchmark::State& state)
{
    TARVO* w = Program::get().window();
    ix.camStreamMode = StreamLive;
    ix.zoomMode = ZoomFixed;
    ix.zoomFactor = 0.25;
    QLabel* label = w->ui->label_ImgShow;
    QImage screen;
    if (state.range(0) == 0)
        state.counters["target_ms"] = 30;  // the display timer's period
    timedPass(state, [&] {
        w->displayLiveImage();
        if (screen.size() != label->size())
            screen = QImage(label->size(), QImage::Format_RGB32);
        label->render(&screen);
    });
}
BENCHMARK(BM_LiveDisplay26Mpix16bit)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// The stretch pass alone (table look-up and the mean, one pass).
void BM_LiveStretch26Mpix16bit(benchmark::State& state)
{
    cv::Mat out;
    timedPass(state, [&] {
        const live::Format f {ix.showImageX, ix.showImageY, 16, 1};
        benchmark::DoNotOptimize(live::stretch(ix.displayBuffer.get(), f, ix.stretchLut, out));
    });
}
BENCHMARK(BM_LiveStretch26Mpix16bit)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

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
