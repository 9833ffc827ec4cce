// The exact area reduction against its defining sums, computed here in the
// plainest form, over odd sizes, every channel layout it takes, reductions
// (the thumbnail's and the view's) and enlargements, sources tall enough to
// overflow a 16-bit column sum, and both the vector and the plain loops; two
// reductions made in one pass; the weighing of the column sums; and the exact
// divider.

#include <gtest/gtest.h>

#include "image/areaSums.h"
#include "image/liveFrame.h"
#include "image/renderOps.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Output pixel (tx, ty) of a w x h source reduced to tw x th: the sum over the
// source pixels it overlaps of value times overlap (in units of 1 / (w * tw)
// and 1 / (h * th)), divided by w * h, rounded to nearest. Source channel c
// of oc output channels: a grey source repeats, a fourth channel is dropped.
cv::Mat reference(const cv::Mat& src, int tw, int th, int oc)
{
    const int w = src.cols, h = src.rows, cn = src.channels();
    auto overlap = [](int64_t i, int64_t m, int64_t j, int64_t n) {
        return std::max<int64_t>(0, std::min((i + 1) * m, (j + 1) * n) - std::max(i * m, j * n));
    };
    cv::Mat out(th, tw, CV_8UC(oc));
    const uint64_t area = uint64_t(w) * uint64_t(h);
    for (int ty = 0; ty < th; ++ty) {
        const int y0 = int(int64_t(ty) * h / th), y1 = int((int64_t(ty + 1) * h + th - 1) / th);
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = int(int64_t(tx) * w / tw), x1 = int((int64_t(tx + 1) * w + tw - 1) / tw);
            for (int c = 0; c < oc; ++c) {
                const int sc = cn == 1 ? 0 : c;
                uint64_t sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum +=
                            uint64_t(overlap(y, th, ty, h) * overlap(x, tw, tx, w)) * src.ptr<uint8_t>(y)[x * cn + sc];
                out.ptr<uint8_t>(ty)[tx * oc + c] = uint8_t((sum + area / 2) / area);
            }
        }
    }
    return out;
}

cv::Mat randomImage(int w, int h, int type, unsigned seed)
{
    cv::Mat m(h, w, type);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

int differing(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return -1;
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1));
}

// The loops a reduction runs: the widest the CPU has, those up to AVX2 (the
// same as the widest on a CPU without AVX-512), or the plain ones.
enum class Form { Widest, Avx2, Plain };
const char* const kFormNames[] = {" widest", " avx2", " plain"};

// Runs the given loops for the life of the object.
struct Loops {
    explicit Loops(bool vector) { area::useVectorLoops(vector); }
    explicit Loops(Form form)
    {
        area::useVectorLoops(form != Form::Plain);
        area::useWideVectorLoops(form == Form::Widest);
    }
    ~Loops()
    {
        area::useVectorLoops(true);
        area::useWideVectorLoops(true);
    }
};

}  // namespace

