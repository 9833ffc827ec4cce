#include "camera/cameraSdk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

#include "app/appPaths.h"
#include "app/logging.h"

QLibrary sdkLibrary;
std::atomic<CameraSdk*> cameraSdk {nullptr};

namespace {
std::atomic<int> g_inFlight {0};

// Holds the table for the time of one call; the release waits for it.
class SdkCall {
public:
    explicit SdkCall(SdkEntry e)
    {
        // Sequentially consistent on both sides: the release swaps the table
        // and then reads the count, a call counts itself and then reads the
        // table; with weaker orders both could miss the other's write.
        g_inFlight.fetch_add(1, std::memory_order_seq_cst);
        CameraSdk* t = cameraSdk.load(std::memory_order_seq_cst);
        fn_ = t ? t->entry(e) : nullptr;
    }
    ~SdkCall() { g_inFlight.fetch_sub(1, std::memory_order_acq_rel); }
    SdkCall(const SdkCall&) = delete;
    SdkCall& operator=(const SdkCall&) = delete;
    void* fn() const { return fn_; }

private:
    void* fn_ = nullptr;
};
}  // namespace

const char* const CameraSdk::entryNames[KAVRIN_ENTRY_COUNT] = {
#define KAVRIN_ENTRY_NAME(index, ret, name, params, args, fail) #name,
    KAVRIN_ENTRIES(KAVRIN_ENTRY_NAME)
#undef KAVRIN_ENTRY_NAME
};

QString sdkLibraryPath()
{
    const QString local = QDir(applicationFolder()).filePath(QStringLiteral("libkavrin.so"));
    if (QFileInfo::exists(local))
        return local;
    return QStringLiteral("kavrin");  // platform search: libkavrin.so
}

CameraSdk::CameraSdk(const QString& libraryPath)
{
    if (sdkLibrary.isLoaded())
        sdkLibrary.unload();
    sdkLibrary.setFileName(libraryPath.isEmpty() ? sdkLibraryPath() : libraryPath);
    if (!sdkLibrary.load()) {
        sdkLibrary.unload();
        return;
    }
    loaded_ = true;
    for (int i = 0; i < KAVRIN_ENTRY_COUNT; ++i)
        entries_[i] = reinterpret_cast<void*>(sdkLibrary.resolve(entryNames[i]));
}

CameraSdk::~CameraSdk()
{
    if (loaded_)
        sdkLibrary.unload();
}

void createCameraSdk(const QString& libraryPath)
{
    // Trace lines go to the SDK's debug output; the safe layer drops them
    // while no library is bound.
    setTraceSink([](const char* line) { sdk::OutputKAVRINDebug(line); });
    CameraSdk* t = new CameraSdk(libraryPath);
    CameraSdk* old = cameraSdk.exchange(t, std::memory_order_acq_rel);
    Q_ASSERT(old == nullptr);
    delete old;
}

void releaseCameraSdk(int timeoutMs)
{
    CameraSdk* t = cameraSdk.exchange(nullptr, std::memory_order_seq_cst);
    if (!t)
        return;
    QElapsedTimer clock;
    clock.start();
    while (g_inFlight.load(std::memory_order_seq_cst) > 0) {
        if (clock.elapsed() > timeoutMs) {
            qWarning("SDK release: calls still in progress after %d ms, library left loaded", timeoutMs);
            return;  // the table is leaked on purpose: unloading it would pull code from under a caller
        }
        QThread::msleep(1);
    }
    delete t;
}

void sdkInitFailed()
{
    qCritical("InitKAVRINResource: failed");
    releaseCameraSdk();
}

bool sdkHas(SdkEntry e)
{
    SdkCall c(e);
    return c.fn() != nullptr;
}

int sdkCallsInFlight()
{
    return g_inFlight.load(std::memory_order_acquire);
}

namespace sdk {
#define KAVRIN_ENTRY_WRAPPER(index, ret, name, params, args, fail)                                                     \
    ret name params                                                                                                    \
    {                                                                                                                  \
        SdkCall call(SdkEntry::name);                                                                                  \
        if (!call.fn())                                                                                                \
            return fail;                                                                                               \
        return reinterpret_cast<CameraSdk::name##_fn>(call.fn()) args;                                                 \
    }
KAVRIN_ENTRIES(KAVRIN_ENTRY_WRAPPER)
#undef KAVRIN_ENTRY_WRAPPER
}  // namespace sdk
