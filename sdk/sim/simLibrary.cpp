/*
 * Keeps the state behind the simulated SDK's entry calls in one Library object: the cameras on the
 * bus, the open handles, the event thread and the journal and trace files. The environment fills
 * the bus, scan() and open() work from it, and calls find their Camera through the handle table.
 * Callbacks are queued by post() and run by eventLoop() on a separate thread, so they may call
 * back into the library. mutex_ is taken before eventMutex_ where both are needed, and cameras and
 * threads are stopped after these locks are let go.
 */
#include "simLibrary.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kavrin_sim {

namespace {

// An unset variable and one set to nothing both give an empty string, so the callers treat them
// alike.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// *ok tells whether the file could be opened, which sets an empty file apart from an unreadable
// one: both return empty text.
std::string readFile(const std::string& path, bool* ok)
{
    std::ifstream in(path);
    *ok = bool(in);
    std::stringstream ss;
    if (in)
        ss << in.rdbuf();
    return ss.str();
}

// Set on the event threads: a callback that releases the library leaves
// other stopped event threads to be joined by someone who is not one of them,
// so that two of them never wait for each other.
thread_local bool tOnEventThread = false;

// Event codes of the general plug-and-play callback.
constexpr uint32_t kPnpArrived = 1;
constexpr uint32_t kPnpRemoved = 2;

}  // namespace

Library& Library::instance()
{
    // Built on the first call, under the language's guard against two threads doing it at once,
    // and destroyed when the process exits or the library is unloaded.
    static Library library;
    return library;
}

Library::Library()
{
    std::string ignored;
    // Errors are dropped here because nobody can receive them yet; initResource() reads the
    // environment again and reports them. With a good configuration the bus is already filled, so
    // device() and versionProfile() can answer before any initialisation.
    readEnvironment(false, &ignored);
}

Library::~Library()
{
    releaseResource();
    // If the exit runs inside a callback, that event thread cannot join itself. It is detached
    // instead, because destroying a std::thread that is still joinable ends the process.
    joinRetired(true);
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (journalFile_)
        std::fclose(journalFile_);
    if (traceFile_)
        std::fclose(traceFile_);
    journalFile_ = traceFile_ = nullptr;
}

void Library::reopen(FILE*& file, std::string& current, const char* path)
{
    // A null or empty path closes the file. An unchanged path keeps the open one, and append mode
    // adds to what earlier runs wrote.
    const std::string wanted = path ? path : "";
    if (wanted == current)
        return;
    if (file)
        std::fclose(file);
    file = wanted.empty() ? nullptr : std::fopen(wanted.c_str(), "a");
    current = wanted;
}