TEST(AreaReduce, EqualsTheDefiningSumsForEveryShape)
{
    struct Case {
        int w, h, cn, tw, th, oc;
    };
    const Case cases[] = {
        // The thumbnail of odd frame sizes: rows of lengths that leave tails
        // after every vector width, grey, colour and the 32-bit picture.
        {1001, 777, 1, 249, 181, 3},
        {1001, 777, 3, 249, 181, 3},
        {1001, 777, 4, 249, 181, 3},
        {1003, 779, 4, 249, 181, 4},
        {641, 483, 1, 249, 181, 1},
        {517, 389, 2, 249, 181, 2},
        // Just above the thumbnail: most output pixels cover two partial
        // source pixels and no whole one.
        {263, 190, 3, 249, 181, 3},
        {250, 182, 4, 249, 181, 3},
        // Exact factors: no partial pixels at all.
        {498, 362, 3, 249, 181, 3},
        {747, 543, 1, 249, 181, 3},
        // Enlargements: a source smaller than the output.
        {7, 5, 3, 249, 181, 3},
        {100, 60, 1, 249, 181, 3},
        {200, 170, 4, 249, 181, 3},
        // Other output sizes, and a single output pixel.
        {1001, 777, 3, 31, 17, 3},
        {333, 211, 1, 1, 1, 1},
        {333, 211, 4, 1, 1, 4},
        // The view fit to the window: large outputs at factors between one
        // and eight, whole or not, widths that leave tails after 16 outputs.
        // The first is the program's own (its running sums pass 2^32).
        {6248, 4176, 1, 1628, 1024, 1},
        {2000, 1300, 4, 517, 333, 4},
        {2000, 1300, 4, 517, 333, 3},
        {2000, 1300, 1, 517, 333, 3},
        {1003, 707, 1, 901, 613, 1},
        {1003, 707, 3, 901, 613, 3},
        {3001, 1500, 1, 397, 211, 1},
        {1999, 1201, 2, 1000, 600, 2},
        {2560, 1700, 4, 640, 425, 4},
        {300, 200, 4, 300, 200, 4},
        {300, 200, 1, 300, 200, 3},
        // Output rows covering ten or eleven source rows, on either side of
        // the count taken straight from the rows.
        {700, 950, 1, 233, 100, 1},
        {700, 950, 4, 233, 100, 4},
        {1003, 779, 4, 97, 61, 4},
        // More whole rows under an output row than a 16-bit sum holds (257).
        {37, 2000, 3, 5, 3, 3},
        {61, 1300, 1, 2, 1, 3},
        // Row weights of 2^15 and more (outputs at least that tall), past
        // what 16-bit multiply-adds take.
        {19, 40000, 1, 17, 33000, 1},
        {11, 40000, 4, 7, 32768, 4},
    };
    for (Form form : {Form::Widest, Form::Avx2, Form::Plain}) {
        Loops loops(form);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.cn << " to " << c.tw << "x" << c.th << "x"
                                            << c.oc << kFormNames[int(form)]);
            const cv::Mat src = randomImage(c.w, c.h, CV_8UC(c.cn), unsigned(c.w * 31 + c.h + c.cn));
            cv::Mat out(c.th, c.tw, CV_8UC(c.oc));
            render::areaReduce(src, out);
            EXPECT_EQ(differing(out, reference(src, c.tw, c.th, c.oc)), 0);
            // The brightest frame makes the largest sums of every path.
            const cv::Mat white(c.h, c.w, CV_8UC(c.cn), cv::Scalar::all(255));
            render::areaReduce(white, out);
            EXPECT_EQ(differing(out, cv::Mat(c.th, c.tw, CV_8UC(c.oc), cv::Scalar::all(255))), 0);
        }
    }
}

TEST(AreaReduce, SumsTooLargeForVectorLanesAndViews)
{
    // A grey frame into one pixel: a run of 5000 whole columns of sums up to
    // 255 * 3500 passes 32 bits, so the reduction takes 64-bit sums.
    cv::Mat src(3500, 5000, CV_8UC1, cv::Scalar(255));
    src(cv::Rect(0, 0, 2500, 3500)).setTo(254);
    cv::Mat one(1, 1, CV_8UC1);
    render::areaReduce(src, one);
    EXPECT_EQ(one.at<uint8_t>(0, 0), 255) << "254.5 rounds up";
    src.at<uint8_t>(0, 0) = 253;
    render::areaReduce(src, one);
    EXPECT_EQ(one.at<uint8_t>(0, 0), 254) << "just below 254.5";

    // One pixel of 5000 columns of sums of 255 * 3369: 4999 of them fit 32
    // bits, all 5000 do not. Grey and four channels.
    for (const int type : {CV_8UC1, CV_8UC4}) {
        SCOPED_TRACE(type == CV_8UC1 ? "grey" : "four channels");
        const cv::Mat white(3369, 5000, type, cv::Scalar::all(255));
        cv::Mat pixel(1, 1, type);
        render::areaReduce(white, pixel);
        EXPECT_EQ(pixel.at<uint8_t>(0, 0), 255);
        EXPECT_EQ(pixel.ptr<uint8_t>(0)[pixel.channels() - 1], 255);
    }

    // A view into a larger picture (rows further apart than their length)
    // reduces as the copied pixels do.
    const cv::Mat big = randomImage(900, 700, CV_8UC4, 5);
    const cv::Mat view = big(cv::Rect(13, 7, 611, 503));
    cv::Mat fromView(181, 249, CV_8UC3), fromCopy(181, 249, CV_8UC3);
    render::areaReduce(view, fromView);
    render::areaReduce(view.clone(), fromCopy);
    EXPECT_EQ(differing(fromView, fromCopy), 0);
    EXPECT_EQ(differing(fromView, reference(view, 249, 181, 3)), 0);
}

