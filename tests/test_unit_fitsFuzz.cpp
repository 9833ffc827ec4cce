// Broken FITS files fed to both readers: a seeded loop mutates files the
// writers produced (flipped bytes, cut files, header cards rewritten with
// hostile values, a lost END card) and checks that every read ends, either
// with a result or with a failure and a message, and that a failed read
// leaves the caller's buffer as it was. Buffers are sized exactly, so an
// address-sanitizer build catches any write past them.
//
// TARVO_FUZZ_ITERATIONS and TARVO_FUZZ_SEED change the run length and seed.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <random>
#include <vector>

#include "image/fitHeaderRows.h"
#include "image/fitsFile.h"
#include "app/ixState.h"

namespace {

// A file the writer produced, kept with the geometry it was written for. The reading loop sets the
// camera state and sizes its buffers from these numbers, so after a mutation the header in bytes
// may disagree with them.
struct Seed {
    QByteArray bytes;
    int width, height, bits, channels;
};

// A file that cannot be opened gives an empty array, just like a file with no bytes, so a caller
// cannot tell the two apart.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The loop writes the same path in each iteration, so the old content has to go first: a cut file
// would otherwise keep the tail of a longer one before it. A short write counts as a failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A format whose write fails is left out of the list instead of stopping here; the caller's count
// of five seeds turns that into a test failure.
std::vector<Seed> makeSeeds(const QString& dir)
{
    std::vector<Seed> seeds;
    FitHeaderRows rows = FitHeaderRows::defaults();
    rows.setValue("OBJECT", "M42");
    rows.setValue("EXPTIME", "2.5");
    // Both depths in mono and in three channels. The first four hold 91 to 270 data bytes and fit
    // in one 2880-byte FITS block; 64 x 48 at 16 bits is 6144 bytes and spans three.
    const struct {
        int w, h, bits, ch;
    } formats[] = {{13, 7, 8, 1}, {13, 7, 16, 1}, {9, 5, 8, 3}, {9, 5, 16, 3}, {64, 48, 16, 1}};
    int n = 0;
    for (const auto& f : formats) {
        // The first factor is size_t, so the product is formed in that type, and the division by 8
        // comes last: 9 x 5 x 3 x 16 / 8 = 270 bytes.
        std::vector<uint8_t> data(size_t(f.w) * f.h * f.ch * f.bits / 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 37 + 11);
        const QString path = dir + QString("/seed%1.fit").arg(n++);
        const FitsWriteResult r = FITwrite_Live(rows, path, f.w, f.h, f.bits, f.ch, data.data());
        if (r.ok)
            seeds.push_back({readAll(path), f.w, f.h, f.bits, f.ch});
    }
    return seeds;
}

// Card offsets of the first header (80-byte cards up to END or 36 blocks).
std::vector<int> headerCards(const QByteArray& b)
{
    std::vector<int> cards;
    // Only whole cards are listed, so 80 bytes from any offset stay inside the array. Once END is
    // lost the walk runs on into the pixel data, and the limit of 36 blocks stops it after 1296
    // cards.
    for (int at = 0; at + 80 <= b.size() && at < 2880 * 36; at += 80) {
        // The offset is stored before the END test, so the END card itself is in the list; the
        // mutation that removes it relies on that.
        cards.push_back(at);
        if (b.mid(at, 8) == "END     ")
            break;
    }
    return cards;
}

// Applies one to three rounds to a copy, so the seed stays intact for later iterations. A round
// works on what the previous one left, which may be an empty array or a header without END. Every
// random draw comes from rng, so the same generator state gives the same file again in the same
// build.
QByteArray mutate(const Seed& seed, std::mt19937& rng)
{
    QByteArray b = seed.bytes;
    // Gives 0 to n - 1. For n = 0 the upper bound is held at 0, because the distribution needs a
    // range that is not reversed; the result is then still 0, so code that indexes with it has to
    // rule out an empty container first.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, std::max(0, n - 1))(rng)); };
    // Small counts, depths, wrong types and range limits. 4294967296 is 2^32 and turns into 0 if a
    // reader cuts it to 32 bits; 4294967309 turns into 13, the width of two seeds, so a careless
    // conversion would look like a match.
    static const char* const values[] = {"0",
                                         "-1",
                                         "1",
                                         "2",
                                         "3",
                                         "4",
                                         "7",
                                         "-32",
                                         "-64",
                                         "32",
                                         "64",
                                         "2147483647",
                                         "-2147483648",
                                         "4294967296",
                                         "4294967309",
                                         "9223372036854775807",
                                         "99999999999999999999",
                                         "1E300",
                                         "T",
                                         "'text'",
                                         ""};
    // Padded to the full eight characters because the whole name field is compared: "NAXIS   "
    // must not match a NAXIS1 card.
    static const char* const keys[] = {"BITPIX  ", "NAXIS   ", "NAXIS1  ", "NAXIS2  ", "NAXIS3  ",
                                       "BZERO   ", "BSCALE  ", "SIMPLE  ", "EXTEND  "};
    const int rounds = 1 + pick(3);
    for (int r = 0; r < rounds; ++r) {
        switch (pick(6)) {
        case 0:  // flip bytes anywhere
            // An earlier round may have cut the file to nothing, and pick(0) would still answer 0,
            // so the loop has to test for an empty array before it indexes.
            for (int i = 0, n = 1 + pick(8); i < n && !b.isEmpty(); ++i)
                b[pick(b.size())] = char(rng());
            break;
        case 1: {  // flip bytes inside the header
            const std::vector<int> cards = headerCards(b);
            // 32 + pick(95) gives 32 to 126, the printable ASCII range, so the header remains text
            // and the damage lies in names and values. The offset plus at most 79 stays within a
            // complete card.
            for (int i = 0, n = 1 + pick(4); i < n && !cards.empty(); ++i)
                b[cards[size_t(pick(int(cards.size())))] + pick(80)] = char(32 + pick(95));
            break;
        }
        case 2:  // cut the file
            // The + 1 makes both ends possible: length 0, an empty file, and the full length,
            // which changes nothing.
            b.truncate(pick(b.size() + 1));
            break;
        case 3: {  // rewrite a structural card's value
            const QByteArray key = keys[pick(int(sizeof keys / sizeof *keys))];
            // Only the first card with this name is rewritten, and if the header has none the
            // round changes nothing.
            for (int at : headerCards(b)) {
                if (b.mid(at, 8) == key) {
                    // Name (8), "= " (2) and the right-aligned value (20) end in column 30, the
                    // fixed format for numbers. Padding or cutting to exactly 80 keeps all later
                    // cards on their 80-byte grid.
                    const QByteArray card =
                        (key + "= " + QByteArray(values[pick(int(sizeof values / sizeof *values))]).rightJustified(20))
                            .leftJustified(80, ' ', true);
                    b.replace(at, 80, card);
                    break;
                }
            }
            break;
        }
        case 4:  // lose the END card
            // Eight bytes replace eight, so no offset moves. The header then has no end mark, and
            // a reader runs on into the padding and pixel data.
            for (int at : headerCards(b)) {
                if (b.mid(at, 8) == "END     ")
                    b.replace(at, 8, "COMMENT ");
            }
            break;
        case 5:  // junk after the data, or an extension header that goes nowhere
            // Either up to 3999 copies of one random byte, or four extension cards with no END
            // that announce rows of 2000000000 pixels with no data behind them.
            if (pick(2))
                b.append(QByteArray(pick(4000), char(rng())));
            else
                b.append(QByteArray("XTENSION= 'IMAGE   '").leftJustified(80) +
                         QByteArray("BITPIX  =                   16").leftJustified(80) +
                         QByteArray("NAXIS   =                    2").leftJustified(80) +
                         QByteArray("NAXIS1  =           2000000000").leftJustified(80));
            break;
        }
    }
    return b;
}

// A variable that is unset or is not a number leaves ok false and gives the fallback.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

TEST(FitsFuzz, BrokenFilesEndInAResultOrAReportedFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Seed> seeds = makeSeeds(dir.path());
    ASSERT_EQ(seeds.size(), 5u);
    // The loop overwrites this global record with each seed's format, so it is put back afterwards
    // for tests that run later in the same process.
    const IxState saved = ix;
    const int iterations = envInt("TARVO_FUZZ_ITERATIONS", 3000);
    // The default seed is fixed, so the iteration number in a failure message is enough to reach
    // the same file again with the same settings.
    std::mt19937 rng(uint32_t(envInt("TARVO_FUZZ_SEED", 20240301)));
    const QString path = dir.path() + "/fuzz.fit";
    int readsOk = 0, readsFailed = 0;
    double slowest = 0;

    for (int it = 0; it < iterations; ++it) {
        const Seed& seed = seeds[size_t(rng() % seeds.size())];
        const QByteArray bytes = mutate(seed, rng);
        ASSERT_TRUE(writeAll(path, bytes));

        // The camera's format: usually the seed's, so reads get past the format check.
        ix.imageX = uint32_t(seed.width);
        ix.imageY = uint32_t(seed.height);
        ix.imageBpp = uint32_t(seed.bits);
        ix.imageChannels = uint32_t(seed.channels);
        const size_t bytesWanted = size_t(seed.width) * seed.height * seed.channels * seed.bits / 8;
        // Every byte starts as 0xC3, the mark by which a failed read is later shown to have left
        // the buffer alone.
        std::vector<uint8_t> dst(bytesWanted, 0xC3);
        uint32_t w = 0, h = 0, bpp = 0, ch = 0;
        QString why;
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = FITRead_Common(nullptr, path, w, h, bpp, ch, dst.data(), &why);
        // Most reads ask for one plane. About one in four asks for one plane more than the seed
        // holds: 182 samples instead of 91 for a 13 x 7 mono file, which an intact file cannot
        // supply.
        const int pixels = seed.width * seed.height * (rng() % 4 == 0 ? seed.channels + 1 : 1);
        std::vector<uint16_t> dst16(size_t(pixels), 0xC3C3);
        QString why16;
        const bool ok16 = FITRead_Ushort(nullptr, path, pixels, dst16.data(), &why16);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        slowest = std::max(slowest, seconds);

        ASSERT_TRUE(rc == 0 || rc == 1) << "iteration " << it;
        if (rc == 1) {
            ++readsFailed;
            ASSERT_FALSE(why.isEmpty()) << "iteration " << it;
            ASSERT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t v) { return v == 0xC3; }))
                << "iteration " << it << ": a failed read wrote the buffer: " << qPrintable(why);
        } else {
            ++readsOk;
            // dst was sized from the seed, so a successful read may only report that same size.
            ASSERT_EQ(w, ix.imageX);
            ASSERT_EQ(h, ix.imageY);
        }
        if (!ok16) {
            ASSERT_FALSE(why16.isEmpty()) << "iteration " << it;
        }
        // The limit covers both reads together and catches a reader that works through the
        // billions of pixels a rewritten header announces.
        ASSERT_LT(seconds, 5.0) << "iteration " << it << " took " << seconds << " s";
    }
    ix = saved;
    std::printf("%d broken files: %d read, %d refused; slowest pair of reads %.3f s\n", iterations, readsOk,
                readsFailed, slowest);
    // If no file was refused, the mutations did not reach anything the reader tests, and the
    // checks on failed reads never ran.
    EXPECT_GT(readsFailed, 0);
}

}  // namespace