void Library::readEnvironment(bool reportErrors, std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        const std::string journal = env("KAVRIN_SIM_JOURNAL");
        const std::string trace = env("KAVRIN_SIM_TRACE");
        reopen(journalFile_, journalPath_, journal.c_str());
        reopen(traceFile_, tracePath_, trace.c_str());
        // A copy of the file's state that journalling() can read without fileMutex_ on every entry
        // call.
        journalOn_ = journalFile_ != nullptr;
    }

    std::string why;
    const std::string spec = env("KAVRIN_SIM_FAIL");
    // Counters run on across repeated initialisations unless the list changed.
    if (spec != failures_.spec() && !failures_.configure(spec, &why)) {
        *error = "KAVRIN_SIM_FAIL: " + why;
        // A bad failure list ends the reading here, before the time scale and the bus are touched.
        return;
    }

    std::lock_guard<std::mutex> lock(mutex_);
    const std::string scale = env("KAVRIN_SIM_TIME_SCALE");
    // Reset first, so that a variable since removed or now invalid falls back to 1.0 instead of
    // keeping the last value.
    timeScale_ = 1.0;
    if (!scale.empty()) {
        char* end = nullptr;
        const double s = std::strtod(scale.c_str(), &end);
        // The whole text must be a number: "0.5" is taken, while "2x" stops at the x and is
        // refused, as are 0, negative values, inf and nan.
        if (end && *end == 0 && std::isfinite(s) && s > 0)
            timeScale_ = s;
        else if (reportErrors) {
            *error = "KAVRIN_SIM_TIME_SCALE: not a positive number: " + scale;
            return;
        }
    }

    // Cameras in use keep the bus as it is; a new list applies from the next
    // initialisation without open handles.
    if (!handles_.empty())
        return;
    const std::string path = env("KAVRIN_SIM_CONFIG");
    bool readable = true;
    const std::string text = path.empty() ? std::string() : readFile(path, &readable);
    // The text is compared as well as the path, so an edited file is noticed. When nothing changed
    // the DeviceState objects stay, and with them their plugged state and the cameras added by
    // attach().
    if (!devices_.empty() && path == configPath_ && text == configText_ && configOk_)
        return;
    configPath_ = path;
    configText_ = text;
    SimConfig cfg;
    std::string parseError;
    if (path.empty()) {
        cfg = defaultConfig();
    } else if (!readable) {
        configOk_ = false;
        configError_ = "KAVRIN_SIM_CONFIG: cannot read " + path;
    } else if (!parseConfig(text, &cfg, &parseError)) {
        configOk_ = false;
        configError_ = "KAVRIN_SIM_CONFIG: " + path + ": " + parseError;
    }
    // After a failure config_ and devices_ keep their former content, while configOk_ stays false
    // so that the next call parses again even if the text is the same.
    if (path.empty() || (readable && parseError.empty())) {
        configOk_ = true;
        configError_.clear();
        config_ = cfg;
        devices_.clear();
        scanned_.clear();
        for (size_t i = 0; i < cfg.cameras.size(); ++i) {
            auto d = std::make_shared<DeviceState>();
            d->profile = cfg.cameras[i];
            d->id = d->profile.id();
            d->index = uint32_t(i);
            d->flash = makeFlashBlock(d->profile.flash, d->profile.coolingLimited);
            d->wheel.setPlugged(d->profile.cfwPlugged);
            d->registers = d->profile.registers;
            devices_.push_back(d);
        }
    }
    if (!configOk_ && reportErrors)
        *error = configError_;
}

// On an error the call returns before everInitialised_ is set or the event thread starts.
// Repeating a successful call is harmless, as ensureActiveLocked() does nothing while a run is
// active.
uint32_t Library::initResource()
{
    std::string error;
    readEnvironment(true, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "libkavrin (simulated): %s\n", error.c_str());
        trace(("libkavrin (simulated): " + error).c_str());
        return KAVRIN_FAILURE;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    everInitialised_ = true;
    ensureActiveLocked();
    return KAVRIN_SUCCESS;
}

// The caller holds mutex_, which guards active_. scan() and open() come through here too, so
// either of them restarts the event thread after a release.
void Library::ensureActiveLocked()
{
    if (active_)
        return;
    // The lambda holds a reference to the run, so the run outlives its entry in events_ until
    // eventLoop() returns.
    auto run = std::make_shared<EventRun>();
    run->thread = countedThread([run] { eventLoop(*run); });
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        events_ = run;
    }
    active_ = true;
}

uint32_t Library::releaseResource()
{
    std::map<uintptr_t, std::shared_ptr<Camera>> open;
    std::vector<std::shared_ptr<DeviceState>> devices;
    std::shared_ptr<EventRun> events;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This fails before the first successful initialisation. A second release finds nothing to
        // stop and still succeeds.
        if (!everInitialised_)
            return KAVRIN_FAILURE;
        // Emptying the table under the lock makes the old handles miss at once, and leaves each
        // camera to one caller if two threads release together.
        open.swap(handles_);
        devices = devices_;
        scanned_.clear();
        active_ = false;
        std::lock_guard<std::mutex> eventLock(eventMutex_);
        // From here post() finds no run, so frames that finish during the shutdown below raise no
        // event.
        events.swap(events_);
    }
    // Stopped and joined without the library's locks: a callback running now
    // may scan, open or initialise again (which starts new threads), and the
    // join waits for it to return.
    for (auto& [h, cam] : open)
        cam->shutdown();
    open.clear();
    // No camera of this run renders any more: the scenes go with the frame buffers.
    for (auto& d : devices)
        d->scene.release();
    stopEvents(std::move(events));
    if (!tOnEventThread)
        joinRetired(false);
    return KAVRIN_SUCCESS;
}

