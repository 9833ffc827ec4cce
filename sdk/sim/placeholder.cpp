// Temporary: every entry answers with its failure value until the simulator lands.
#include "kavrin.h"
#define KAVRIN_DEFINE_ENTRY(index, ret, name, params, args, fail) \
    extern "C" KAVRIN_EXPORT ret name params { return fail; }
#pragma GCC diagnostic ignored "-Wunused-parameter"
KAVRIN_ENTRIES(KAVRIN_DEFINE_ENTRY)