// Two reductions of one source in one read: the bytes of the two calls, for
// the thumbnail with the view (either one the coarser, either one first),
// two targets with the same rows, a grey source into 32-bit grey words, output rows that share their edge rows or
// not, more whole rows under an output row than a 16-bit sum holds, rows
// taken straight and from sums in one pass, on one worker and on all.
TEST(AreaReduce, BothTargetsInOnePassAsTwoCalls)
{
    struct Case {
        int w, h, cn;
        cv::Size first, second;
        int oc1, oc2, threads;  // threads 0: all
    };
    const Case cases[] = {
        {6248, 4176, 1, {249, 181}, {1628, 1024}, 3, 1, 0},
        {6248, 4176, 1, {1628, 1024}, {249, 181}, 1, 3, 0},
        {6248, 4176, 1, {249, 181}, {1628, 1024}, 3, 4, 0},
        {2001, 1333, 1, {1000, 1333}, {249, 181}, 4, 3, 1},
        {5, 3, 1, {3, 2}, {1, 1}, 4, 1, 0},
        {2001, 1333, 1, {249, 181}, {1999, 1331}, 3, 1, 0},
        {2001, 1333, 1, {249, 181}, {1000, 1333}, 3, 1, 1},
        {1501, 1003, 4, {249, 181}, {517, 333}, 3, 4, 0},
        {700, 950, 1, {233, 100}, {233, 95}, 1, 3, 0},
        {498, 362, 1, {249, 181}, {249, 181}, 3, 1, 0},
        {37, 2000, 3, {5, 3}, {30, 1999}, 3, 3, 0},
        {61, 1300, 1, {2, 1}, {1, 1}, 3, 1, 0},
        {5, 3, 1, {3, 2}, {1, 1}, 1, 1, 0},
        {1, 1, 1, {1, 1}, {1, 1}, 3, 1, 0},
    };
    for (Form form : {Form::Widest, Form::Avx2, Form::Plain}) {
        Loops loops(form);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << "x" << c.cn << " to " << c.first << "x" << c.oc1 << " and " << c.second
                         << "x" << c.oc2 << ", threads " << c.threads << kFormNames[int(form)]);
            cv::setNumThreads(c.threads > 0 ? c.threads : -1);
            const cv::Mat src = randomImage(c.w, c.h, CV_8UC(c.cn), unsigned(c.w * 7 + c.h));
            // A grey source into four channels: its grey means as 32-bit words.
            const auto reduced = [&src](cv::Size size, int oc) {
                const bool spread = src.channels() == 1 && oc == 4;
                cv::Mat out(size, CV_8UC(spread ? 1 : oc));
                render::areaReduce(src, out);
                if (!spread)
                    return out;
                cv::Mat words(size, CV_8UC4);
                live::toRgb32(out, words.data, words.step);
                return words;
            };
            const cv::Mat want1 = reduced(c.first, c.oc1), want2 = reduced(c.second, c.oc2);
            cv::Mat got1(c.first, CV_8UC(c.oc1), cv::Scalar::all(3)), got2(c.second, CV_8UC(c.oc2), cv::Scalar::all(3));
            render::areaReduceBoth(src, got1, got2);
            EXPECT_EQ(differing(got1, want1), 0);
            EXPECT_EQ(differing(got2, want2), 0);
        }
    }
    cv::setNumThreads(-1);

    // No source: both black, a 4-channel target as grey 0 in words.
    cv::Mat thumb(181, 249, CV_8UC3, cv::Scalar::all(9)), words(10, 20, CV_8UC4, cv::Scalar::all(9));
    render::areaReduceBoth(cv::Mat(), thumb, words);
    EXPECT_EQ(differing(thumb, cv::Mat(thumb.size(), CV_8UC3, cv::Scalar::all(0))), 0);
    EXPECT_EQ(differing(words, cv::Mat(words.size(), CV_8UC4, cv::Scalar(0, 0, 0, 255))), 0);

    // The single reduction spreads a grey into words alike.
    const cv::Mat grey = randomImage(2001, 1333, CV_8UC1, 5);
    for (const cv::Size size : {cv::Size(1000, 1333), cv::Size(249, 181)}) {
        cv::Mat means(size, CV_8UC1), want(size, CV_8UC4), got(size, CV_8UC4, cv::Scalar::all(3));
        render::areaReduce(grey, means);
        live::toRgb32(means, want.data, want.step);
        render::areaReduce(grey, got);
        EXPECT_EQ(differing(got, want), 0) << size;
    }
}

