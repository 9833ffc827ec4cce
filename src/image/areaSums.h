#pragma once
// The pieces of the exact area reduction (the thumbnail, and the view fit to
// the window): which source items each output item covers and with what
// integer weights, the column sums of the source rows under an output row,
// the reduction of those sums into the output row, and an exact division by
// the area. Plain functions on buffers; they run vector loops where the CPU
// has them (AVX-512BW or AVX2; RowReducer's edge form AVX-512 F, BW, VL and
// DQ, and without it, on AVX2, the row's running sums), plain loops
// otherwise, with the same sums.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace area {

// How n source items reduce (or enlarge) to m output items, measured in units
// of 1 / (n * m): source item i spans [i*m, (i+1)*m), output item j spans
// [j*n, (j+1)*n), and a weight is the length of their overlap, so each output
// item's weights add up to n. Output j covers source items first[j] ..
// last[j]; only those two can be partly covered (weights firstWeight[j] and
// lastWeight[j]), every item between them is wholly covered and weighs `full`
// (= m). When first == last, firstWeight is the only weight.
struct Axis {
    uint32_t full = 0;
    std::vector<int> first, last;
    std::vector<uint32_t> firstWeight, lastWeight;
};
Axis axis(int n, int m);
// The first output item of the axis that starts at source item s or after it
// (first.size() when none does).
size_t firstOutputFrom(const Axis& axis, int s);

// acc[i] (= when !add, += when add) rows[0][i] + ... + rows[count-1][i] for
// i < n, count 1..4. 16-bit sums: the caller keeps at most 257 rows in them.
void sumRows16(uint16_t* acc, const uint8_t* const* rows, int count, size_t n, bool add);

// col[i] (= when !add, += when add) accWeight * acc[i] (when acc is given) +
// weights[0] * rows[0][i] + ... for count (0..2) rows, i < n.
void weighSums32(uint32_t* col, const uint16_t* acc, uint32_t accWeight, const uint8_t* const* rows,
                 const uint32_t* weights, int count, size_t n, bool add);

// Rounded quotient (x + d / 2) / d, exact, by a multiply by the reciprocal
// and a correction (one step for quotients of a few thousand) instead of a
// division per sample; it divides where x + d / 2 reaches 2^53.
struct RoundedDivider {
    explicit RoundedDivider(uint64_t d);
    uint64_t operator()(uint64_t x) const
    {
        const uint64_t n = x + half;
        if (n >= (uint64_t(1) << 53))
            return n / d;
        // Signed conversions: one instruction each way, and n fits.
        uint64_t q = uint64_t(int64_t(double(int64_t(n)) * inverse));
        while (q * d > n)
            --q;
        while (n - q * d >= d)
            ++q;
        return q;
    }
    uint64_t d, half;
    double inverse;
};

// Values of column sums the reduction may read past the last source column
// (whole vectors of a pixel): the caller's buffer holds that many more.
constexpr size_t kColumnPadding = 8;

// Whether reduceColumns takes cn source channels into dcn output channels:
// the same count, grey into three (repeated) or four into three (the fourth
// dropped).
bool canReduce(int cn, int dcn);

// One output row from the column sums of its source rows (col: ax.first.size()
// outputs' worth of source columns, cn values each): output pixel j is the sum
// over its source columns of their weights on ax times the column sum, divided
// by divide. columnMax bounds a column sum (it decides whether the sums fit
// 32-bit lanes).
void reduceColumns(const uint32_t* col, const Axis& ax, const RoundedDivider& divide, int cn, int dcn,
                   uint64_t columnMax, uint8_t* out);

// Rows an output row may cover for RowReducer::fromRows.
constexpr int kRunningRows = 10;