namespace {

// Keywords of the FITS standard's reserved list, and a few of our own rows.
const char* const kReservedKeywords[] = {
    "SIMPLE",   "BITPIX",   "NAXIS",   "NAXIS1",  "NAXIS2",   "NAXIS3",   "EXTEND",   "END",      "BZERO",
    "BSCALE",   "BLANK",    "BUNIT",   "DATAMIN", "DATAMAX",  "XTENSION", "PCOUNT",   "GCOUNT",   "TFIELDS",
    "THEAP",    "TFORM1",   "TTYPE2",  "TUNIT3",  "TSCAL1",   "TZERO1",   "TNULL1",   "TDISP1",   "TDIM1",
    "TBCOL1",   "GROUPS",   "PTYPE1",  "PSCAL1",  "PZERO1",   "EXTNAME",  "EXTVER",   "EXTLEVEL", "DATE",
    "DATE-OBS", "DATE-END", "DATEREF", "ORIGIN",  "TELESCOP", "INSTRUME", "OBSERVER", "OBJECT",   "AUTHOR",
    "REFERENC", "EQUINOX",  "EPOCH",   "BLOCKED", "COMMENT",  "HISTORY",  "CONTINUE", "EXPTIME",  "GAIN",
    "CCD-TEMP", "XBINNING", "FILTER",  "CTYPE1",  "CRPIX1",   "CRVAL1",   "CDELT1",   "CROTA2",   "RADESYS",
};
// Drawn independently of the value, so text such as "last night" can be declared TINT. The empty
// string and TCOMPLEX join the usual types.
const char* const kTypes[] = {"TSTRING", "TINT", "TDOUBLE", "TLOGICAL", "", "TCOMPLEX"};

// Remainders 3 and 4 both reach the default, so about two values in five come from the fixed list;
// each other kind gets about one in five.
QString randomValue(std::mt19937& rng)
{
    static const char* const fixed[] = {"",
                                        "T",
                                        "F",
                                        "0",
                                        "-1",
                                        "42",
                                        "2.5",
                                        "1e300",
                                        "nan",
                                        "inf",
                                        "abc",
                                        "2026-12-16",
                                        "2026-12-16T13:27:05",
                                        "2026-13-45T99:99:99",
                                        "16/12/26",
                                        "last night",
                                        "O'Brien",
                                        "a''b",
                                        "IMAGE",
                                        "BINTABLE",
                                        "1J"};
    switch (rng() % 5) {
    case 0: return QString::number(int32_t(rng()));
    case 1: return QString(int(rng() % 200), QChar('a' + int(rng() % 26)));  // past one card and beyond
    // Letters outside ASCII, which FITS header text may not contain, so the writer has to deal
    // with them for the file to verify.
    case 2: return QString::fromUtf8("M\u00fcller \u6771");
    default: return QString::fromLatin1(fixed[rng() % (sizeof fixed / sizeof *fixed)]);
    }
}

}  // namespace