TEST(AreaReduce, RoundedDividerIsExact)
{
    const uint64_t big = uint64_t(1) << 53;
    const uint64_t divisors[] = {1, 2, 3, 7, 250, 26091648, 61170688, 4294967311ull, big - 1, big + 3};
    for (uint64_t d : divisors) {
        const area::RoundedDivider divide(d);
        std::vector<uint64_t> xs = {0,
                                    1,
                                    d / 2 - (d > 1),
                                    d / 2,
                                    d - 1,
                                    d,
                                    255 * d + d / 2,
                                    255 * d + d / 2 - 1,
                                    big - d,
                                    big - d / 2 - 1,
                                    big - d / 2,
                                    big,
                                    3 * big};
        for (uint64_t k : {1ull, 17ull, 255ull, 4096ull})
            for (int64_t e : {-1, 0, 1})
                xs.push_back(k * d + uint64_t(e));
        for (uint64_t x : xs) {
            if (x > UINT64_MAX - d)
                continue;
            EXPECT_EQ(divide(x), (x + d / 2) / d) << x << " / " << d;
        }
    }
}

// The vector loops' quotients where rounding turns: outputs of one whole
// column each (axis n to n: a column weighs n, the divisor is n * e), with
// column values c = k e - e / 2, which make a sum plus half exactly k times
// the divisor, and c - 1, just below it; small and large divisors (98, 206,
// 999998 and 2^31 - 18 among them: their rounded reciprocals are below the
// true ones, so k d times it comes out below k), up to column values at the
// largest the bounds' signed lanes take (2^31 - 1) and past them, where the
// bounds are not listed. Grey outputs from the bounds (eight), four at a
// time (four) and four-channel ones from the bounds.
TEST(AreaReduce, QuotientsWhereRoundingTurnsAsTheIntegerDivision)
{
    struct Layout {
        int cn, n;
    };
    const Layout layouts[] = {{1, 8}, {1, 4}, {4, 2}};
    struct Edge {
        uint64_t e, k;
    };
    const Edge edges[] = {{2, 200},
                          {98, 200},
                          {206, 1},
                          {999998, 3},
                          {(uint64_t(1) << 31) - 18, 1},
                          {uint64_t(1) << 31, 1},
                          {(uint64_t(1) << 32) - 2, 1},
                          {uint64_t(1) << 32, 1}};
    for (const Form form : {Form::Widest, Form::Avx2, Form::Plain}) {
        Loops loops(form);
        for (const Layout& l : layouts)
            for (const Edge& edge : edges) {
                SCOPED_TRACE(testing::Message() << l.cn << " channels, " << l.n << " outputs, e " << edge.e << ", k "
                                                << edge.k << kFormNames[int(form)]);
                const uint64_t hit = edge.k * edge.e - edge.e / 2;
                ASSERT_LE(hit, uint64_t(UINT32_MAX));
                const area::Axis ax = area::axis(l.n, l.n);
                const uint64_t d = uint64_t(l.n) * edge.e;
                std::vector<uint32_t> col(size_t(l.n * l.cn) + area::kColumnPadding, 0);
                for (int i = 0; i < l.n * l.cn; ++i)
                    col[size_t(i)] = uint32_t(hit - uint64_t(i % 2));
                const area::RowReducer reduce(ax, l.cn, l.cn, hit, d);
                std::vector<uint8_t> out(size_t(l.n * l.cn), 0xEE);
                reduce.fromColumns(col.data(), out.data());
                for (int i = 0; i < l.n * l.cn; ++i) {
                    const uint64_t s = uint64_t(l.n) * col[size_t(i)];
                    EXPECT_EQ(out[size_t(i)], uint8_t((s + d / 2) / d)) << i;
                }
                EXPECT_EQ(out[0], uint8_t(edge.k));
            }
    }
}

