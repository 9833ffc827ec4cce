/*
 * Keeps one shared state object behind a few camera entries, which take their answers from it and
 * note their arguments there. A test reaches it through fakeNeighbourSdk(), sets results and live
 * geometry, then reads the counters. Handles are ignored, so calls for different cameras share the
 * same fields.
 */
#include "fakeNeighbourSdk.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kavrin.h"

namespace {
FakeNeighbourSdk g_state;
std::mutex g_traceLock;
}  // namespace

extern "C" {

KAVRIN_EXPORT FakeNeighbourSdk* fakeNeighbourSdk()
{
    return &g_state;
}

KAVRIN_EXPORT uint32_t GetKAVRINSDKVersion(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d)
{
    *a = 21;
    *b = 3;
    *c = 13;
    *d = 0;
    return 0;
}

KAVRIN_EXPORT uint32_t EnableKAVRINImageOSD(KavrinHandle, uint32_t mode)
{
    // Sign-extended, so mode 0xFFFFFFFF is recorded as -1, distinct from the initial -2.
    g_state.lastOsdMode = int64_t(int32_t(mode));
    ++g_state.osdCalls;
    return g_state.result;
}

KAVRIN_EXPORT uint32_t SendOrder2KAVRINCFW(KavrinHandle, const char* order, uint32_t length)
{
    g_state.lastCfwOrder = length ? order[0] : 0;
    g_state.lastCfwLength = length;
    ++g_state.cfwOrders;
    return g_state.result;
}

KAVRIN_EXPORT uint32_t SetKAVRINParam(KavrinHandle, uint32_t controlId, double value)
{
    g_state.lastParamId = controlId;
    g_state.lastParamValue = value;
    ++g_state.setParamCalls;
    return g_state.result;
}

KAVRIN_EXPORT uint32_t SetKAVRINReadMode(KavrinHandle, uint32_t mode)
{
    g_state.lastReadMode = mode;
    ++g_state.readModeCalls;
    return g_state.result;
}

KAVRIN_EXPORT uint32_t GetKAVRINLiveFrame(KavrinHandle, uint32_t* width, uint32_t* height, uint32_t* bpp,
                                          uint32_t* channels, uint8_t* buf)
{
    const uint64_t n = ++g_state.liveCalls;
    // Even-numbered calls fail before outputs or buffer are touched, yet still count.
    if (g_state.liveFailEveryOther && (n % 2) == 0)
        return KAVRIN_FAILURE;
    *width = g_state.liveX;
    *height = g_state.liveY;
    *bpp = g_state.liveBpp;
    *channels = g_state.liveChannels;
    // Widened first so the product cannot wrap at 32 bits. The defaults give 4 * 2 * 8 * 1 / 8 = 8
    // bytes, but liveWriteLimit starts at 0, so nothing is written until a test raises it.
    const uint64_t bytes = uint64_t(*width) * *height * *bpp * *channels / 8;
    std::memset(buf, g_state.liveFill, size_t(std::min<uint64_t>(bytes, g_state.liveWriteLimit)));
    return 0;
}

KAVRIN_EXPORT void OutputKAVRINDebug(const char* text)
{
    std::lock_guard<std::mutex> lock(g_traceLock);
    // Copies at most 4095 bytes, so the zero-initialised last byte still ends longer text.
    std::strncpy(g_state.lastTrace, text, sizeof g_state.lastTrace - 1);
    ++g_state.traceCount;
}

}  // extern "C"
