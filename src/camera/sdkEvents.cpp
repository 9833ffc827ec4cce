#include "camera/sdkEvents.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "app/logging.h"
#include "camera/cameraSdk.h"

DeviceStatusMap deviceStatus;
const QString plugNumeralsOn = QStringLiteral("❶❷❸❹❺❻❼❽");
const QString plugNumeralsOff = QStringLiteral("①②③④⑤⑥⑦⑧");
uint32_t pnpEventCount = 0;
uint32_t transferErrorCount = 0;

namespace {
// The hand-over from the SDK's threads: `relayMutex` guards `relay`, `queue`
// and the use of `wakeFd`. The callbacks take it to queue an event and wake
// the GUI thread; the GUI thread takes it to set or clear the relay and to
// take the queued events. Held only for those few steps, never across an SDK
// call, so a callback never waits for the GUI thread.
std::mutex relayMutex;
SdkEvents* relay = nullptr;
std::deque<std::pair<SdkEvents::Kind, std::string>> queue;
int wakeFd = -1;

const QString kCountKey = QStringLiteral("connection_count");

// Queues an event for the relay's (GUI) thread, after every earlier one;
// dropped when no relay exists (before the main window, or after it).
void postToGui(SdkEvents::Kind kind, const char* id = nullptr)
{
    std::lock_guard<std::mutex> lock(relayMutex);
    if (!relay)
        return;
    queue.emplace_back(kind, std::string(id ? id : ""));
    const uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
        // The counter is far from full; nothing to do when it is.
    }
}
}  // namespace

SdkEvents::SdkEvents(QObject* parent) : QObject(parent)
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        writeLog("TARVOERROR | %s | %s | no event descriptor: SDK events are not shown", __FILE__, __FUNCTION__);
        return;
    }
    wake_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, &SdkEvents::deliver);
    std::lock_guard<std::mutex> lock(relayMutex);
    relay = this;
    wakeFd = wakeFd_;
    queue.clear();
}

SdkEvents::~SdkEvents()
{
    {
        std::lock_guard<std::mutex> lock(relayMutex);
        if (relay == this) {
            relay = nullptr;
            wakeFd = -1;
            queue.clear();
        }
    }
    delete wake_;
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void SdkEvents::deliver()
{
    uint64_t count = 0;
    if (::read(wakeFd_, &count, sizeof count) < 0) {
        // Nothing pending: another wake-up took it already.
    }
    // One at a time from the shared queue: a receiver may run a nested event
    // loop (a disconnect, a message box), which delivers the next events
    // itself, still in their order.
    for (;;) {
        std::pair<Kind, std::string> event;
        {
            std::lock_guard<std::mutex> lock(relayMutex);
            if (queue.empty())
                return;
            event = std::move(queue.front());
            queue.pop_front();
        }
        const QString text = QString::fromLatin1(event.second.c_str());
        switch (event.first) {
        case Kind::Plugged: emit cameraPlugged(text); break;
        case Kind::Unplugged: emit cameraUnplugged(text); break;
        case Kind::PnpEvent: emit pnpEvent(); break;
        case Kind::TransferError: emit transferError(); break;
        }
    }
}

extern "C" {
void pnp_Event_Out_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | Cam -  [%s]", __FILE__, __FUNCTION__, id ? id : "");
    postToGui(SdkEvents::Kind::Unplugged, id);
}

void pnp_Event_In_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | .....pnp_Event_In_Func......", __FILE__, __FUNCTION__);
    writeLog("TARVO | %s | %s | Cam +  [%s]", __FILE__, __FUNCTION__, id ? id : "");
    postToGui(SdkEvents::Kind::Plugged, id);
}

void data_Event_Single_Func(const char* id, unsigned int)
{
    writeLog("TARVO | %s | %s | img +Single  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void data_Event_Live_Func(const char* id, unsigned int)
{
    writeLog("TARVO | %s | %s img +Live  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void pnpEventExFunc(unsigned int, const char*)
{
    writeLog("TARVO | %s | %s | .....pnpEventExFunc......", __FILE__, __FUNCTION__);
    postToGui(SdkEvents::Kind::PnpEvent);
}

void transferEventErrorFunc(unsigned int, const char*)
{
    writeLog("TARVO | %s | %s | .....transferEventErrorFunc......", __FILE__, __FUNCTION__);
    postToGui(SdkEvents::Kind::TransferError);
}
}

void registerSdkEventCallbacks()
{
    sdk::RegisterPnpEventOut(pnp_Event_Out_Func);
    sdk::RegisterPnpEventIn(pnp_Event_In_Func);
    sdk::RegisterDataEventSingle(data_Event_Single_Func);
    sdk::RegisterDataEventLive(data_Event_Live_Func);
    sdk::RegisterPnpEvent(pnpEventExFunc);
    sdk::RegisterTransferEventError(transferEventErrorFunc);
}

int updateDeviceStatus(DeviceStatusMap& devices, const QString& id, int plugged)
{
    const char* fn = "update_device_status";
    const QString key = QStringLiteral("[%1]").arg(id);
    const QByteArray keyText = key.toLatin1();
    writeLog("TARVO | %s | %s | update  [%s] [%d]", __FILE__, fn, keyText.constData(), plugged);
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        QMap<QString, int>& device = it.value();
        if (!device.contains(key))
            continue;
        const int count = device.value(kCountKey, -1);
        device[key] = plugged;
        device[kCountKey] = plugged == 1 ? count + 1 : count;
        writeLog("TARVO | %s | %s | found  [%s] [%d] ", __FILE__, fn, keyText.constData(), device.value(key));
        return device.value(key);
    }
    writeLog("TARVO | %s | %s | add +++++++++  [%s] [%d] ", __FILE__, fn, keyText.constData(), plugged);
    QMap<QString, int> device;
    device[key] = plugged;
    device[kCountKey] = 1;
    devices.insert(devices.size(), device);
    return plugged;
}

QString deviceRowText(const DeviceStatusMap& devices)
{
    QString row;
    int k = 0;
    for (const QMap<QString, int>& device : devices) {
        int state = -1;
        for (auto it = device.begin(); it != device.end(); ++it)
            if (it.key() != kCountKey)
                state = it.value();
        if (k < plugNumeralsOn.size()) {
            if (state == 1)
                row += plugNumeralsOn.at(k);
            else if (state == 0)
                row += plugNumeralsOff.at(k);
            else
                row += QLatin1Char('?');
        } else {
            // The symbol strings end at eight: later devices show their number.
            row += QString::number(k + 1);
            row += state == 1 ? QStringLiteral("+") : state == 0 ? QStringLiteral("\u2212") : QStringLiteral("?");
        }
        row += QString::number(device.value(kCountKey)) + QLatin1Char(' ');
        if (++k % 4 == 0)
            row += QStringLiteral("| ");
    }
    return row;
}
