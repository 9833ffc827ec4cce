/*
 * Takes the SDK's event callbacks to the GUI thread and keeps the record of plugged devices. Each
 * callback writes a log line; the plug, unplug, general and transfer-error ones also queue a
 * signal on the one registered SdkEvents object, while the two data events end at the log.
 * Separately, updateDeviceStatus enters a plug state into a device map and deviceRowText turns
 * such a map into one line of text.
 */
#include "camera/sdkEvents.h"

#include <QMetaObject>
#include <QMutexLocker>

#include "app/logging.h"
#include "camera/cameraSdk.h"

// Each entry is one device: its bracketed id maps to the plug state, and connection_count to the
// number of connections seen.
DeviceStatusMap deviceStatus;
// Every numeral here is a single UTF-16 unit, so at(k) gives the symbol of device k and size() is
// 8.
const QString plugNumeralsOn = QStringLiteral("❶❷❸❹❺❻❼❽");
const QString plugNumeralsOff = QStringLiteral("①②③④⑤⑥⑦⑧");
uint32_t pnpEventCount = 0;
uint32_t transferErrorCount = 0;

namespace {
// Guards `relay`: the callbacks take it while they post, the relay's
// constructor and destructor while they set and clear it. Never held across
// an SDK call or while the GUI thread waits for the SDK.
QMutex relayMutex;
SdkEvents* relay = nullptr;

const QString kCountKey = QStringLiteral("connection_count");

// Runs `work` on the relay's (GUI) thread, after every earlier posted event;
// dropped when no relay exists (before the main window, or after it).
template <typename Work>
void postToGui(Work work)
{
    // Holding the lock over test and post keeps the relay from being destroyed between them. Work
    // still queued when the relay dies is discarded by Qt, because the relay is the call's context
    // object.
    QMutexLocker lock(&relayMutex);
    if (relay)
        QMetaObject::invokeMethod(
            relay, [r = relay, work] { work(r); }, Qt::QueuedConnection);
}

// Makes an own copy of the id, since the queued work may run after the callback has returned; a
// null id becomes an empty string.
QString idText(const char* id)
{
    return QString::fromLatin1(id ? id : "");
}
}  // namespace

SdkEvents::SdkEvents(QObject* parent) : QObject(parent)
{
    QMutexLocker lock(&relayMutex);
    relay = this;
}

SdkEvents::~SdkEvents()
{
    QMutexLocker lock(&relayMutex);
    // A relay created later has taken the place over and must keep it when an earlier one is
    // destroyed.
    if (relay == this)
        relay = nullptr;
}

extern "C" {
void pnp_Event_Out_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | Cam -  [%s]", __FILE__, __FUNCTION__, id ? id : "");
    const QString text = idText(id);
    postToGui([text](SdkEvents* r) { emit r->cameraUnplugged(text); });
}

void pnp_Event_In_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | .....pnp_Event_In_Func......", __FILE__, __FUNCTION__);
    writeLog("TARVO | %s | %s | Cam +  [%s]", __FILE__, __FUNCTION__, id ? id : "");
    const QString text = idText(id);
    postToGui([text](SdkEvents* r) { emit r->cameraPlugged(text); });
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
    postToGui([](SdkEvents* r) { emit r->pnpEvent(); });
}

void transferEventErrorFunc(unsigned int, const char*)
{
    writeLog("TARVO | %s | %s | .....transferEventErrorFunc......", __FILE__, __FUNCTION__);
    postToGui([](SdkEvents* r) { emit r->transferError(); });
}
}

void registerSdkEventCallbacks()
{
    // The table must exist by now: without it the sdk wrappers return their failure value and
    // nothing is registered.
    sdk::RegisterPnpEventOut(pnp_Event_Out_Func);
    sdk::RegisterPnpEventIn(pnp_Event_In_Func);
    sdk::RegisterDataEventSingle(data_Event_Single_Func);
    sdk::RegisterDataEventLive(data_Event_Live_Func);
    sdk::RegisterPnpEvent(pnpEventExFunc);
    sdk::RegisterTransferEventError(transferEventErrorFunc);
}

// Finds the entry that holds the id, stores the new state and returns it. The count grows on each
// report with plugged equal to 1, so plug, unplug, plug gives 1, 1, 2.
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
    // size() is a free key only while the keys run from 0 without gaps; removing a single entry
    // would let a later insert overwrite another device.
    devices.insert(devices.size(), device);
    return plugged;
}

// Writes symbol, count and a space per device in key order: a first device plugged in twice and a
// second one now unplugged after one connection give "❶2 ②1 ".
QString deviceRowText(const DeviceStatusMap& devices)
{
    QString row;
    int k = 0;
    for (const QMap<QString, int>& device : devices) {
        // Stays -1 for an entry without an id, which then shows as a question mark.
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
            // The sign also parts the number from the count: a ninth device, connected once, reads
            // "9+1 ".
            row += state == 1 ? QStringLiteral("+") : state == 0 ? QStringLiteral("\u2212") : QStringLiteral("?");
        }
        row += QString::number(device.value(kCountKey)) + QLatin1Char(' ');
        // k moves on here for every device, and a bar follows each group of four.
        if (++k % 4 == 0)
            row += QStringLiteral("| ");
    }
    return row;
}
