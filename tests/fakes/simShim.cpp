// A thin library in front of the simulated SDK: every entry forwards to
// bin/libkavrin.so, except that the Bayer-pattern query (control 20) answers
// what KAVRIN_SHIM_BAYER says when it is set. The simulator itself only
// models the patterns 1 to 4; real cameras have answered others.
#include <dlfcn.h>

#include <cstdlib>

#include "kavrin.h"

namespace {

void* target()
{
    static void* handle = dlopen(KAVRIN_SHIM_TARGET, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

__attribute__((destructor)) void unloadTarget()
{
    if (void* h = target())
        dlclose(h);
}

uint32_t controlAvailable(KavrinHandle h, uint32_t controlId);

template <int Index, typename F>
struct Forward {
    static F get(const char* name)
    {
        static F f = reinterpret_cast<F>(dlsym(target(), name));
        return f;
    }
};

template <typename F>
struct Forward<5, F> {
    static F get(const char*) { return &controlAvailable; }
};

uint32_t controlAvailable(KavrinHandle h, uint32_t controlId)
{
    using F = uint32_t (*)(KavrinHandle, uint32_t);
    static F real = reinterpret_cast<F>(dlsym(target(), "IsKAVRINControlAvailable"));
    const uint32_t r = real(h, controlId);
    const char* bayer = std::getenv("KAVRIN_SHIM_BAYER");
    if (controlId == CAM_COLOR && bayer && *bayer)
        return uint32_t(std::strtoul(bayer, nullptr, 10));
    return r;
}

}  // namespace

extern "C" {
#define KAVRIN_SHIM_FORWARD(index, ret, name, params, args, fail) \
    KAVRIN_EXPORT ret name params { return Forward<index, ret(*) params>::get(#name) args; }
KAVRIN_ENTRIES(KAVRIN_SHIM_FORWARD)
#undef KAVRIN_SHIM_FORWARD
}
