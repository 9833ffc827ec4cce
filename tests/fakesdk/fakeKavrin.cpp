// A fake SDK library for the binding tests: every entry answers with its own
// table index, so a test sees which entry a call reached; entries without a
// result note their index, and OutputKAVRINDebug keeps the last text.
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "kavrin.h"

namespace {
int g_lastVoidEntry = -1;
std::string g_lastDebug;

template <typename R, int I, typename Args>
R answer(const Args& args)
{
    if constexpr (I == int(77)) {  // OutputKAVRINDebug
        const char* text = std::get<0>(args);
        g_lastDebug = text ? text : "";
    }
    if constexpr (std::is_void_v<R>) {
        g_lastVoidEntry = I;
    } else if constexpr (std::is_pointer_v<R>) {
        return reinterpret_cast<R>(static_cast<uintptr_t>(0x1000 + I));
    } else {
        return static_cast<R>(I);
    }
}
}  // namespace

extern "C" KAVRIN_EXPORT int fakeLastVoidEntry()
{
    return g_lastVoidEntry;
}
extern "C" KAVRIN_EXPORT const char* fakeLastDebug()
{
    return g_lastDebug.c_str();
}

#define FAKE_ENTRY(index, ret, name, params, args, fail)                                                               \
    extern "C" KAVRIN_EXPORT ret name params                                                                           \
    {                                                                                                                  \
        return answer<ret, index>(std::make_tuple args);                                                               \
    }
KAVRIN_ENTRIES(FAKE_ENTRY)