void Library::stopEvents(std::shared_ptr<EventRun> run)
{
    if (!run)
        return;
    {
        // The flag is set under the mutex the loop waits with; otherwise it could change between
        // the loop's test and its sleep, and the wake-up would be lost. Events still queued are
        // discarded.
        std::lock_guard<std::mutex> lock(run->mutex);
        run->stop = true;
        run->queue.clear();
    }
    run->cv.notify_all();
    std::thread t = std::move(run->thread);
    if (!t.joinable())
        return;
    // A callback that releases the library runs on this very thread: it
    // finishes the callback and then ends; someone else joins it later.
    if (t.get_id() == std::this_thread::get_id()) {
        std::lock_guard<std::mutex> lock(eventMutex_);
        retired_.push_back(std::move(t));
    } else {
        t.join();
    }
}

void Library::joinRetired(bool detachOwn)
{
    // The threads are gathered under the lock and joined after it, because a callback that is
    // still running may need eventMutex_ to finish.
    std::vector<std::thread> others;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (it->get_id() == std::this_thread::get_id()) {
                if (detachOwn)
                    it->detach();
                else {
                    // The calling thread's own entry stays in the list for a later release to
                    // join.
                    ++it;
                    continue;
                }
            } else {
                others.push_back(std::move(*it));
            }
            it = retired_.erase(it);
        }
    }
    for (std::thread& t : others)
        t.join();
}

void Library::post(std::function<void()> event)
{
    // The run is copied out so that eventMutex_ is free again before the run's own mutex is taken.
    // The copy also keeps the run valid if a release swaps it out meanwhile.
    std::shared_ptr<EventRun> run;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        run = events_;
    }
    if (!run)
        return;  // no resources: a released SDK reports nothing
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        // The run may have been stopped since it was copied; its loop would not deliver the event.
        if (run->stop)
            return;
        run->queue.push_back(std::move(event));
    }
    run->cv.notify_one();
}

void Library::eventLoop(EventRun& run)
{
    tOnEventThread = true;
    std::unique_lock<std::mutex> lock(run.mutex);
    for (;;) {
        // The test covers events queued before the thread got here and wake-ups without cause. A
        // stop takes precedence over waiting events.
        run.cv.wait(lock, [&] { return run.stop || !run.queue.empty(); });
        if (run.stop)
            break;
        std::function<void()> e = std::move(run.queue.front());
        run.queue.pop_front();
        // The callback runs unlocked, so it can post to this same run or release the library.
        // Events are delivered one after another in the order of posting.
        lock.unlock();
        e();
        e = nullptr;  // its captures go before the lock is taken again
        lock.lock();
    }
}

int32_t Library::scan()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!everInitialised_)
        return -1;
    ensureActiveLocked();
    // cameraId() indexes this snapshot, so plugging does not shift the numbers between scans. With
    // the second of three cameras unplugged, scan() returns 2 and index 1 is the third camera.
    scanned_.clear();
    for (const auto& d : devices_)
        if (d->plugged)
            scanned_.push_back(d->id);
    return int32_t(scanned_.size());
}

uint32_t Library::cameraId(uint32_t index, char* id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!everInitialised_ || !id || index >= scanned_.size())
        return KAVRIN_FAILURE;
    const std::string& s = scanned_[index];
    // The caller's buffer must hold KAVRIN_ID_LEN bytes, the terminating zero included.
    const size_t n = std::min<size_t>(s.size(), KAVRIN_ID_LEN - 1);
    std::memcpy(id, s.data(), n);
    id[n] = 0;
    return KAVRIN_SUCCESS;
}

