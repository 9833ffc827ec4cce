// Capability read-out of a freshly opened camera and its frame buffers.
#include "window/tarvo.h"

#include <QMessageBox>

#include <algorithm>
#include <cmath>

#include "camera/cameraSdk.h"
#include "app/logging.h"

namespace {
// Largest filter wheel the filter-wheel setup offers; a larger count is a failed read.
constexpr int kMaxWheelSlots = 30;
// Slot count used when the wheel cannot tell its own.
constexpr int kDefaultWheelSlots = 9;

// The SDK answers 0 for a control that is present. CAM_IS_COLOR and CAM_COLOR are read without
// this helper, because their answers are judged differently.
bool available(uint32_t id)
{
    return sdk::IsKAVRINControlAvailable(camHandle, id) == 0;
}

// One row of the control table. The pointer to member lets readControl fill whichever
// CameraControl of ix the row names, so a new control needs a row and not another function.
struct ControlSpec {
    uint32_t id;
    CameraControl IxState::*record;
    const char* name;       // as the traces name it
    const char* rangeName;  // name in the range-failure trace
    // Taken when ix.foundCam is false or the stored value is not finite.
    double defaultValue;
    // Such rows are skipped unless the stream mode is StreamLive, and their records then keep what
    // they held.
    bool liveOnly;
};

// The table is walked from top to bottom: the first five rows in either stream mode, the last six
// in live mode only.
const ControlSpec kControls[] = {
    {CONTROL_EXPOSURE, &IxState::ExpTime, "EXPOSURE", "TEXPOSURE", 20000, false},
    {CONTROL_GAIN, &IxState::Gain, "GAIN", "GAIN", 1, false},
    {CONTROL_OFFSET, &IxState::Offset, "OFFSET", "OFFSET", 1, false},
    {CONTROL_SPEED, &IxState::DownloadSpeed, "SPEED", "SPEED", 0, false},
    {CONTROL_USBTRAFFIC, &IxState::USBTraffic, "USBTRAFFIC", "USBTRAFFIC", 30, false},
    {CONTROL_BRIGHTNESS, &IxState::Brightness, "BRIGHTNESS", "BRIGHTNESS", 0, true},
    {CONTROL_CONTRAST, &IxState::Contrast, "CONTRAST", "CONTRAST", 0, true},
    {CONTROL_GAMMA, &IxState::Gamma, "GAMMA", "GAMMA", 1, true},
    {CONTROL_WBR, &IxState::WBR, "WBR", "WBR", 32, true},
    {CONTROL_WBG, &IxState::WBG, "WBG", "WBG", 32, true},
    {CONTROL_WBB, &IxState::WBB, "WBB", "WBB", 32, true},
};

// Fills one control's availability and range and settles its value in ix. The camera's own current
// value is read only to be traced; the value kept is the stored one, the default or the stored one
// clamped to the range. Nothing is sent to the camera here.
void readControl(const ControlSpec& c)
{
    CameraControl& r = ix.*(c.record);
    const bool isGamma = c.id == CONTROL_GAMMA;
    const uint32_t avail = sdk::IsKAVRINControlAvailable(camHandle, c.id);
    if (isGamma)
        TRACE_DEBUG("IsKAVRINControlAvailable() CONTROL_GAMMA | ret = %d", int(avail));
    if (avail != 0) {
        // An absent control only loses its flag; its range and value stay as they were, so readers
        // must test available first.
        r.available = 0;
        if (c.id == CONTROL_EXPOSURE)
            TRACE_WARN("IsKAVRINControlAvailable() CONTROL_EXPOSURE Failed!");
        else if (c.id == CONTROL_CONTRAST)
            TRACE_WARN("IsKAVRINControlAvailable() CONTROL_CONTRAST Failed!");
        return;
    }
    r.available = 1;
    const uint32_t ret = sdk::GetKAVRINParamMinMaxStep(camHandle, c.id, &r.min, &r.max, &r.step);
    if (isGamma)
        TRACE_DEBUG("GetKAVRINParamMinMaxStep() CONTROL_GAMMA | ret = %d min = %f max = %f step = %f", int(ret), r.min,
                    r.max, r.step);
    // Exposure is judged more leniently: its range is refused only if the call failed and the
    // range is also empty. With a failed call but a range of 1 to 1000, exposure goes on while
    // gain would be refused.
    const bool rangeRead = c.id == CONTROL_EXPOSURE ? !(ret != 0 && r.min >= r.max) : (ret == 0 && r.min < r.max);
    if (!rangeRead) {
        TRACE_WARN("GetKAVRINParamMinMaxStep() CONTROL_%s Failed!", c.rangeName);
    } else {
        const double v = sdk::GetKAVRINParam(camHandle, c.id);
        // Only chooses between the two traces below. Exposure must lie strictly inside its range,
        // the others may sit on a limit, and brightness and contrast are not compared with the
        // failure value.
        bool within;
        if (c.id == CONTROL_EXPOSURE)
            within = r.min < v && v < r.max && v != KAVRIN_PARAM_FAILURE;
        else if (c.id == CONTROL_BRIGHTNESS || c.id == CONTROL_CONTRAST)
            within = r.min <= v && v <= r.max;
        else
            within = r.min <= v && v <= r.max && v != KAVRIN_PARAM_FAILURE;
        if (within)
            TRACE_INFO("GetKAVRINParam() CONTROL_%s Default Value = %f", c.name, v);
        else
            TRACE_WARN("GetKAVRINParam() CONTROL_%s Failed! Wrong Value = %f", c.name, v);
    }
    // The finite test has to come first: NaN compares false with both limits and would pass the
    // range check below. With a range of 0 to 100, a stored 500 becomes 100, while a stored NaN
    // becomes the table's default.
    if (!ix.foundCam || !std::isfinite(r.value)) {
        r.value = c.defaultValue;
    } else if (rangeRead && (r.value < r.min || r.value > r.max)) {
        // A stored value the camera cannot take would be shown, sent (and
        // refused) and written to the headers: it takes the nearest one.
        const double stored = r.value;
        r.value = std::clamp(r.value, r.min, r.max);
        TRACE_WARN("CONTROL_%s stored value %f outside %f..%f, set to %f", c.name, stored, r.min, r.max, r.value);
    }
    if (isGamma) {
        TRACE_INFO("foundCam = %d", int(ix.foundCam));
        TRACE_INFO("Gamma = %f", r.value);
    }
}

bool readResolution(uint32_t mode, uint32_t& w, uint32_t& h)
{
    // Zeroed first, so that a call that writes nothing leaves 0 x 0 for the caller, which stores
    // these values even after a failure.
    w = h = 0;
    return sdk::GetKAVRINReadModeResolution(camHandle, mode, &w, &h) == 0 && w != 0 && h != 0;
}
}  // namespace

