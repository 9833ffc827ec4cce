#pragma once
// The library-wide state of the simulated SDK: the cameras on the simulated
// bus, the open handles, the event thread that raises the registered
// callbacks, and the diagnostics (failure injection, journal, trace).
//
// Environment (read at the first call into the library, when this state is
// made, and again by every InitKAVRINResource): KAVRIN_SIM_CONFIG,
// KAVRIN_SIM_TIME_SCALE, KAVRIN_SIM_FAIL, KAVRIN_SIM_JOURNAL, KAVRIN_SIM_TRACE.
//
// The library is called from its own callbacks (on the event thread) and from
// several threads at once, so no lock of it is held while a thread of it is
// joined.

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kavrin.h"
#include "simCamera.h"
#include "simFailures.h"
#include "simProfile.h"

namespace kavrin_sim {

class Library {
public:
    static Library& instance();
    ~Library();

    // Resources
    uint32_t initResource();
    uint32_t releaseResource();
    int32_t scan();
    uint32_t cameraId(uint32_t index, char* id);
    KavrinHandle open(const char* id);
    uint32_t close(KavrinHandle h);
    // The camera behind a handle; null for null, stale or unplugged handles.
    std::shared_ptr<Camera> camera(KavrinHandle h);
    std::shared_ptr<DeviceState> device(const char* id);
    bool initialised() const { return everInitialised_.load(); }

    // Identity answers that need no open camera
    Profile versionProfile();
    bool phd2Running();
    std::string phd2Status();

    // Callbacks
    std::atomic<KavrinPnpEventOutFunc> onPnpOut {nullptr};
    std::atomic<KavrinPnpEventInFunc> onPnpIn {nullptr};
    std::atomic<KavrinDataEventSingleFunc> onSingle {nullptr};
    std::atomic<KavrinDataEventLiveFunc> onLive {nullptr};
    std::atomic<KavrinPnpEventExFunc> onPnpEx {nullptr};
    std::atomic<KavrinTransferErrorFunc> onTransferError {nullptr};
    std::atomic<bool> messagesOn {false}, messageTestOn {false};
    std::atomic<bool> phd2Connected {false};

    // Diagnostics
    FailDecision shouldFail(const char* entry) { return failures_.shouldFail(entry); }
    bool journalling() const { return journalOn_.load(std::memory_order_relaxed); }
    void journal(const std::string& line);
    void trace(const char* text);

    // Test hooks
    int plug(const char* id);
    int unplug(const char* id);
    int attach(const char* cameraJson, char* idOut);
    int raiseTransferError(const char* id, uint32_t code, int dropFrames);

private:
    // One run of the event thread, from a start of the library's threads to
    // their stop. The thread keeps its run alive, so a run stopped from one of
    // its own callbacks stays valid until that callback returns.
    struct EventRun {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::function<void()>> queue;
        bool stop = false;
        std::thread thread;
    };

    Library();
    void readEnvironment(bool reportErrors, std::string* error);
    void ensureActiveLocked();
    void post(std::function<void()> event);
    static void eventLoop(EventRun& run);
    void stopEvents(std::shared_ptr<EventRun> run);
    void joinRetired(bool detachOwn);
    void raisePlug(const std::shared_ptr<DeviceState>& d, bool in);
    Camera::FrameNotifier notifierFor(const std::shared_ptr<DeviceState>& d);
    static void reopen(FILE*& file, std::string& current, const char* path);

    std::mutex mutex_;  // the bus, the handles and the start and stop of the threads
    std::atomic<bool> everInitialised_ {false};
    bool active_ = false;
    std::string configPath_, configText_;
    bool configOk_ = true;
    std::string configError_;
    SimConfig config_;
    double timeScale_ = 1.0;
    std::vector<std::shared_ptr<DeviceState>> devices_;
    std::vector<std::string> scanned_;
    std::map<uintptr_t, std::shared_ptr<Camera>> handles_;
    uintptr_t nextHandle_ = 0;

    FailInjector failures_;

    std::mutex fileMutex_;
    FILE* journalFile_ = nullptr;
    FILE* traceFile_ = nullptr;
    std::string journalPath_, tracePath_;
    std::atomic<bool> journalOn_ {false};

    std::mutex eventMutex_;             // events_ and retired_
    std::shared_ptr<EventRun> events_;  // null while the threads are stopped
    // Event threads stopped from inside one of their callbacks: they cannot
    // join themselves, so the next release (or the unload) joins them.
    std::vector<std::thread> retired_;
};

inline Library& lib()
{
    return Library::instance();
}

// One call of an entry: counts it for failure injection and writes its journal
// line (name, arguments, result) when it returns. An injected failure that
// names its answer replaces the result the entry hands to done(); the failure
// list only lets a value through for entries whose result type can carry it.
class EntryCall {
public:
    EntryCall(const char* name, const char* argFormat, ...) __attribute__((format(printf, 3, 4)));
    EntryCall(const EntryCall&) = delete;
    EntryCall& operator=(const EntryCall&) = delete;

    bool injected() const { return injected_.fail; }
    uint32_t done(uint32_t r)
    {
        r = answer(r);
        finish("%u", r);
        return r;
    }
    int32_t done(int32_t r)
    {
        r = answer(r);
        finish("%d", r);
        return r;
    }
    uint16_t done(uint16_t r)
    {
        r = answer(r);
        finish("%u", unsigned(r));
        return r;
    }
    double done(double r)
    {
        r = answer(r);
        finish("%.10g", r);
        return r;
    }
    KavrinHandle done(KavrinHandle r)
    {
        finish("%p", r);
        return r;
    }
    void done() { finish(nullptr); }

private:
    template <typename T>
    T answer(T r) const
    {
        return injected_.fail && injected_.hasValue ? T(injected_.value) : r;
    }
    void finish(const char* resultFormat, ...);
    const char* name_;
    std::string args_;
    FailDecision injected_;
};

}  // namespace kavrin_sim
