// The SDK binding: resolution order, failure values of an unavailable binding
// or entry, the trace hand-over and release while calls are in flight.
#include <gtest/gtest.h>

#include <QLibrary>

#include <atomic>
#include <string>
#include <thread>

#include "camera/cameraSdk.h"
#include "app/logging.h"
#include "testSupport.h"

namespace {

// The parameter types are deduced from the function pointer and each argument is
// value-initialised, so numbers arrive as 0 and pointers as null. One template can therefore call
// entries of differing signatures.
template <typename R, typename... A>
R callWithZeros(R (*f)(A...))
{
    return f(A {}...);
}

QString fakeLibrary(const char* name)
{
    return testsupport::binDir() + QStringLiteral("/lib%1.so").arg(QLatin1String(name));
}

template <int I, typename R, typename... A>
void checkEntry(R (*f)(A...), int (*lastVoid)(), const char* name)
{
    if constexpr (std::is_void_v<R>) {
        callWithZeros(f);
        EXPECT_EQ(lastVoid(), I) << name;
    } else if constexpr (std::is_pointer_v<R>) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(callWithZeros(f)), uintptr_t(0x1000 + I)) << name;
    } else {
        EXPECT_EQ(double(callWithZeros(f)), double(I)) << name;
    }
}

// The binding is global, so it is released after each test, including one that a failed ASSERT
// ended early. Otherwise the next test would start with a table left over.
struct BindingTest : ::testing::Test {
    void TearDown() override { releaseCameraSdk(); }
};

// Every entry of an unavailable binding yields the failure value of its kind.
void expectFailureValues()
{
    EXPECT_EQ(sdk::InitKAVRINResource(), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::CloseKAVRIN(nullptr), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::OpenKAVRIN("CAM-1"), nullptr);
    EXPECT_EQ(sdk::ScanKAVRIN(), 0);
    EXPECT_EQ(sdk::GetKAVRINParam(nullptr, CONTROL_EXPOSURE), 4294967295.0);
    EXPECT_EQ(sdk::IsKAVRINControlAvailable(nullptr, CONTROL_GAIN), KAVRIN_FAILURE);
    EXPECT_EQ(sdk::GetKAVRINMemLength(nullptr), 0u);
    EXPECT_EQ(sdk::GetKAVRINReadingProgress(nullptr), 0.0);
    EXPECT_EQ(sdk::KAVRINI2CTwoRead(nullptr, 0x30C6), 0);
    EXPECT_EQ(sdk::GetKAVRINSDKBuildVersion(), 0u);
    EXPECT_EQ(sdk::GetCameraIsSuperSpeedFromID("CAM-1"), 0u);
    EXPECT_EQ(sdk::GetCameraStatusFromID("CAM-1"), 0u);
    // The start value 7 differs from 0, so an entry that cleared its out-value on failure would be
    // noticed too.
    uint32_t count = 7;
    EXPECT_EQ(sdk::GetKAVRINNumberOfReadModes(nullptr, &count), KAVRIN_FAILURE);
    EXPECT_EQ(count, 7u) << "an unmade call writes no out-value";
    // Entries without a result do nothing and return.
    sdk::EnableKAVRINMessage(1);
    sdk::OutputKAVRINDebug("dropped");
    sdk::RegisterPnpEventIn(nullptr);
    EXPECT_FALSE(sdkHas(SdkEntry::InitKAVRINResource));
}

}  // namespace

TEST_F(BindingTest, NoTableYieldsFailureValues)
{
    ASSERT_EQ(cameraSdk.load(), nullptr);
    expectFailureValues();
    writeLog("TARVO | %s | %s | %s", __FILE__, __FUNCTION__, "no table: dropped");
}

TEST_F(BindingTest, MissingLibraryLeavesEveryEntryEmpty)
{
    // The directory does not exist, so loading fails, yet a table is still published. This is a
    // different state from the null table above, and callers must see the same failure values in
    // both.
    createCameraSdk(testsupport::home() + QStringLiteral("/no-such-dir/libkavrin.so"));
    ASSERT_NE(cameraSdk.load(), nullptr);
    EXPECT_FALSE(cameraSdk.load()->isLoaded());
    for (int i = 0; i < KAVRIN_ENTRY_COUNT; ++i)
        EXPECT_FALSE(cameraSdk.load()->has(SdkEntry(i))) << CameraSdk::entryNames[i];
    expectFailureValues();
}