// Reads into locals and then writes all seven fields together, so the state holds either one
// complete answer or zeros, never a mix of two cameras. A successful call with an empty image size
// counts as a failure too.
bool readChipInfo(KavrinHandle handle, IxState& state)
{
    double chipW = 0, chipH = 0, pixelW = 0, pixelH = 0;
    uint32_t imageW = 0, imageH = 0, bpp = 0;
    const bool good = sdk::GetKAVRINChipInfo(handle, &chipW, &chipH, &imageW, &imageH, &pixelW, &pixelH, &bpp) == 0 &&
                      imageW != 0 && imageH != 0;
    if (!good) {
        chipW = chipH = pixelW = pixelH = 0;
        imageW = imageH = bpp = 0;
    }
    state.chipWidthMM = chipW;
    state.chipHeightMM = chipH;
    state.chipImageW = imageW;
    state.chipImageH = imageH;
    state.pixelWidthUM = pixelW;
    state.pixelHeightUM = pixelH;
    state.chipBpp = bpp;
    return good;
}

// The high four bits of the first byte are the year, the low four the month, and the second byte
// the day. Year values up to 9 have 16 added: 0x95 followed by 12 gives 9 + 16 = 25 and the text
// "25-5-12", while 0xA3 keeps its 10.
QString firmwareVersionText(uint8_t b0, uint8_t b1)
{
    int year = b0 >> 4;
    if (year <= 9)
        year += 16;
    return QStringLiteral("%1-%2-%3").arg(year).arg(b0 & 15).arg(b1);
}

