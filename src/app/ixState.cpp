#include "app/ixState.h"

#include <opencv2/videoio.hpp>

#include <cstring>

IxState ix;
SoftSetting softSetting;

std::mutex histMutex;
std::mutex displayMutex;
std::mutex fpsMutex;
std::mutex frameHeaderMutex;

KavrinHandle camHandle = nullptr;
char camIdBuf[KAVRIN_ID_LEN] = {};
uint8_t canPump = 0;
uint8_t pumpOn = 0;
TARVO* mainWindow = nullptr;

IxState::IxState() : videoFrame(std::make_shared<cv::Mat>()) { }
IxState::~IxState() = default;

void IxState::reset()
{
    // The palette is the false-colour table the window loaded at start; it is
    // not a start value and survives the reset.
    uint8_t keep[256][3];
    std::memcpy(keep, palette, sizeof keep);
    *this = IxState();
    std::memcpy(palette, keep, sizeof keep);
}

void IxState::forgetConnection()
{
    appliedBinX = appliedBinY = 0;
    regionMode = WorkNone;
    // Every control: a new handle runs at its own values until each is sent.
    for (CameraControl* c : controls())
        c->clearApplied();
    appliedShutterMode = 0;
    workMode = WorkNone;
    frameMode = 0;
    camConnected = 0;
}

std::array<CameraControl*, 11> IxState::controls()
{
    return {&ExpTime, &Gain, &Offset, &DownloadSpeed, &USBTraffic, &Brightness, &Contrast, &Gamma, &WBR, &WBG, &WBB};
}

void setCamIdBuf(const QByteArray& id)
{
    std::memset(camIdBuf, 0, sizeof camIdBuf);
    const int n = std::min<int>(id.size(), KAVRIN_ID_LEN - 1);
    std::memcpy(camIdBuf, id.constData(), size_t(n));
}

QString safeNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return out;
}
