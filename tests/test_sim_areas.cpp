// Areas as the delivered frame has them, and live reads that never spin.
#include "app/ixState.h"
#include "sim/lsanQt.h"
#include "sim/simFixture.h"

namespace {

struct SimAreas : simtest::Sim { };

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value; after a failed call the test goes on with whatever the area holds.
Area effective(KavrinHandle h)
{
    Area a;
    EXPECT_EQ(sdk::GetKAVRINEffectiveArea(h, &a.startx, &a.starty, &a.sizex, &a.sizey), uint32_t(KAVRIN_SUCCESS));
    return a;
}

}  // namespace

TEST_F(SimAreas, AreasFollowBinningAndRegionOfTheDeliveredFrame)
{
    loadAndInit();
    KavrinHandle h = connect(0, 0);
    ASSERT_NE(h, nullptr);
    const Area full = effective(h);
    ASSERT_GT(full.sizex, 0u);

    ASSERT_EQ(sdk::SetKAVRINBinMode(h, 2, 2), uint32_t(KAVRIN_SUCCESS));
    const Area binned = effective(h);
    // The start rounds up and the end rounds down, so a binned pixel only partly inside the area
    // is left out: start 5 and size 20 give start 3 and end 12.
    EXPECT_EQ(binned.startx, (full.startx + 1) / 2);
    EXPECT_EQ(binned.startx + binned.sizex, (full.startx + full.sizex) / 2);

    // A region inside the effective area: all of it is effective.
    ASSERT_EQ(sdk::SetKAVRINResolution(h, 100, 100, 64, 48), uint32_t(KAVRIN_SUCCESS));
    const Area cut = effective(h);
    // The area counts from the region's own corner, so it starts at 0, not 100.
    EXPECT_EQ(cut.startx, 0u);
    EXPECT_EQ(cut.starty, 0u);
    EXPECT_EQ(cut.sizex, 64u);
    EXPECT_EQ(cut.sizey, 48u);
    const simtest::Frame f = grab(h);
    ASSERT_EQ(f.status, uint32_t(KAVRIN_SUCCESS));
    EXPECT_LE(cut.startx + cut.sizex, f.w);
    EXPECT_LE(cut.starty + cut.sizey, f.h);
}

TEST_F(SimAreas, LiveReadsWithoutAStreamTakeTheirTime)
{
    loadAndInit();
    KavrinHandle h = connect(0, 1);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> buf(sdk::GetKAVRINMemLength(h));
    uint32_t w, ht, bpp, ch;
    const auto t0 = simtest::Clock::now();
    int calls = 0;
    while (simtest::secondsSince(t0) < 0.2) {
        EXPECT_NE(sdk::GetKAVRINLiveFrame(h, &w, &ht, &bpp, &ch, buf.data()), uint32_t(KAVRIN_SUCCESS));
        ++calls;
    }
    // 40 calls in 0.2 s means a failing read must take about 5 ms on average.
    EXPECT_LE(calls, 40) << "a caller asking again at once must not spin";
    sdk::CloseKAVRIN(h);
    // The closed handle must be refused too, with no time bound here.
    EXPECT_NE(sdk::GetKAVRINLiveFrame(h, &w, &ht, &bpp, &ch, buf.data()), uint32_t(KAVRIN_SUCCESS));
}
