/*
 * kavrin.h - C interface of the KAVRIN camera SDK (libkavrin.so).
 *
 * One list, KAVRIN_ENTRIES, describes the 87 entry points in the order the
 * program's binding table resolves them. It yields the prototypes below (used
 * by the simulated SDK that defines them) and the program's function-pointer
 * table and safe call layer.
 *
 * Conventions:
 *   - status results are 32-bit unsigned: 0 success, KAVRIN_FAILURE (all bits
 *     set) the general failure; callers compare that value as -1.
 *   - ExpKAVRINSingleFrame returns 0 or KAVRIN_EXP_STARTED_NOWAIT on success.
 *   - GetKAVRINParam returns KAVRIN_PARAM_FAILURE (4294967295.0) on failure.
 *   - handles are opaque pointers; NULL means no camera.
 *   - 16-bit samples are little-endian.
 */
#ifndef KAVRIN_H
#define KAVRIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
/* The prototypes carry this mark, so a definition compiled with this header in view is exported
   from the DLL without a separate export list. */
#define KAVRIN_EXPORT __declspec(dllexport)
#else
/* Keeps the entry points in the dynamic symbol table even when the library is built with hidden
   visibility as the default; without it a lookup by name at run time would not find them. */
#define KAVRIN_EXPORT __attribute__((visibility("default")))
#endif

/* As a plain void pointer the type gives no checking: the compiler accepts any object pointer
   where a handle is expected. The fallback value of OpenKAVRIN is 0, so an unavailable library and
   a camera that cannot be opened both reach the caller as a null handle, and one null test covers
   both. */
typedef void* KavrinHandle;

/* Result values */
#define KAVRIN_SUCCESS 0u
/* Being non-zero, it lets a chain of set-up calls be tested by truth value, as in "if
   (SetKAVRINParam(...) || InitKAVRIN(h))". Converted to a signed 32-bit integer it reads as -1;
   widened to 64 bits while still unsigned it becomes 4294967295, and a comparison with -1 no
   longer matches. */
#define KAVRIN_FAILURE 0xFFFFFFFFu
/* A good result that is not zero. A start of a single exposure must therefore be compared with
   KAVRIN_FAILURE; a plain truth test would take 8193 for an error and give up on a running
   exposure. */
#define KAVRIN_EXP_STARTED_NOWAIT 8193u
/* The same number as KAVRIN_FAILURE, as a double, which holds it exactly, so == is a reliable
   test. It lies far from real readings: a sensor at -1.0 degrees is a valid result, and a test for
   -1 or for any negative value would wrongly reject it. */
#define KAVRIN_PARAM_FAILURE 4294967295.0

/* Buffer sizes, in bytes */
#define KAVRIN_ID_LEN 64             /* camera id, at most 63 characters + NUL */
/* GetKAVRINReadModeName takes only a pointer and no length, so the callee cannot tell how much
   room there is. The caller must provide a buffer of at least this size; the same goes for the
   other text and block sizes here. */
#define KAVRIN_READMODE_NAME_LEN 64  /* read-mode name */
/* Shorter than the id and read-mode buffers. Code that shares one scratch buffer between these
   calls must size it for the largest, not for this one. */
#define KAVRIN_TRIGGER_NAME_LEN 40   /* trigger interface name */
/* GetKAVRINFWVersion and GetKAVRINFPGAVersion fill uint8_t buffers: these are raw bytes, so do not
   print them as a string or look for a terminating NUL. */
#define KAVRIN_VERSION_LEN 32        /* firmware / FPGA version bytes */
/* GetKAVRINCFWStatus writes into a char buffer without being told its length. Its counterpart
   SendOrder2KAVRINCFW does take a length, so an order need not rely on a terminator. */
#define KAVRIN_CFW_STATUS_LEN 64     /* filter wheel status */
/* Applies to KAVRINReadInitConfigFlash and KAVRINGetDebugDataD3, which have no length parameter.
   The vendor requests, by contrast, pass the length explicitly and are not bound to this size. */