// Random header tables written by the writers: whatever the table holds, the
// file passes fitsverify.
TEST(FitsFuzz, EveryHeaderTableGivesAFileThatVerifies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint32_t seed = qEnvironmentVariableIsSet("TARVO_FUZZ_SEED")
                              ? uint32_t(qEnvironmentVariableIntValue("TARVO_FUZZ_SEED"))
                              : 20261216u;
    // Far fewer rounds than in the test above, since each one starts an outside program. A
    // variable that is set but is not a number reads as 0 here, while envInt would fall back.
    const int iterations =
        qEnvironmentVariableIsSet("TARVO_FUZZ_ITERATIONS") ? qEnvironmentVariableIntValue("TARVO_FUZZ_ITERATIONS") : 60;
    std::mt19937 rng(seed);
    // 128 samples, 256 bytes: a 16-bit frame of 16 x 8 uses them all and an 8-bit frame the first
    // 128 bytes, so one buffer serves both depths.
    const std::vector<uint16_t> pixels(size_t(16) * 8, 1000);
    for (int i = 0; i < iterations; ++i) {
        FitHeaderRows rows;
        const int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; ++k) {
            // Names are drawn with repetition, so a table can hold duplicates, and structural
            // names such as NAXIS or END can collide with the cards the file itself needs.
            const QString key =
                QString::fromLatin1(kReservedKeywords[rng() % (sizeof kReservedKeywords / sizeof *kReservedKeywords)]);
            // A braced list is evaluated from left to right, so the draws keep their order and a
            // seed gives the same table again.
            rows.append({key, randomValue(rng), QString::fromLatin1(kTypes[rng() % (sizeof kTypes / sizeof *kTypes)]),
                         rng() % 4 == 0 ? randomValue(rng) : QString()});
        }
        const QString file = dir.filePath(QString("fuzz%1.fit").arg(i));
        const bool eight = rng() % 2;
        const FitsWriteResult r = FITwrite_Live(rows, file, 16, 8, eight ? 8 : 16, 1, pixels.data());
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        QProcess p;
        p.start(QStringLiteral("fitsverify"), {QStringLiteral("-q"), r.path});
        // This is also false when the program cannot be started, so the test needs fitsverify on
        // the search path.
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString verdict = QString::fromLocal8Bit(p.readAll()).trimmed();
        // Either form of the verdict passes. The space before the 0 matters: without it "10
        // errors" would match as well.
        if (!verdict.startsWith(QLatin1String("verification OK")) && !verdict.contains(QLatin1String(" 0 errors"))) {
            QString table;
            for (const FitHeaderRow& row : rows.rows())
                table += row.keyword + " = [" + row.value + "] " + row.type + "\n";
            // The quiet run gives only a verdict, so the file is verified again with full output
            // for the message. The failure is not fatal, and the remaining tables are still tried.
            QProcess full;
            full.setProcessChannelMode(QProcess::MergedChannels);
            full.start(QStringLiteral("fitsverify"), {r.path});
            full.waitForFinished(20000);
            ADD_FAILURE() << "seed " << seed << " iteration " << i << ": " << qPrintable(verdict) << "\n"
                          << qPrintable(table) << qPrintable(QString::fromLocal8Bit(full.readAll()));
        }
    }
}