// One output row as reduceColumns makes it, with what the vector loops need
// of the geometry worked out once. Where the wide CPU has the instructions,
// the source is reduced (not enlarged) and the sums allow, the edge form
// runs: a pass over the column sums keeps their running sums (modulo 2^32)
// in registers and lists them, with the column sums, at the column of every
// output's first edge; an output's sum is then m times the difference of
// the running sums at its two edges plus and minus the parts of the edge
// columns, sixteen outputs a step, whatever the factor. ax must outlive the
// reducer.
class RowReducer {
public:
    RowReducer(const Axis& ax, int cn, int dcn, uint64_t columnMax, uint64_t area);
    // col: the column sums of the source rows under the output row, with
    // kColumnPadding values after them.
    void fromColumns(const uint32_t* col, uint8_t* out) const;
    // From count (1 .. kRunningRows) source rows straight, without column
    // sums in memory: the first weighs firstWeight, the last (when count >
    // 1) lastWeight, those between full.
    void fromRows(const uint8_t* const* rows, int count, uint32_t firstWeight, uint32_t full, uint32_t lastWeight,
                  uint8_t* out) const;
    // Whether an output row over count source rows is best made by fromRows
    // rather than from column sums: the edge form runs, or a grey or
    // four-channel row's running sums on AVX2 (fromRows then saves a pass),
    // and count is at most kRunningRows.
    bool takesRows(int count) const { return (edges_ || runningRows_) && count <= kRunningRows; }

private:
    const Axis& ax_;
    RoundedDivider divide_;
    int cn_, dcn_, tw_;
    size_t rowLen_;
    bool edges_ = false;
    // Without the edge form: the sums fit the 32-bit lanes, the running
    // sums' form takes the row, and takes it straight from a grey or
    // four-channel row's rows.
    bool lanes32_ = false, running_ = false, runningRows_ = false;
    // Per 16 values of a row of column sums: those of the columns with an
    // output's first edge.
    std::vector<uint16_t> marks_;
    // Per value of the lists: the part of its column left of its edge.
    std::vector<uint32_t> partLanes_;
    size_t listLength_ = 0;
    // Lists the edge form's marks and parts where the form runs for this
    // reduction; false where it does not.
    bool listEdges(uint64_t columnMax, uint64_t area);
    // A grey row reduced on AVX2, eight outputs a step, or four channels
    // into four, a pixel a step: per output, the column of its right bound
    // and the part of that column left of it (in units of 1 / m); empty where
    // that form does not run.
    void listBounds(uint64_t columnMax);
    std::vector<int32_t> boundAt_;
    std::vector<double> boundPart_;
};

// One output row's column sums, gathered from the source rows under it as
// they come, in order: wholly covered rows add up in 16 bits four at a time
// (a new 16-bit sum every kRowsPer16BitSum rows) and are weighed once with
// the partly covered rows at the ends. Its buffers are the calling thread's
// own, one set per slot: sums alive at once on a thread take different
// slots (the area reduction, its second target when it makes two, and the
// colour pass, which may call it from inside a band, have one each).
class RowSums {
public:
    // Rows a 16-bit sum holds: 257 * 255 = 65535.
    static constexpr int kRowsPer16BitSum = 257;
    enum class Slot { Reduction, SecondReduction, CapturePass, SecondCapturePass, Count };

    // rowsStay: every row added stays as it is until finish(); otherwise a
    // row must stay until the next three wholly covered rows are added (or
    // finish() when it is the last), and the partly covered first row is
    // copied aside.
    RowSums(Slot slot, size_t rowLen, uint32_t full, bool rowsStay);
    // Copies would share the thread's buffers.
    RowSums(const RowSums&) = delete;
    RowSums& operator=(const RowSums&) = delete;
    void start()
    {
        edges_ = batched_ = inAcc_ = 0;
        colSet_ = false;
    }
    void add(const uint8_t* row, uint32_t weight, bool last);
    // The column sums (rowLen values, kColumnPadding more after them).
    const uint32_t* finish();

private:
    size_t rowLen_;
    uint32_t full_;
    bool rowsStay_;
    uint16_t* acc_;
    uint32_t* col_;
    uint8_t* firstEdge_;
    const uint8_t* edge_[2] = {};
    uint32_t edgeWeight_[2] = {};
    const uint8_t* batch_[4] = {};
    int edges_ = 0, batched_ = 0, inAcc_ = 0;
    bool colSet_ = false;
};

// False runs the plain loops whatever the CPU has (tests compare the two).
void useVectorLoops(bool on);
// False leaves out the AVX-512 forms, so that a CPU with them runs the AVX2
// ones (tests compare each form with the plain loops). A RowReducer takes
// its form when it is made.
void useWideVectorLoops(bool on);

}  // namespace area
