#pragma once
// Display stretch arithmetic: the 65,536-entry look-up table that maps a 16-bit
// sample to an 8-bit display level from a black and a white point, the black
// and white points of the automatic stretch modes, the movements of the two
// point sliders and their step buttons, the rule that decides whether a slider
// release re-renders the buffered frame, and the pass that maps a whole frame
// through the table.
//
// Plain functions on plain buffers: no widgets and no global state, so the main
// window, the work-mode switch, the live display, tests and benchmarks all call
// the same code.

#include <cstddef>
#include <cstdint>

namespace stretch {

constexpr size_t kLutSize = 65536;

// Ranges of the two point sliders of the histogram section.
constexpr int kBlackSliderMin = 0;
constexpr int kBlackSliderMax = 65534;
constexpr int kWhiteSliderMin = 1;
constexpr int kWhiteSliderMax = 65535;

// Step of the four step buttons: "Coarse" and "Fine".
constexpr int kCoarseStep = 256;
constexpr int kFineStep = 16;

struct Points {
    uint16_t black = 0;
    uint16_t white = 65535;
};

// --- look-up table ----------------------------------------------------------

// The divisor of the table: (white - black) / 256, or 1 when the points are
// equal (a flat window would otherwise divide by zero).
double lutDivisor(uint16_t white, uint16_t black);

// The table entry of sample k (the defining arithmetic, one sample at a time):
// 0 for k == 0 and for k <= black; otherwise q = (k - black) / divisor truncated
// toward zero, taken when 0 <= q <= 255, and 255 for any other q (a quotient
// above 255 and a negative one, from a white point below the black point).
uint8_t lutEntry(uint32_t k, uint16_t white, uint16_t black);

// Fills all kLutSize entries of lut with lutEntry(k, white, black). The entries
// rise monotonically with k, so the builder finds each level's first sample by
// bisection and fills runs, instead of dividing 65,536 times.
void buildLut(uint8_t* lut, uint16_t white, uint16_t black);

// --- automatic stretch modes ------------------------------------------------

// Index of the auto-stretch combo (persisted as AutoStretchMode).
enum AutoStretchKind : int {
    AutoNoiseFloor = 0,            // "Noise Floor"
    AutoBackgroundLevel = 1,       // "BackGround Level"
    AutoThreeTimesBackground = 2,  // "3times BackGround"
    AutoTenTimesBackground = 3,    // "10times BackGround"
    AutoMaxRange = 4,              // "Max Range"
    AutoOverScanX256 = 5,          // "OverScan X256" ... "OverScan X8"
    AutoOverScanX128 = 6,
    AutoOverScanX64 = 7,
    AutoOverScanX32 = 8,
    AutoOverScanX16 = 9,
    AutoOverScanX8 = 10,
};

// The histogram peak: the lowest bin of 0..254 with the largest count (bin 255,
// where saturated samples pile up, never takes part).
int histogramPeak(const uint32_t* histogram256);

// The black and white points the auto stretch wants for a mode, from the
// 256-bin high-byte histogram of the last single frame and the overscan black
// level. An unknown mode gives black 0 and white 1.
Points autoStretchPoints(int mode, const uint32_t* histogram256, uint16_t overScanBlack);

// --- sliders and step buttons -----------------------------------------------

// Positions of the black and white sliders.
struct SliderValues {
    int black = 0;
    int white = 65535;
};

// Moving the black slider to value: clamped to its range; when it then lies
// above the white slider, the white slider follows to black + 1. Equal values
// are allowed.
SliderValues moveBlackSlider(SliderValues s, int64_t value);
// Moving the white slider to value: clamped to its range; when it then lies
// below the black slider, the black slider follows to white - 1.
SliderValues moveWhiteSlider(SliderValues s, int64_t value);
// The step buttons: their slider moves by delta (negative for the minus
// buttons). The release handler then stores only that slider's value.
SliderValues stepBlackSlider(SliderValues s, int delta);
SliderValues stepWhiteSlider(SliderValues s, int delta);
// The auto stretch moves the black slider first and then the white one; both
// handlers then store the sliders' values as the mode's new pair.
SliderValues applyAutoStretch(SliderValues s, Points wanted);

// Whether a slider release (or a stretch change) in single-frame mode
// re-renders the buffered frame: only when it was taken in the current work
// mode, the view shows it rather than a placeholder, and the download has
// finished with a good frame. A release during a download would otherwise read
// the display buffer while the download thread writes it.
bool releaseRerenders(int workMode, int frameMode, bool placeholderShown, int frameStatus);

// --- mapping frames through the table ---------------------------------------

// out[i] = lut[sample i] for count little-endian 16-bit samples (2 * count
// bytes at samplesLE). One pass, in parallel stripes.
void stretch16(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out);

// The same, also counting the high byte of every sample into histogram256
// (cleared first): the stretch and the histogram in one read of the frame.
void stretch16Counted(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256);

// An 8-bit frame: sample v reads entry 256 * v (the value taken as the high
// byte), so with the default points it shows v.
void stretch8(const uint8_t* samples, size_t count, const uint8_t* lut, uint8_t* out);

// All the passes above run one kernel: where the table is one that buildLut
// makes, a vector form (AVX-512, or AVX2) computing each entry, chosen at run
// time by what the CPU has; else the table, read entry by entry. Both give the
// table's bytes and the same counts. Whether this CPU has a vector form, and
// the switch with which tests and benchmarks run the table instead
// (useVectorKernel(false); the vector forms run by default).
bool vectorKernelAvailable();
void useVectorKernel(bool on);

// The vector forms, narrowest first. Tests and benchmarks limit the form to
// run a narrower one on a CPU that has a wider one; by default the limit is
// the widest, Avx512Bits, that is none, and useVectorKernel(false) sets it to
// None. Avx512Bits is the AVX-512 form counting widely spread high bytes by
// their bit planes (it needs GFNI, VBMI and VPOPCNTDQ besides).
enum class VectorForm : int { None = 0, Avx2 = 1, Avx512 = 2, Avx512Bits = 3 };
// The form the passes run now.
VectorForm vectorForm();
void limitVectorForm(VectorForm widest);

// Serial kernel of stretch16Counted for one stripe, for callers that already
// run in parallel bands. histogram256 is added to, not cleared. It reads the
// table (a band cannot prepare it once for the frame): prepare and
// stretchStripe are the fast form.
void stretch16Stripe(const uint8_t* samplesLE, size_t count, const uint8_t* lut, uint8_t* out, uint32_t* histogram256);

// --- prepared passes ----------------------------------------------------------

// A table made ready for the frame passes, once per frame. Where the table is
// one that buildLut makes (found from its entries and checked entry for
// entry), the passes may compute each entry instead of reading the table;
// either way they give the table's bytes.
struct Kernel {
    const uint8_t* lut = nullptr;
    // lut[k] == min(255, floor(max(0, k - black) * 256 / span)) for every k.
    bool linear = false;
    uint16_t black = 0;
    uint32_t span = 1;  // 1..65535
    // 0..8 where the division is a shift (span 256 << shift, or 65535 with
    // shift 8: the full range is the high byte): then
    // lut[k] == min(255, max(0, k - black) >> shift) for every k; else -1.
    int shift = -1;
};
Kernel prepare(const uint8_t* lut);

// Serial pass over one stripe, for callers that run in parallel bands:
// count samples, little-endian 16-bit (or 8-bit when eightBit, read as the
// high byte, as stretch8 does), mapped through the kernel's table into grey
// (one byte a sample) and/or rgb32 (0xFFvvvvvv a sample, the
// QImage::Format_RGB32 grey pixel); either output may be null. histogram256,
// when given, is added to: the high byte of each 16-bit sample (the sample
// itself when eightBit).
void stretchStripe(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, uint8_t* grey,
                   uint32_t* rgb32, uint32_t* histogram256);

// Everything one pass can give; any pointer may be null.
struct Outputs {
    uint8_t* grey = nullptr;
    uint32_t* rgb32 = nullptr;
    uint32_t* histogram256 = nullptr;  // added to, as above
    uint64_t* sum = nullptr;           // added to: the samples' values (8-bit: 0..255)
    // Stores that bypass the caches, for frames too large to be read back
    // from them (the pass stays exact either way).
    bool bypassCache = false;
};
void stretchStripe(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, const Outputs& out);

// A whole frame in parallel stripes: stretchStripe's outputs, the histogram
// cleared first; large frames write past the caches.
void stretchFrame(const uint8_t* samples, size_t count, bool eightBit, const Kernel& kernel, uint8_t* grey,
                  uint32_t* rgb32, uint32_t* histogram256);

}  // namespace stretch