#define KAVRIN_FLASH_BLOCK_LEN 64    /* init-config flash and debug data blocks */
/* CheckPHD2Status takes this buffer and no camera handle, so the text belongs to the guider as a
   whole and not to one open camera. */
#define KAVRIN_PHD2_STATUS_LEN 1024  /* guider status text */
/* Counts bytes, not pixels: 1024 pixels of an 8-bit mono frame but only 512 of a 16-bit one. A
   copy must also stay within the frame's own length, which a small region can bring below this
   size. */
#define KAVRIN_FRAME_HEADER_LEN 1024 /* frame head copied for GPS data */

/* Control ids (IsKAVRINControlAvailable, GetKAVRINParam, SetKAVRINParam ...) */
enum KavrinControlId {
    /* Each id has its value written out because the numbers are part of the binary interface: they
       cross it as plain uint32_t. Lines may be reordered, but a value must not change, and the
       gaps (11, 13 and 19, for example) must not be closed up. */
    CONTROL_BRIGHTNESS = 0,
    CONTROL_CONTRAST = 1,
    /* The next two ids run B then G, not G then B. Adding a channel index in the usual RGB order
       goes wrong: CONTROL_WBR + 1 is 3, which is CONTROL_WBB. */
    CONTROL_WBR = 2,
    CONTROL_WBB = 3,
    CONTROL_WBG = 4,
    CONTROL_GAMMA = 5,
    CONTROL_GAIN = 6,
    CONTROL_OFFSET = 7,
    /* The value travels as a double, so 30 seconds is 30000000.0. Other calls use other units:
       ControlKAVRINGuide takes its duration in milliseconds. */
    CONTROL_EXPOSURE = 8, /* microseconds */
    CONTROL_SPEED = 9,
    /* The value is the depth itself, such as 8. Set it before asking GetKAVRINMemLength for the
       buffer size, as the library benchmark does, and take the depth of a delivered frame from the
       bpp result of the frame call, since bytes per sample are bpp / 8. */
    CONTROL_TRANSFERBIT = 10,
    CONTROL_USBTRAFFIC = 12,
    /* Readings below zero are normal on a cooled sensor, so detect failure only by comparing with
       KAVRIN_PARAM_FAILURE. The wanted temperature goes through a separate id,
       CONTROL_TARGET_TEMPERATURE. */
    CONTROL_TEMPERATURE_READING = 14, /* degrees Celsius, read only */
    /* Reading and setting are split here as well: this id only reports, while CONTROL_MANULPWM is
       the separate id next to it. */
    CONTROL_PWM_READING = 15,         /* cooler power, read only */
    CONTROL_MANULPWM = 16,
    CONTROL_CFWPORT = 17,
    CONTROL_TARGET_TEMPERATURE = 18,
    /* Not the same id as CAM_IS_COLOR (59). The two are separate questions to the SDK, so one must
       not be swapped for the other because the names look alike. */
    CAM_COLOR = 20,
    /* For n x n binning from 1 to 4 the id is 20 + n, so 3 x 3 gives 23. Outside that range the
       sum lands on unrelated ids: 0 gives CAM_COLOR and 5 gives CAM_MECH_SHUTTER. SetKAVRINBinMode
       takes the two factors themselves, not one of these ids. */
    CAM_BIN1X1MODE = 21,
    CAM_BIN2X2MODE = 22,
    CAM_BIN3X3MODE = 23,
    CAM_BIN4X4MODE = 24,
    CAM_MECH_SHUTTER = 25,
    CAM_TRIGGER = 26,
    CAM_TEC_SWITCH = 27,
    CAM_SIGNAL_CLAMP = 28,
    CAM_FINE_TONE = 29,
    CAM_SHUTTER_MOTOR = 30,
    CAM_CALIBRATE_FPN = 31,
    CAM_CHIP_TEMP_SENSOR = 32,
    CAM_SLOW_DOWNLOAD = 33,
    /* This is an id, 34, not a depth. The depth to use goes as the value of CONTROL_TRANSFERBIT,
       so passing 34 or 35 there would be a mix-up. */
    CAM_8BITS = 34,
    CAM_16BITS = 35,
    CAM_GPS_SWITCH = 36,
    /* From here on the ids are sparse, so a loop over a range of numbers also meets values without
       a name in this enum. */
    CONTROL_AMPV = 41,
    CONTROL_CFWSLOTSNUM = 44,
    CONTROL_DDR = 48,
    CAM_IS_COLOR = 59,
    /* Humidity and pressure are also read by calls of their own, GetKAVRINHumidity and
       GetKAVRINPressure. Those return a status and write the reading through a pointer, so the
       result value must not be taken for the reading. */
    CAM_HUMIDITY_SENSOR = 62,
    CAM_PRESSURE_SENSOR = 63,
    CONTROL_SensorChamberCyclePUMB = 65,
    CAM_Sensor_ULVO_Status = 67,
    /* Distinct from the entry point KAVRINSensorPhaseReTrain, which takes only a handle and no
       control id. */
    CAM_SensorPhaseReTrain = 68,
    CAM_TRIGGER_OUT = 71,
    /* The highest id in the list. A table indexed directly by control id therefore needs 81 slots,
       most of them empty, and must grow if a higher id is added. */
    CONTROL_GLOBAL_RESET = 80
};