TEST_F(BindingTest, EntriesResolveInTableOrder)
{
    createCameraSdk(fakeLibrary("fake_kavrin"));
    ASSERT_TRUE(cameraSdk.load()->isLoaded());
    // This helper is looked up by name in the library itself, not through the table under test.
    // The pointer is usable only until TearDown releases the binding.
    auto lastVoid = reinterpret_cast<int (*)()>(sdkLibrary.resolve("fakeLastVoidEntry"));
    ASSERT_NE(lastVoid, nullptr);

    // The fake answers every call with the index of the entry it reached.
#define CHECK_ENTRY(index, ret, name, params, args, fail) checkEntry<index>(&sdk::name, lastVoid, #name);
    // Each table row expands to one check with its index as template argument, so two swapped rows
    // would show up as a wrong index.
    KAVRIN_ENTRIES(CHECK_ENTRY)
#undef CHECK_ENTRY
}

TEST_F(BindingTest, OneMissingEntryFailsAlone)
{
    createCameraSdk(fakeLibrary("fake_kavrin_missing"));
    ASSERT_TRUE(cameraSdk.load()->isLoaded());
    EXPECT_FALSE(sdkHas(SdkEntry::GetKAVRINNumberOfReadModes));
    uint32_t count = 0;
    EXPECT_EQ(sdk::GetKAVRINNumberOfReadModes(nullptr, &count), KAVRIN_FAILURE);
    EXPECT_TRUE(sdkHas(SdkEntry::GetKAVRINReadModeName));
    // The 13 comes from the library, which shows that the gap neither disables nor shifts this
    // entry.
    EXPECT_EQ(sdk::GetKAVRINReadModeName(nullptr, 0, nullptr), 13u);
}

TEST_F(BindingTest, TraceIsCutAt4095Characters)
{
    createCameraSdk(fakeLibrary("fake_kavrin"));
    auto lastDebug = reinterpret_cast<const char* (*)()>(sdkLibrary.resolve("fakeLastDebug"));
    ASSERT_NE(lastDebug, nullptr);

    // The prefix counts towards the limit: 22 characters of "TARVO | file | func | " leave room
    // for 4073 of the 5000 x.
    const std::string id(5000, 'x');
    writeLog("TARVO | %s | %s | %s", "file", "func", id.c_str());
    const std::string got = lastDebug();
    EXPECT_EQ(got.size(), size_t(kTraceMaxChars));
    EXPECT_EQ(got.substr(0, 22), "TARVO | file | func | ");

    // Outside text stays text: a '%' in an id is not a conversion.
    writeLog("TARVO | %s | %s | Cam +  [%s]", "f", "g", "CAM-%s%n");
    EXPECT_STREQ(lastDebug(), "TARVO | f | g | Cam +  [CAM-%s%n]");
}

TEST_F(BindingTest, ReleaseWaitsForCallsInFlightAndThenFailsThem)
{
    createCameraSdk(fakeLibrary("fake_kavrin"));
    std::atomic<bool> stop {false};
    std::atomic<long> answered {0}, failed {0};
    // The fake answers this entry with 8 and a released binding with 4294967295, so a third value
    // would mean a call got caught halfway through the release.
    std::thread caller([&] {
        while (!stop.load()) {
            const double v = sdk::GetKAVRINParam(nullptr, CONTROL_GAIN);
            if (v == 8.0)
                answered.fetch_add(1);
            else if (v == 4294967295.0)
                failed.fetch_add(1);
            else
                ADD_FAILURE() << "unexpected answer " << v;
        }
    });
    // Waiting for 1000 answers makes sure the release below meets a thread that is already calling
    // in a loop.
    while (answered.load() < 1000)
        std::this_thread::yield();
    releaseCameraSdk();
    EXPECT_EQ(cameraSdk.load(), nullptr);
    // Calls may already have failed before the release returned, so the count is taken afresh here
    // and 1000 further failures are awaited.
    const long before = failed.load();
    while (failed.load() < before + 1000)
        std::this_thread::yield();
    stop = true;
    caller.join();
    // The count is read only after the join, because a running caller could still hold a call
    // open.
    EXPECT_EQ(sdkCallsInFlight(), 0);
}