Camera::FrameNotifier Library::notifierFor(const std::shared_ptr<DeviceState>& d)
{
    // The notifier does not keep the device alive; once the device is gone, its frames are
    // reported to nobody.
    std::weak_ptr<DeviceState> weak = d;
    return [this, weak](bool live, uint32_t length) {
        auto dev = weak.lock();
        if (!dev)
            return;
        const std::string id = dev->id;
        post([this, id, live, length] {
            if (live) {
                // The callback is looked up at delivery, not when the frame was posted, so the
                // registration in force at that moment counts.
                if (auto f = onLive.load())
                    f(id.c_str(), length);
            } else if (auto f = onSingle.load()) {
                f(id.c_str(), length);
            }
        });
    };
}

KavrinHandle Library::open(const char* id)
{
    if (!id)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!everInitialised_)
        return nullptr;
    std::shared_ptr<DeviceState> dev;
    for (const auto& d : devices_)
        if (d->id == id && d->plugged)
            dev = d;
    if (!dev)
        return nullptr;
    // A camera that is no longer alive does not block a new open, even if its old handle has not
    // been closed yet.
    for (const auto& [h, cam] : handles_)
        if (&cam->device() == dev.get() && cam->alive())
            return nullptr;  // already open
    ensureActiveLocked();
    auto cam = std::make_shared<Camera>(dev, timeScale_, notifierFor(dev));
    // Handles are tokens, never addresses, and never reused: a stale handle
    // can only miss the table.
    nextHandle_ += 0x10;
    // The first handle is 0x4B560010, the next 0x4B560020.
    const uintptr_t h = uintptr_t(0x4B560000u) + nextHandle_;
    handles_[h] = cam;
    return reinterpret_cast<KavrinHandle>(h);
}

uint32_t Library::close(KavrinHandle h)
{
    std::shared_ptr<Camera> cam;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Looked up directly and not through camera(), so that the handle of an unplugged camera
        // can still be closed. A second close misses the table and fails.
        auto it = handles_.find(reinterpret_cast<uintptr_t>(h));
        if (it == handles_.end())
            return KAVRIN_FAILURE;
        cam = it->second;
        handles_.erase(it);
    }
    cam->shutdown();
    return KAVRIN_SUCCESS;
}

std::shared_ptr<Camera> Library::camera(KavrinHandle h)
{
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(reinterpret_cast<uintptr_t>(h));
    if (it == handles_.end() || !it->second->alive())
        return nullptr;
    // The shared pointer keeps the object valid for the caller even if another thread closes the
    // handle meanwhile.
    return it->second;
}

std::shared_ptr<DeviceState> Library::device(const char* id)
{
    if (!id)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Unplugged cameras are found too, which plug() relies on.
    for (const auto& d : devices_)
        if (d->id == id)
            return d;
    return nullptr;
}

Profile Library::versionProfile()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!devices_.empty())
        return devices_.front()->profile;
    return defaultConfig().cameras.front();
}

bool Library::phd2Running()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.phd2Running;
}

std::string Library::phd2Status()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.phd2Status;
}

void Library::journal(const std::string& line)
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Checked again under the lock, since the file may have been closed after journalling() was
    // asked.
    if (!journalFile_)
        return;
    std::fputs(line.c_str(), journalFile_);
    std::fputc('\n', journalFile_);
    std::fflush(journalFile_);
}

void Library::trace(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (!traceFile_)
        return;
    std::fputs(text, traceFile_);
    const size_t n = std::strlen(text);
    // Text that brings its own line end gets no second one.
    if (n == 0 || text[n - 1] != '\n')
        std::fputc('\n', traceFile_);
    std::fflush(traceFile_);
}

// --- test hooks ----------------------------------------------------------------

void Library::raisePlug(const std::shared_ptr<DeviceState>& d, bool in)
{
    // Id and index are copied, because the event runs later and holds no reference to the device.
    const std::string id = d->id;
    const uint32_t index = d->index;
    post([this, id, index, in] {
        if (in) {
            if (auto f = onPnpIn.load())
                f(id.c_str(), index, 0);
        } else if (auto f = onPnpOut.load()) {
            f(id.c_str(), index, 0);
        }
        if (auto f = onPnpEx.load())
            f(in ? kPnpArrived : kPnpRemoved, id.c_str());
    });
}