// One output row from column sums, where the sums fit the 32-bit lanes but
// the running sums' form does not take them (a divisor of 1: quotients past
// a byte, kept as their low bytes): each layout's vector loop against the
// plain one, for reductions and an enlargement.
TEST(AreaReduce, ColumnSumsInThirtyTwoBitLanesAsThePlainLoops)
{
    const int layouts[][2] = {{1, 1}, {1, 3}, {2, 2}, {3, 3}, {4, 3}, {4, 4}};
    const int sizes[][2] = {{1001, 249}, {97, 31}, {20, 50}};
    const uint64_t columnMax = 1000;
    for (const auto& l : layouts)
        for (const auto& n : sizes) {
            const int cn = l[0], dcn = l[1];
            const area::Axis ax = area::axis(n[0], n[1]);
            std::vector<uint32_t> col(size_t(n[0]) * size_t(cn) + area::kColumnPadding);
            for (size_t i = 0; i < col.size(); ++i)
                col[i] = uint32_t(i * 2654435761u >> 9) % uint32_t(columnMax + 1);
            const area::RoundedDivider one(1);
            std::vector<uint8_t> plain(size_t(n[1]) * size_t(dcn)), vector(plain.size());
            {
                Loops loops(false);
                area::reduceColumns(col.data(), ax, one, cn, dcn, columnMax, plain.data());
            }
            area::reduceColumns(col.data(), ax, one, cn, dcn, columnMax, vector.data());
            EXPECT_EQ(vector, plain) << cn << " to " << dcn << ", " << n[0] << " to " << n[1];
        }
}