/* Event callbacks; only the first argument (the camera id) is used by the program. */
typedef void (*KavrinPnpEventOutFunc)(const char* id, uint32_t index, uint32_t reserved);
/* Identical in type to the removal callback above, so the compiler cannot notice when the two are
   handed to each other's register function (RegisterPnpEventIn and RegisterPnpEventOut). */
typedef void (*KavrinPnpEventInFunc)(const char* id, uint32_t index, uint32_t reserved);
/* Carries the length but no pixels; those are fetched with GetKAVRINSingleFrame into the caller's
   buffer. There is no handle and no user pointer either, so the receiver has to find its camera by
   the id, from state it can reach without an argument. */
typedef void (*KavrinDataEventSingleFunc)(const char* id, uint32_t frameLength);
/* The same type as the single-frame callback, so a mix-up between RegisterDataEventSingle and
   RegisterDataEventLive compiles without complaint. */
typedef void (*KavrinDataEventLiveFunc)(const char* id, uint32_t frameLength);
/* The argument order differs from the callbacks above: the event code comes first and the text
   second. It is registered with RegisterPnpEvent, whose name lacks the Ex. */
typedef void (*KavrinPnpEventExFunc)(uint32_t event, const char* info);
/* Here too the number comes first, and the camera id is the second argument. Registered with
   RegisterTransferEventError. */
typedef void (*KavrinTransferErrorFunc)(uint32_t errorCode, const char* id);

/*
 * X(index, result type, name, parameter list, argument list, failure value)
 * The failure value is what the program's binding yields when the entry is
 * unavailable; it is empty for entries without a result.
 */
