#pragma once
// SDK event callbacks: plug-in, unplug, plug-and-play, transfer error and the
// two frame-arrival events. They run on threads of the SDK; each writes its
// trace line there and posts the rest of its work to the GUI thread through
// the one `SdkEvents` relay, whose signals the main window answers.
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>

class SdkEvents : public QObject {
    Q_OBJECT

public:
    // Becomes the relay the callbacks post to; it must live in the GUI thread.
    explicit SdkEvents(QObject* parent = nullptr);
    // Stops the callbacks posting to this object before it goes.
    ~SdkEvents() override;

signals:
    void cameraPlugged(const QString& id);
    void cameraUnplugged(const QString& id);
    void pnpEvent();
    void transferError();
};

void registerSdkEventCallbacks();

extern "C" {
void pnp_Event_Out_Func(const char* id, unsigned int index, unsigned int reserved);
void pnp_Event_In_Func(const char* id, unsigned int index, unsigned int reserved);
void data_Event_Single_Func(const char* id, unsigned int frameLength);
void data_Event_Live_Func(const char* id, unsigned int frameLength);
void pnpEventExFunc(unsigned int event, const char* info);
void transferEventErrorFunc(unsigned int errorCode, const char* id);
}

// Devices seen during the run, by the index of their first report: each maps
// "[<id>]" to its plug state (1 in, 0 out) and "connection_count" to the
// number of plug-in reports. Devices are never removed. GUI thread only.
using DeviceStatusMap = QMap<int, QMap<QString, int>>;
extern DeviceStatusMap deviceStatus;

// Symbols of the first eight devices in the row, filled while plugged.
extern const QString plugNumeralsOn;
extern const QString plugNumeralsOff;

// Plug-and-play and transfer-error reports of the run (GUI thread only).
extern uint32_t pnpEventCount;
extern uint32_t transferErrorCount;

// Records a plug report of `id` and returns the stored plug state.
int updateDeviceStatus(DeviceStatusMap& devices, const QString& id, int plugged);
// The status-bar row: per device its symbol, its plug-in count and a space, a
// "| " after every fourth. Devices past the eighth have no symbol of their
// own and show their number with "+" (plugged) or "−" (unplugged).
QString deviceRowText(const DeviceStatusMap& devices);
