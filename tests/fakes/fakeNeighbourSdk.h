#pragma once
// A stand-in camera SDK for the dialog and thread tests: it defines only the
// entries those classes call, records each call and answers as the test asks.
// Every other entry stays unresolved, so the binding yields its failure value.
#include <atomic>
#include <cstdint>

struct FakeNeighbourSdk {
    // Result every status entry below returns.
    std::atomic<uint32_t> result {0};

    std::atomic<int> osdCalls {0};
    std::atomic<int64_t> lastOsdMode {-2};

    std::atomic<int> cfwOrders {0};
    std::atomic<int> lastCfwOrder {0};
    std::atomic<uint32_t> lastCfwLength {0};

    std::atomic<int> setParamCalls {0};
    std::atomic<uint32_t> lastParamId {0};
    std::atomic<double> lastParamValue {0};

    std::atomic<int> readModeCalls {0};
    std::atomic<uint32_t> lastReadMode {0};

    // Live frames: the geometry reported and how many bytes are really written
    // (the test's buffer size, so an oversize report never overruns it).
    std::atomic<uint32_t> liveX {4}, liveY {2}, liveBpp {8}, liveChannels {1};
    std::atomic<uint32_t> liveWriteLimit {0};
    std::atomic<bool> liveFailEveryOther {false};
    std::atomic<uint64_t> liveCalls {0};
    std::atomic<uint8_t> liveFill {0};

    // Trace lines handed to OutputKAVRINDebug (the last one, and a count).
    std::atomic<int> traceCount {0};
    char lastTrace[4096] = {};
};

extern "C" FakeNeighbourSdk* fakeNeighbourSdk();