#define KAVRIN_ENTRIES(X)                                                                                              \
    X(0, uint32_t, InitKAVRINResource, (void), (), KAVRIN_FAILURE)                                                     \
    X(1, uint32_t, GetKAVRINFWVersion, (KavrinHandle h, uint8_t * buf), (h, buf), KAVRIN_FAILURE)                      \
    X(2, uint32_t, GetKAVRINFPGAVersion, (KavrinHandle h, uint32_t index, uint8_t * buf), (h, index, buf),             \
      KAVRIN_FAILURE)                                                                                                  \
    X(3, uint32_t, GetKAVRINSDKVersion, (uint32_t * a, uint32_t * b, uint32_t * c, uint32_t * d), (a, b, c, d),        \
      KAVRIN_FAILURE)                                                                                                  \
    X(4, uint32_t, GetKAVRINSDKBuildVersion, (void), (), 0u)                                                           \
    X(5, uint32_t, IsKAVRINControlAvailable, (KavrinHandle h, uint32_t controlId), (h, controlId), KAVRIN_FAILURE)     \
    X(6, uint32_t, GetKAVRINChipInfo,                                                                                  \
      (KavrinHandle h, double* chipWidthMM, double* chipHeightMM, uint32_t* imageWidth, uint32_t* imageHeight,         \
       double* pixelWidthUM, double* pixelHeightUM, uint32_t* bpp),                                                    \
      (h, chipWidthMM, chipHeightMM, imageWidth, imageHeight, pixelWidthUM, pixelHeightUM, bpp), KAVRIN_FAILURE)       \
    X(7, uint32_t, GetKAVRINMemLength, (KavrinHandle h), (h), 0u)                                                      \
    X(8, double, GetKAVRINParam, (KavrinHandle h, uint32_t controlId), (h, controlId), KAVRIN_PARAM_FAILURE)           \
    X(9, uint32_t, GetKAVRINParamMinMaxStep,                                                                           \
      (KavrinHandle h, uint32_t controlId, double* min, double* max, double* step), (h, controlId, min, max, step),    \
      KAVRIN_FAILURE)                                                                                                  \
    X(10, uint32_t, GetKAVRINHumidity, (KavrinHandle h, double* humidity), (h, humidity), KAVRIN_FAILURE)              \
    X(11, uint32_t, GetKAVRINPressure, (KavrinHandle h, double* pressure), (h, pressure), KAVRIN_FAILURE)              \
    X(12, uint32_t, GetKAVRINNumberOfReadModes, (KavrinHandle h, uint32_t * count), (h, count), KAVRIN_FAILURE)        \
    X(13, uint32_t, GetKAVRINReadModeName, (KavrinHandle h, uint32_t index, char* name), (h, index, name),             \
      KAVRIN_FAILURE)                                                                                                  \
    X(14, uint32_t, GetKAVRINReadModeResolution,                                                                       \
      (KavrinHandle h, uint32_t index, uint32_t * width, uint32_t * height), (h, index, width, height),                \
      KAVRIN_FAILURE)                                                                                                  \
    X(15, uint32_t, GetKAVRINReadMode, (KavrinHandle h, uint32_t * mode), (h, mode), KAVRIN_FAILURE)                   \
    X(16, double, GetKAVRINReadingProgress, (KavrinHandle h), (h), 0.0)                                                \
    X(17, uint32_t, GetKAVRINOverScanArea,                                                                             \
      (KavrinHandle h, uint32_t * startX, uint32_t * startY, uint32_t * sizeX, uint32_t * sizeY),                      \
      (h, startX, startY, sizeX, sizeY), KAVRIN_FAILURE)                                                               \
    X(18, uint32_t, GetKAVRINEffectiveArea,                                                                            \
      (KavrinHandle h, uint32_t * startX, uint32_t * startY, uint32_t * sizeX, uint32_t * sizeY),                      \
      (h, startX, startY, sizeX, sizeY), KAVRIN_FAILURE)                                                               \
    X(19, uint32_t, CancelKAVRINExposingAndReadout, (KavrinHandle h), (h), KAVRIN_FAILURE)                             \
    X(20, uint32_t, CloseKAVRIN, (KavrinHandle h), (h), KAVRIN_FAILURE)                                                \
    X(21, uint32_t, ReleaseKAVRINResource, (void), (), KAVRIN_FAILURE)                                                 \
    X(22, int32_t, ScanKAVRIN, (void), (), 0)                                                                          \
    X(23, uint32_t, GetKAVRINId, (uint32_t index, char* id), (index, id), KAVRIN_FAILURE)                              \
    X(24, KavrinHandle, OpenKAVRIN, (const char* id), (id), 0)                                                         \
    X(25, uint32_t, SetKAVRINParam, (KavrinHandle h, uint32_t controlId, double value), (h, controlId, value),         \
      KAVRIN_FAILURE)                                                                                                  \
    X(26, uint32_t, SetKAVRINReadMode, (KavrinHandle h, uint32_t mode), (h, mode), KAVRIN_FAILURE)                     \
    X(27, uint32_t, SetKAVRINStreamMode, (KavrinHandle h, uint8_t mode), (h, mode), KAVRIN_FAILURE)                    \
    X(28, uint32_t, SetKAVRINBinMode, (KavrinHandle h, uint32_t binX, uint32_t binY), (h, binX, binY), KAVRIN_FAILURE) \
    X(29, uint32_t, SetKAVRINResolution,                                                                               \
      (KavrinHandle h, uint32_t startX, uint32_t startY, uint32_t sizeX, uint32_t sizeY),                              \
      (h, startX, startY, sizeX, sizeY), KAVRIN_FAILURE)                                                               \
    X(30, uint32_t, InitKAVRIN, (KavrinHandle h), (h), KAVRIN_FAILURE)                                                 \
    X(31, uint32_t, KAVRINI2CTwoWrite, (KavrinHandle h, uint16_t address, uint16_t value), (h, address, value),        \
      KAVRIN_FAILURE)                                                                                                  \
    X(32, uint16_t, KAVRINI2CTwoRead, (KavrinHandle h, uint16_t address), (h, address), 0)                             \
    X(33, uint32_t, ExpKAVRINSingleFrame, (KavrinHandle h), (h), KAVRIN_FAILURE)                                       \
    X(34, uint32_t, BeginKAVRINLive, (KavrinHandle h), (h), KAVRIN_FAILURE)                                            \
    X(35, uint32_t, StopKAVRINLive, (KavrinHandle h), (h), KAVRIN_FAILURE)                                             \
    X(36, uint32_t, GetKAVRINSingleFrame,                                                                              \
      (KavrinHandle h, uint32_t * width, uint32_t * height, uint32_t * bpp, uint32_t * channels, uint8_t * buf),       \
      (h, width, height, bpp, channels, buf), KAVRIN_FAILURE)                                                          \
    X(37, uint32_t, GetKAVRINLiveFrame,                                                                                \
      (KavrinHandle h, uint32_t * width, uint32_t * height, uint32_t * bpp, uint32_t * channels, uint8_t * buf),       \
      (h, width, height, bpp, channels, buf), KAVRIN_FAILURE)                                                          \
    X(38, uint32_t, ControlKAVRINShutter, (KavrinHandle h, uint8_t mode), (h, mode), KAVRIN_FAILURE)                   \
    X(39, uint32_t, SendFourLine2KAVRINInterCamOled,                                                                   \
      (KavrinHandle h, const char* line1, const char* line2, const char* line3, const char* line4),                    \
      (h, line1, line2, line3, line4), KAVRIN_FAILURE)                                                                 \
    X(40, uint32_t, SendOrder2KAVRINCFW, (KavrinHandle h, const char* order, uint32_t length), (h, order, length),     \
      KAVRIN_FAILURE)                                                                                                  \
    X(41, uint32_t, GetKAVRINCFWStatus, (KavrinHandle h, char* status), (h, status), KAVRIN_FAILURE)                   \
    X(42, uint32_t, IsKAVRINCFWPlugged, (KavrinHandle h), (h), KAVRIN_FAILURE)                                         \
    X(43, uint32_t, OSXInitKAVRINFirmware, (void), (), KAVRIN_FAILURE)                                                 \
    X(44, uint32_t, SetKAVRINFineTone, (KavrinHandle h, uint8_t a, uint8_t b, uint8_t c, uint32_t d), (h, a, b, c, d), \
      KAVRIN_FAILURE)                                                                                                  \
    X(45, uint32_t, EnableKAVRINImageOSD, (KavrinHandle h, uint32_t mode), (h, mode), KAVRIN_FAILURE)                  \
    X(46, uint32_t, TestKAVRINPIDParas, (KavrinHandle h, double p, double i, double d), (h, p, i, d), KAVRIN_FAILURE)  \
    X(47, uint32_t, CheckPHD2Status, (char* status), (status), KAVRIN_FAILURE)                                         \
    X(48, uint32_t, Connect2PHD2, (void), (), KAVRIN_FAILURE)                                                          \
    X(49, uint32_t, DisConnect2PHD2, (void), (), KAVRIN_FAILURE)                                                       \
    X(50, uint32_t, ControlPHD2Dither, (void), (), KAVRIN_FAILURE)                                                     \
    X(51, uint32_t, PausePHD2Dither, (uint8_t pause), (pause), KAVRIN_FAILURE)                                         \
    X(52, void, EnableKAVRINMessage, (uint8_t on), (on), )                                                             \
    X(53, void, EnableKAVRINMessageTest, (uint8_t on), (on), )                                                         \
    X(54, void, RegisterPnpEvent, (KavrinPnpEventExFunc callback), (callback), )                                       \
    X(55, void, RegisterTransferEventError, (KavrinTransferErrorFunc callback), (callback), )                          \
    X(56, void, RegisterPnpEventIn, (KavrinPnpEventInFunc callback), (callback), )                                     \
    X(57, void, RegisterPnpEventOut, (KavrinPnpEventOutFunc callback), (callback), )                                   \
    X(58, void, RegisterDataEventSingle, (KavrinDataEventSingleFunc callback), (callback), )                           \
    X(59, void, RegisterDataEventLive, (KavrinDataEventLiveFunc callback), (callback), )                               \
    X(60, uint32_t, GetCameraIsSuperSpeedFromID, (const char* id), (id), 0u)                                           \
    X(61, uint32_t, GetCameraStatusFromID, (const char* id), (id), 0u)                                                 \
    X(62, uint32_t, ControlKAVRINGuide, (KavrinHandle h, uint32_t direction, uint32_t durationMs),                     \
      (h, direction, durationMs), KAVRIN_FAILURE)                                                                      \
    X(63, uint32_t, KAVRINSensorPhaseReTrain, (KavrinHandle h), (h), KAVRIN_FAILURE)                                   \
    X(64, uint32_t, KAVRINReadInitConfigFlash, (KavrinHandle h, uint8_t * buf), (h, buf), KAVRIN_FAILURE)              \
    X(65, uint32_t, KAVRINResetFlashULVOError, (KavrinHandle h), (h), KAVRIN_FAILURE)                                  \
    X(66, uint32_t, KAVRINSetFlashInitPWM, (KavrinHandle h, uint8_t pwm), (h, pwm), KAVRIN_FAILURE)                    \
    X(67, uint32_t, KAVRINEraseInitConfigFlash, (KavrinHandle h), (h), KAVRIN_FAILURE)                                 \
    X(68, uint32_t, KAVRINTestFlashULVOError, (KavrinHandle h), (h), KAVRIN_FAILURE)                                   \
    X(69, uint32_t, KAVRINGetDebugDataD3, (KavrinHandle h, uint8_t * buf), (h, buf), KAVRIN_FAILURE)                   \
    X(70, uint32_t, GetKAVRINTrigerInterfaceNumber, (KavrinHandle h, uint32_t * count), (h, count), KAVRIN_FAILURE)    \
    X(71, uint32_t, GetKAVRINTrigerInterfaceName, (KavrinHandle h, uint32_t index, char* name), (h, index, name),      \
      KAVRIN_FAILURE)                                                                                                  \
    X(72, uint32_t, SetKAVRINTrigerInterface, (KavrinHandle h, uint32_t index), (h, index), KAVRIN_FAILURE)            \
    X(73, uint32_t, SetKAVRINTrigerFunction, (KavrinHandle h, uint8_t on), (h, on), KAVRIN_FAILURE)                    \
    X(74, uint32_t, SetKAVRINTrigerMode, (KavrinHandle h, uint32_t mode), (h, mode), KAVRIN_FAILURE)                   \
    X(75, uint32_t, EnableKAVRINTrigerOut, (KavrinHandle h), (h), KAVRIN_FAILURE)                                      \
    X(76, uint32_t, SetKAVRINDebayerOnOff, (KavrinHandle h, uint8_t on), (h, on), KAVRIN_FAILURE)                      \
    X(77, void, OutputKAVRINDebug, (const char* text), (text), )                                                       \
    X(78, uint32_t, KAVRINVendRequestRead,                                                                             \
      (KavrinHandle h, uint8_t request, uint16_t value, uint16_t index, uint32_t length, uint8_t * buf),               \
      (h, request, value, index, length, buf), KAVRIN_FAILURE)                                                         \
    X(79, uint32_t, KAVRINVendRequestWrite,                                                                            \
      (KavrinHandle h, uint8_t request, uint16_t value, uint16_t index, uint32_t length, uint8_t * buf),               \
      (h, request, value, index, length, buf), KAVRIN_FAILURE)                                                         \
    X(80, uint32_t, SetKAVRINGPSVCOXFreq, (KavrinHandle h, uint32_t frequency), (h, frequency), KAVRIN_FAILURE)        \
    X(81, uint32_t, SetKAVRINGPSLedCalMode, (KavrinHandle h, uint8_t on), (h, on), KAVRIN_FAILURE)                     \
    X(82, uint32_t, SetKAVRINGPSLedCal, (KavrinHandle h, uint32_t position, uint32_t width), (h, position, width),     \
      KAVRIN_FAILURE)                                                                                                  \
    X(83, uint32_t, SetKAVRINGPSPOSA, (KavrinHandle h, uint8_t isSlave, uint32_t position, uint32_t width),            \
      (h, isSlave, position, width), KAVRIN_FAILURE)                                                                   \
    X(84, uint32_t, SetKAVRINGPSPOSB, (KavrinHandle h, uint8_t isSlave, uint32_t position, uint32_t width),            \
      (h, isSlave, position, width), KAVRIN_FAILURE)                                                                   \
    X(85, uint32_t, SetKAVRINGPSMasterSlave, (KavrinHandle h, uint8_t isSlave), (h, isSlave), KAVRIN_FAILURE)          \
    X(86, uint32_t, SetKAVRINGPSSlaveModeParameter,                                                                    \
      (KavrinHandle h, uint32_t targetSeconds, uint32_t a, uint32_t b, uint32_t c, uint32_t exposureUs),               \
      (h, targetSeconds, a, b, c, exposureUs), KAVRIN_FAILURE)

/* Must stay one above the highest index in the list, now 86. It is written by hand and does not
   follow from the list, so adding a row means changing it as well. */
#define KAVRIN_ENTRY_COUNT 87

/* Uses only result type, name and parameters; index, arguments and failure value are for other
   expansions. Row 7, for example, becomes "KAVRIN_EXPORT uint32_t GetKAVRINMemLength (KavrinHandle
   h);". Parameter lists keep their own parentheses so that their commas do not split them into
   several macro arguments. Rows for void functions end in an empty argument, which needs C99 or
   C++11. */
#define KAVRIN_DECLARE_ENTRY(index, ret, name, params, args, fail) KAVRIN_EXPORT ret name params;
/* Expands inside the extern "C" block, so C++ does not mangle the names and they can be looked up
   as written. Only the helper macro is undefined afterwards; KAVRIN_ENTRIES stays available for
   expansion with another X. Since the whole list expands at this point, a compiler message about a
   faulty row may point here. */
KAVRIN_ENTRIES(KAVRIN_DECLARE_ENTRY)
#undef KAVRIN_DECLARE_ENTRY

#ifdef __cplusplus
}
#endif

#endif /* KAVRIN_H */