int Library::plug(const char* id)
{
    auto d = device(id);
    // The exchange tests and sets in one step: of two simultaneous calls one raises the event and
    // the other gets -1.
    if (!d || d->plugged.exchange(true))
        return -1;
    raisePlug(d, true);
    return 0;
}

int Library::unplug(const char* id)
{
    auto d = device(id);
    // The flag falls before the handles are collected. An open() that still saw the camera plugged
    // has entered its handle by the time mutex_ is free, so it is found below.
    if (!d || !d->plugged.exchange(false))
        return -1;
    std::vector<std::shared_ptr<Camera>> affected;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [h, cam] : handles_)
            if (&cam->device() == d.get())
                affected.push_back(cam);
    }
    for (auto& cam : affected)
        cam->unplugged();
    raisePlug(d, false);
    return 0;
}

int Library::attach(const char* cameraJson, char* idOut)
{
    if (!cameraJson)
        return -1;
    auto d = std::make_shared<DeviceState>();
    std::string error;
    {
        // The new camera takes the next place of the list, with that place's
        // serial suffix and seed, as if it had been configured there.
        std::lock_guard<std::mutex> lock(mutex_);
        // Place, id check and insertion share one lock, so two attaching threads cannot take the
        // same place. With one camera on the bus, a cooled-mono entry without a serial becomes
        // A1B2C3D4_1.
        const size_t place = devices_.size();
        if (!parseCameraEntry(cameraJson, place, config_.seed, &d->profile, &error)) {
            error = "attach: " + error;
        } else {
            d->id = d->profile.id();
            for (const auto& other : devices_)
                if (other->id == d->id)
                    error = "attach: a camera with the id \"" + d->id + "\" is already on the bus";
        }
        if (error.empty()) {
            d->index = uint32_t(place);
            d->flash = makeFlashBlock(d->profile.flash, d->profile.coolingLimited);
            d->wheel.setPlugged(d->profile.cfwPlugged);
            d->registers = d->profile.registers;
            devices_.push_back(d);
        }
    }
    if (!error.empty()) {
        trace(("libkavrin (simulated): " + error).c_str());
        return -1;
    }
    if (idOut) {
        const size_t n = std::min<size_t>(d->id.size(), KAVRIN_ID_LEN - 1);
        std::memcpy(idOut, d->id.data(), n);
        idOut[n] = 0;
    }
    raisePlug(d, true);
    return 0;
}

int Library::raiseTransferError(const char* id, uint32_t code, int dropFrames)
{
    auto d = device(id);
    if (!d)
        return -1;
    // Counts from several calls add up; zero or a negative number just raises the event.
    if (dropFrames > 0)
        d->dropFrames.fetch_add(dropFrames);
    const std::string s = d->id;
    post([this, s, code] {
        if (auto f = onTransferError.load())
            f(code, s.c_str());
    });
    return 0;
}

// --- entry calls ---------------------------------------------------------------

EntryCall::EntryCall(const char* name, const char* argFormat, ...) : name_(name)
{
    Library& l = lib();
    // Arguments are formatted only for the journal, and cut at 511 characters.
    if (l.journalling() && argFormat && *argFormat) {
        char buf[512];
        va_list ap;
        va_start(ap, argFormat);
        std::vsnprintf(buf, sizeof buf, argFormat, ap);
        va_end(ap);
        args_ = buf;
    }
    // Asked on every call, with or without a journal, so that failure counting does not depend on
    // it.
    injected_ = l.shouldFail(name);
}

void EntryCall::finish(const char* resultFormat, ...)
{
    Library& l = lib();
    if (!l.journalling())
        return;
    // Gives lines such as "name(arguments) = 0 [injected]"; an entry without a result ends after
    // the bracket.
    std::string line = std::string(name_) + "(" + args_ + ")";
    if (resultFormat) {
        char buf[64];
        va_list ap;
        va_start(ap, resultFormat);
        std::vsnprintf(buf, sizeof buf, resultFormat, ap);
        va_end(ap);
        line += " = ";
        line += buf;
    }
    if (injected_.fail)
        line += " [injected]";
    l.journal(line);
}

}  // namespace kavrin_sim