// Reads four bytes without a check, so the caller must pass at least that many; they are joined as
// plain decimals without padding.
QString fpgaVersionText(const uint8_t* bytes)
{
    return QStringLiteral("%1-%2-%3-%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

// Sizes the buffers for the largest read mode, so maxWidth, maxHeight and isColor must be set
// before the call. It is all or nothing: if one allocation fails, the ones already made are
// released and false comes back.
bool allocateFrameBuffers(IxState& s, size_t sdkFrameLength)
{
    const size_t w = s.maxWidth, h = s.maxHeight;
    // Rounds the width up to a multiple of 4: 101 becomes 104, and 104 stays.
    const size_t aligned = (w + 3) / 4 * 4;
    // Single frames are widened to 16 bits; a colour frame has three samples a pixel.
    const size_t frameBytes = std::max(w * h * 2 * (s.isColor ? 3 : 1), sdkFrameLength);
    // For a colour frame of 101 x 10 the plain size is 101 * 10 * 2 * 3 = 6060 bytes and the
    // aligned one 104 * 10 * 2 * 3 = 6240. Taking the larger keeps the save and histogram buffers
    // at least as big as the raw one, even when the SDK's length decides.
    const size_t alignedFrameBytes = std::max(aligned * h * 2 * (s.isColor ? 3 : 1), frameBytes);
    // The old buffers are given up before the new ones are requested, so two full sets never have
    // to fit in memory together.
    for (FrameBuffer<uint8_t>* b : {&s.rawBuffer, &s.displayBuffer, &s.frameHeader, &s.stretchedBuffer,
                                    &s.stretchedAligned, &s.saveBuffer, &s.histBuffer, &s.darkFrame})
        b->release();
    s.calSumBuffer.release();
    s.flatFrame.release();
    // The chain stops at the first allocation that fails, so the later buffers are not even tried.
    const bool ok = s.rawBuffer.allocate(frameBytes) && s.displayBuffer.allocate(frameBytes) &&
                    s.frameHeader.allocate(KAVRIN_FRAME_HEADER_LEN) && s.stretchedBuffer.allocate(w * h) &&
                    s.stretchedAligned.allocate(aligned * h) && s.saveBuffer.allocate(alignedFrameBytes) &&
                    s.histBuffer.allocate(alignedFrameBytes) && s.darkFrame.allocate(aligned * h * 3) &&
                    s.calSumBuffer.allocate(aligned * h * 3) && s.flatFrame.allocate(aligned * h * 3);
    if (!ok) {
        for (FrameBuffer<uint8_t>* b : {&s.rawBuffer, &s.displayBuffer, &s.frameHeader, &s.stretchedBuffer,
                                        &s.stretchedAligned, &s.saveBuffer, &s.histBuffer, &s.darkFrame})
            b->release();
        s.calSumBuffer.release();
        s.flatFrame.release();
        return false;
    }
    s.frameHeader.zero();
    // The copies' sizes described the old buffers: until a new frame comes
    // there is nothing in the new ones to show, save or count.
    s.showImageX = s.showImageY = s.showImageBpp = s.showImageChannels = 0;
    s.histImageX = s.histImageY = s.histImageBpp = s.histImageChannels = 0;
    s.saveImageX = s.saveImageY = s.saveImageBpp = s.saveImageChannels = 0;
    s.liveFrameFormat = 0;
    s.calFrameFormat = 0;
    return true;
}

// Reads the camera in dependent steps: the sizes settle the frame limits, the colour flag settles
// the samples per pixel, and the buffers at the end need both. The read mode, the mode count, the
// stream mode and foundCam must be set before. Most failed reads are only traced; 0 is returned
// when the SDK gives no frame length or memory runs out, otherwise 1.
int TARVO::getParamsFromCamera()
{
    uint8_t buf[KAVRIN_VERSION_LEN] = {};
    if (sdk::GetKAVRINFWVersion(camHandle, buf) == KAVRIN_FAILURE) {
        ix.firmwareVersion = QStringLiteral("Unknown");
        TRACE_WARN("GetKAVRINFWVersion() Failed!");
    } else {
        ix.firmwareVersion = firmwareVersionText(buf[0], buf[1]);
    }
    // The two FPGAs are asked separately, so a failure on one puts a dash in its own text and
    // leaves the other alone.
    for (uint32_t fpga = 0; fpga < 2; ++fpga) {
        uint8_t v[KAVRIN_VERSION_LEN] = {};
        QString& text = fpga == 0 ? ix.fpgaVersionA : ix.fpgaVersionB;
        if (sdk::GetKAVRINFPGAVersion(camHandle, fpga, v) == KAVRIN_FAILURE) {
            text = QStringLiteral("-");
            TRACE_WARN("GetKAVRINFPGAVersion() Failed!");
        } else {
            text = fpgaVersionText(v);
        }
    }

    // The previous camera's chip must not outlive a bad read: it stays zero then.
    const bool chipRead = readChipInfo(camHandle, ix);
    if (chipRead) {
        TRACE_INFO("GetKAVRINChipInfo() w = %d h = %d", int(ix.chipImageW), int(ix.chipImageH));
        // The chip size starts both limits; the read modes below can then lower the minimum or
        // raise the maximum.
        ix.minWidth = ix.maxWidth = ix.chipImageW;
        ix.minHeight = ix.maxHeight = ix.chipImageH;
        ix.minPixels = ix.maxPixels = ix.chipImageW * ix.chipImageH;
    } else {
        TRACE_WARN("GetKAVRINChipInfo() Failed!");
    }

    uint32_t w = 0, h = 0;
    // Only the current read mode can lower the minimum. With a 6000 x 4000 chip and a 3000 x 2000
    // mode, 6 million pixels is less than 24 million, so the minimum becomes 3000 x 2000.
    if (readResolution(uint32_t(ix.camReadMode), w, h)) {
        TRACE_INFO("GetKAVRINReadModeResolution() w = %d h = %d", int(w), int(h));
        // Without the chip's size the read mode's is the frame: the previous
        // camera's size (or none) would make every exposure ask for a wrong region.
        if (!chipRead || w * h < ix.minPixels) {
            ix.minWidth = w;
            ix.minHeight = h;
            ix.minPixels = w * h;
        }
    } else {
        TRACE_WARN("GetKAVRINReadModeResolution() Failed!");
    }
    // Stored before the loop below reuses w and h for the other modes.
    ix.readModeRes[0] = w;
    ix.readModeRes[1] = h;
    if (w != ix.chipImageW || h != ix.chipImageH)
        TRACE_WARN("ChipInfo Resolution != Read Mode Resolution");
    for (uint32_t i = 0; i < ix.readModeCount; ++i) {
        if (readResolution(i, w, h)) {
            TRACE_INFO("GetKAVRINReadModeResolution() 1 w = %d h = %d", int(w), int(h));
            // Modes are compared by pixel count, and the largest one sets the maximum from which
            // the frame buffers are sized.
            if (w * h > ix.maxPixels) {
                ix.maxWidth = w;
                ix.maxHeight = h;
                ix.maxPixels = w * h;
            }
        } else {
            TRACE_WARN("GetKAVRINReadModeResolution() Failed!");
        }
    }
    TRACE_INFO("min w = %d h = %d", int(ix.minWidth), int(ix.minHeight));
    TRACE_INFO("max w = %d h = %d", int(ix.maxWidth), int(ix.maxHeight));

    Area& e = ix.effectiveArea;
    uint32_t ret = sdk::GetKAVRINEffectiveArea(camHandle, &e.startx, &e.starty, &e.sizex, &e.sizey);
    TRACE_INFO("Effective startx = %d starty = %d sizex = %d sizey = %d", int(e.startx), int(e.starty), int(e.sizex),
               int(e.sizey));
    // The sums are made in 64 bits, because a 32-bit start near its limit plus a size would wrap
    // to a small number and pass. A bad area is traced but still kept in ix.
    if (ret != 0 || uint64_t(e.startx) + e.sizex > ix.minWidth || uint64_t(e.starty) + e.sizey > ix.minHeight)
        TRACE_WARN("GetKAVRINEffectiveArea() Failed!");
    Area& o = ix.overscanArea;
    ret = sdk::GetKAVRINOverScanArea(camHandle, &o.startx, &o.starty, &o.sizex, &o.sizey);
    TRACE_INFO("Overscan startx = %d starty = %d sizex = %d sizey = %d", int(o.startx), int(o.starty), int(o.sizex),
               int(o.sizey));
    if (ret != 0 || uint64_t(o.startx) + o.sizex > ix.minWidth || uint64_t(o.starty) + o.sizey > ix.minHeight)
        TRACE_WARN("GetKAVRINOverScanArea() Failed! %d", int(ret));

    static const char* const binNames[4] = {"1X1", "2X2", "3X3", "4X4"};
    // Relies on the four bin mode ids being consecutive. As the loop climbs, the last mode
    // available sets the maximum: with 1X1, 2X2 and 4X4 it is 4, and only canBin shows that 3X3 is
    // absent.
    for (int k = 0; k < 4; ++k) {
        if (available(CAM_BIN1X1MODE + uint32_t(k))) {
            ix.canBin[k] = 1;
            ix.maxBinX = ix.maxBinY = uint32_t(k + 1);
        } else {
            ix.canBin[k] = 0;
            TRACE_WARN("IsKAVRINControlAvailable() CAM_BIN%sMODE Failed!", binNames[k]);
        }
    }
    ix.binx = ix.biny = 1;

    if (!available(CONTROL_TRANSFERBIT)) {
        TRACE_WARN("IsKAVRINControlAvailable() CONTROL_TRANSFERBIT Failed!");
    } else {
        ix.can8Bits = available(CAM_8BITS);
        if (!ix.can8Bits)
            TRACE_WARN("IsKAVRINControlAvailable() CAM_8BITS False!");
        ix.can16Bits = available(CAM_16BITS);
        if (!ix.can16Bits)
            TRACE_WARN("IsKAVRINControlAvailable() CAM_16BITS Failed!");
        const double bits = sdk::GetKAVRINParam(camHandle, CONTROL_TRANSFERBIT);
        // The reading serves only this check and is not stored in ix.Bits. 8 and 16 leave no
        // remainder; 12 leaves 4, and the failure value 4294967295 leaves 7, so both are traced.
        if (std::fmod(std::trunc(bits), 8.0) != 0.0)
            TRACE_WARN("GetKAVRINParam() CONTROL_TRANSFERBIT Failed!");
        // Without foundCam the depth starts at 16 bits for single frames and 8 for live; otherwise
        // the depth already in ix.Bits is kept.
        if (!ix.foundCam) {
            if (ix.camStreamMode == StreamSingle) {
                ix.Bits = 16;
                if (!ix.can16Bits)
                    TRACE_WARN("GetKAVRINParam() CONTROL_TRANSFERBIT Single Mode can16Bits False!");
            } else {
                ix.Bits = 8;
                if (!ix.can8Bits)
                    TRACE_WARN("GetKAVRINParam() CONTROL_TRANSFERBIT Live Mode can8Bits False!");
                if (!ix.can16Bits)
                    TRACE_WARN("GetKAVRINParam() CONTROL_TRANSFERBIT Live Mode can16Bits False!");
            }
        }
    }
    TRACE_INFO("GetKAVRINParam() CONTROL_TRANSFERBIT bits = %d", ix.Bits);
    if (!ix.can8Bits && !ix.can16Bits)
        TRACE_WARN("Has No 8 Bits and 16 Bits Support!");

    // Here anything but the failure value means a colour camera, so the answer is not compared
    // with 0.
    if (sdk::IsKAVRINControlAvailable(camHandle, CAM_IS_COLOR) == KAVRIN_FAILURE) {
        ix.isColor = 0;
        // Colour switches loaded for (or left by) a colour camera would have
        // this mono camera's frames debayered.
        ix.ConvertColor = 0;
        ix.ColorOnOff = 0;
        ix.appliedColorOnOff = 0;
        ix.bayerPattern = 0;
    } else {
        ix.isColor = 1;
        // The answer is itself the Bayer pattern, from 1 to 4. The raw number is kept in
        // camBayerPattern, while bayerPattern changes only for a number in that range.
        const uint32_t p = sdk::IsKAVRINControlAvailable(camHandle, CAM_COLOR);
        ix.camBayerPattern = int32_t(p);
        if (p < 1 || p > 4) {
            TRACE_WARN("IsKAVRINControlAvailable() CAM_COLOR Failed!");
        } else {
            ix.bayerPattern = int32_t(p);
            if (!ix.foundCam) {
                ix.ConvertColor = 0;
                ix.ColorOnOff = 0;
                ix.appliedColorOnOff = 0;
            }
        }
    }

    for (const ControlSpec& c : kControls) {
        if (!c.liveOnly || ix.camStreamMode == StreamLive)
            readControl(c);
    }

    // These two are looked up in live mode only: DDR starts switched on and AMPV switched off when
    // the camera has them. This sets the state in ix and sends nothing.
    if (ix.camStreamMode == StreamLive) {
        ix.canDDR = available(CONTROL_DDR);
        if (ix.canDDR)
            ix.DDR = 1;
        ix.canAMPV = available(CONTROL_AMPV);
        if (ix.canAMPV)
            ix.AMPV = 0;
    }
    ix.canGPS = available(CAM_GPS_SWITCH);
    // Off after every connect: a camera without GPS must not keep the switch
    // of the one before.
    ix.gpsOn = 0;
    ix.canCooler = available(CONTROL_TARGET_TEMPERATURE);
    ix.canHumidity = available(CAM_HUMIDITY_SENSOR);
    ix.canPressure = available(CAM_PRESSURE_SENSOR);
    ix.canShutter = available(CAM_MECH_SHUTTER);
    if (ix.canShutter)
        ix.shuttermode = 0;
    ix.canFineTone = available(CAM_FINE_TONE);
    ix.canShutterMotor = available(CAM_SHUTTER_MOTOR);
    ix.canTEC = available(CAM_TEC_SWITCH);
    ix.canSignalClamp = available(CAM_SIGNAL_CLAMP);
    ix.canCalibrateFPN = available(CAM_CALIBRATE_FPN);
    ix.canSlowDownload = available(CAM_SLOW_DOWNLOAD);
    ix.canChipTemp = available(CAM_CHIP_TEMP_SENSOR);
    ix.canTrigger = available(CAM_TRIGGER);

    ix.canCFW = available(CONTROL_CFWPORT);
    if (ix.canCFW) {
        // Anything but 0 means no wheel is plugged in, so its slot count is not asked for.
        if (sdk::IsKAVRINCFWPlugged(camHandle) != 0) {
            ix.cfwSlotsNum = kDefaultWheelSlots;
        } else {
            // The failure value (4294967295) or a count no wheel has is a failed read.
            const double slotCount = std::trunc(sdk::GetKAVRINParam(camHandle, CONTROL_CFWSLOTSNUM));
            // Accepts 2 to 30 slots. Written as a negation, the test also refuses NaN, for which
            // both comparisons are false, so the conversion to an integer below gets only small
            // whole numbers.
            if (!(slotCount > 1.0 && slotCount <= kMaxWheelSlots)) {
                ix.cfwSlotsNum = kDefaultWheelSlots;
                TRACE_WARN("GetKAVRINParam() CONTROL_CFWSLOTSNUM Failed!");
            } else {
                ix.cfwSlotsNum = int32_t(slotCount);
            }
        }
        // Names already there (an earlier connect, the wheel setup) stay in front;
        // only the missing ones are added, so the list does not grow at each connect.
        for (int k = ix.filterNames.size() + 1; k <= ix.cfwSlotsNum; ++k)
            ix.filterNames.append(QStringLiteral("Pos %1").arg(k));
    }
    canPump = available(CONTROL_SensorChamberCyclePUMB);

    // The SDK's own frame length is a lower bound for the raw and display buffers, for cameras
    // whose frames need more than width, height and depth suggest.
    const uint32_t length = sdk::GetKAVRINMemLength(camHandle);
    if (length < 1) {
        QMessageBox::critical(this, tr("Warning"), tr("Can not get max frame length,Please contact the developer!"));
        return 0;
    }
    const bool allocated = allocateFrameBuffers(ix, length);
    if (!allocated) {
        TRACE_WARN("frame buffers of %u x %u could not be allocated", ix.maxWidth, ix.maxHeight);
        QMessageBox::critical(this, tr("Warning"), tr("Not enough memory for the camera's frames!"));
        return 0;
    }
    return 1;
}