// A grey row reduced from its column sums by a RowReducer, the vector loops
// against the plain ones, with sums near the largest each form takes: the
// grey outputs made eight a step (up to sums of 2^31 between two bounds)
// and past that the four at a time; output counts that leave tails after
// eight; quotients of 256, kept as their low byte.
TEST(AreaReduce, LargeGreySumsAsThePlainLoops)
{
    // Outputs in eights and with tails after them.
    const int sizes[][2] = {{1001, 249}, {6248, 1628}, {523, 67}, {1000, 248}};
    for (const auto& n : sizes) {
        const area::Axis ax = area::axis(n[0], n[1]);
        int columns = 0;
        for (size_t j = 0; j < ax.first.size(); ++j)
            columns = std::max(columns, ax.last[j] - ax.first[j] + 1);
        // Just within the eight-a-step form, and well past it (still within
        // the running sums' 2^32).
        for (const uint64_t columnMax :
             {uint64_t(INT32_MAX) / uint64_t(columns), uint64_t(UINT32_MAX) / uint64_t(columns)}) {
            // Near the largest sums, with quotients up to a byte; then the
            // largest, at a divisor that rounds them up to 256, whose low
            // byte (0) every form keeps.
            for (const bool brightest : {false, true}) {
                SCOPED_TRACE(testing::Message() << n[0] << " to " << n[1] << ", columns up to " << columnMax
                                                << (brightest ? ", all at the largest" : ""));
                std::vector<uint32_t> col(size_t(n[0]) + area::kColumnPadding, 0);
                for (size_t i = 0; i < size_t(n[0]); ++i)
                    col[i] = brightest ? uint32_t(columnMax)
                                       : uint32_t(columnMax - (i * 2654435761u >> 7) % (columnMax / 16 + 1));
                const uint64_t divisor =
                    brightest ? columnMax * uint64_t(n[0]) * 4 / 1023 : columnMax * uint64_t(n[0]) / 255 + 1;
                std::vector<uint8_t> plain(static_cast<size_t>(n[1])), vector(plain.size());
                {
                    Loops loops(false);
                    const area::RowReducer reducer(ax, 1, 1, columnMax, divisor);
                    reducer.fromColumns(col.data(), plain.data());
                }
                if (brightest) {
                    EXPECT_EQ(plain[0], 0) << "256 as its low byte";
                }
                for (Form form : {Form::Widest, Form::Avx2}) {
                    Loops loops(form);
                    const area::RowReducer reducer(ax, 1, 1, columnMax, divisor);
                    reducer.fromColumns(col.data(), vector.data());
                    EXPECT_EQ(vector, plain) << kFormNames[int(form)];
                }
            }
        }
    }
}

// The weighing of the column sums, vector loops against plain ones: with and
// without the 16-bit sums, none to two weighed rows, set and added to, row
// lengths around the vector widths, weights large enough to wrap 32 bits;
// nothing past the row is written.
TEST(AreaSums, WeighedSumsAsThePlainLoops)
{
    const size_t lengths[] = {0, 1, 7, 8, 15, 16, 17, 33, 1003};
    const uint32_t weightSets[][3] = {{3, 1, 2}, {1628, 977, 1}, {0x01000001u, 0xfffffff0u, 0x7fffffffu}};
    for (const size_t n : lengths)
        for (const auto& w : weightSets)
            for (const bool withAcc : {false, true})
                for (int count = 0; count <= 2; ++count)
                    for (const bool add : {false, true}) {
                        std::vector<uint16_t> acc(n + 16);
                        std::vector<uint8_t> r0(n + 16), r1(n + 16);
                        for (size_t i = 0; i < acc.size(); ++i) {
                            acc[i] = uint16_t(i * 2654435761u >> 7);
                            r0[i] = uint8_t(i * 40503u >> 3);
                            r1[i] = uint8_t(255 - i * 7);
                        }
                        const uint8_t* rows[2] = {r0.data(), r1.data()};
                        const uint32_t weights[2] = {w[1], w[2]};
                        std::vector<uint32_t> plain(n + 16), vector;
                        for (size_t i = 0; i < plain.size(); ++i)
                            plain[i] = uint32_t(i * 977u + 5);
                        vector = plain;
                        {
                            Loops loops(false);
                            area::weighSums32(plain.data(), withAcc ? acc.data() : nullptr, w[0], rows, weights, count,
                                              n, add);
                        }
                        area::weighSums32(vector.data(), withAcc ? acc.data() : nullptr, w[0], rows, weights, count, n,
                                          add);
                        EXPECT_EQ(vector, plain) << "n " << n << ", weights " << w[0] << ", acc " << withAcc
                                                 << ", count " << count << ", add " << add;
                        for (size_t i = n; i < n + 16; ++i)
                            ASSERT_EQ(vector[i], uint32_t(i * 977u + 5)) << "wrote past the row";
                    }
}
