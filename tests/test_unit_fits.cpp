// FITS writers and readers: pixels and header rows written then read back,
// the automatic rename, rows cfitsio refuses, the overscan cut and every way a
// read can fail; and the header list file's text format.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fitsio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <vector>

#include "image/fitHeaderRows.h"
#include "image/fitsFile.h"
#include "app/ixState.h"

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Google Test finds PrintTo by argument-dependent lookup, so it has to be declared in the
// namespace of QString. The Qt macros open and close that namespace, and are empty when Qt is
// built without one.
QT_END_NAMESPACE

namespace {

struct Card {
    QString value;  // as cfitsio reads it: strings without quotes
    QString comment;
};

// Every card of the primary header, by keyword.
std::map<QString, Card> readCards(const QString& path)
{
    // A file that cannot be opened gives an empty map, so a later at() throws instead of passing
    // quietly. A keyword that occurs twice keeps its last card.
    std::map<QString, Card> out;
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_open_diskfile(&f, QFile::encodeName(path).constData(), READONLY, &status))
        return out;
    int n = 0;
    fits_get_hdrspace(f, &n, nullptr, &status);
    for (int i = 1; i <= n && !status; ++i) {
        char key[FLEN_KEYWORD] = {}, value[FLEN_VALUE] = {}, comment[FLEN_COMMENT] = {};
        fits_read_keyn(f, i, key, value, comment, &status);
        QString v = QString::fromLatin1(value).trimmed();
        // fits_read_keyn returns a string value with its quotes, so the value is read again by
        // name to get the bare text. That call has its own status, so a failure there does not end
        // the loop.
        if (v.startsWith('\'')) {
            char text[FLEN_VALUE] = {};
            int s2 = 0;
            fits_read_key_str(f, key, text, nullptr, &s2);
            v = QString::fromLatin1(text);
        }
        out[QString::fromLatin1(key)] = {v, QString::fromLatin1(comment)};
    }
    fits_close_file(f, &status);
    return out;
}

// Pseudo-random samples from a linear congruential generator that wraps modulo 2^32. The same seed
// gives the same data on each run, and the upper 16 bits are taken because the low bits of such a
// generator repeat after short periods.
std::vector<uint16_t> ramp16(size_t n, uint32_t seed = 7)
{
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = uint16_t(seed >> 16);
    }
    if (n > 1) {
        // Both ends of the range are forced in, since 0 and 65535 are stored as -32768 and 32767
        // once BZERO is taken off, where a wrong sign or offset shows first.
        v[0] = 0;
        v[1] = 65535;
    }
    return v;
}

// Sets the frame description in the global state. FITWrite takes its size from there, and
// FITRead_Common is expected to refuse a file that differs from it, so tests call this before
// either one.
void setFrame(uint32_t w, uint32_t h, uint32_t bpp, uint32_t channels)
{
    ix.imageX = w;
    ix.imageY = h;
    ix.imageBpp = bpp;
    ix.imageChannels = channels;
}

// An unreadable file gives the same empty array as an empty file; tests that care about the
// difference check that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. The ASSERT needs a function returning void, and on failure it leaves
// this helper but not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Replaces the value of one header card in the file's text, keeping it 80 wide.
void patchCard(const QString& path, const char* key, const QByteArray& value)
{
    QByteArray bytes = fileBytes(path);
    // The keyword padded to eight columns plus "=" makes the nine bytes compared, so NAXIS does
    // not match NAXIS1.
    QByteArray name = QByteArray(key).leftJustified(8, ' ') + "=";
    // Header cards are 80 bytes each and start at multiples of 80. The search covers four blocks
    // of 2880 bytes, which is 144 cards.
    for (int at = 0; at + 80 <= bytes.size() && at < 2880 * 4; at += 80) {
        if (bytes.mid(at, 9) == name) {
            // The number ends in column 30, as the fixed card format wants. The card keeps its 80
            // bytes, so the pixel data behind the header does not move.
            bytes.replace(at, 80, (name + " " + value.rightJustified(20, ' ')).leftJustified(80, ' '));
            writeBytes(path, bytes);
            return;
        }
    }
    FAIL() << "no card " << key;
}

// Gives each test its own folder and a copy of the global state to put back afterwards, and
// collects the messages meant for the user in notices. Tests may therefore change ix freely and
// count the notices of their own writes.
class FitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = ix;
        notices.clear();
        // The lambda holds this fixture's address, so TearDown has to unset it before the fixture
        // is destroyed.
        setFitsUserNotifier([this](const QString& t) { notices << t; });
    }
    void TearDown() override
    {
        setFitsUserNotifier(nullptr);
        ix = saved;
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    IxState saved;
    QStringList notices;
};

// --- pixels -----------------------------------------------------------------

struct Format {
    int bits;
    int channels;
    // The default 41 x 17 is odd both ways, so a mix-up of width and height or a rounded row
    // length changes the samples read back.
    int width = 41;
    int height = 17;
};

// FitsTest already derives from testing::Test, so the parameter is mixed in with
// WithParamInterface; TestWithParam would bring in a second Test base.
class FitsRoundTrip : public FitsTest, public ::testing::WithParamInterface<Format> { };

// Writes a frame, reads it back into a marked buffer and compares the memory, so the interleaved
// sample order must survive the trip through the file's separate planes.
TEST_P(FitsRoundTrip, LiveWriteReadsBackSampleForSample)
{
    const Format fmt = GetParam();
    const int w = fmt.width, h = fmt.height;
    const size_t samples = size_t(w) * h * size_t(fmt.channels);
    const auto wide = ramp16(samples);
    std::vector<uint8_t> narrow(samples);
    for (size_t i = 0; i < samples; ++i)
        narrow[i] = uint8_t(wide[i] >> 3);
    const void* data = fmt.bits == 16 ? static_cast<const void*>(wide.data()) : narrow.data();
    const size_t bytes = samples * size_t(fmt.bits / 8);

    const QString file = path("frame.fit");
    const FitsWriteResult r = FITwrite_Live(FitHeaderRows::defaults(), file, w, h, fmt.bits, fmt.channels, data);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.rowsRejected, 0);

    // FITwrite_Live got its format as arguments, but the reader compares the file with ix, so the
    // state must be set before the read.
    setFrame(w, h, uint32_t(fmt.bits), uint32_t(fmt.channels));
    // Filled with 0xAB so that bytes the reader leaves untouched differ from most of the data
    // instead of passing as zeros.
    std::vector<uint8_t> back(bytes, 0xAB);
    uint32_t rw = 0, rh = 0, rbpp = 0, rch = 0;
    QString why;
    ASSERT_EQ(FITRead_Common(nullptr, file, rw, rh, rbpp, rch, back.data(), &why), 0) << qPrintable(why);
    EXPECT_EQ(rw, uint32_t(w));
    EXPECT_EQ(rh, uint32_t(h));
    EXPECT_EQ(rbpp, uint32_t(fmt.bits));
    EXPECT_EQ(rch, uint32_t(fmt.channels));
    EXPECT_EQ(std::memcmp(back.data(), data, bytes), 0);

    // The file's planes are R, G, B: the third sample of the first pixel leads.
    if (fmt.channels == 3) {
        std::vector<uint16_t> plane(size_t(w) * h * 3);
        fitsfile* f = nullptr;
        int status = 0;
        fits_open_diskfile(&f, QFile::encodeName(file).constData(), READONLY, &status);
        // Elements are counted from 1, and TUSHORT makes cfitsio add BZERO and widen 8-bit
        // samples, so one buffer type serves both depths.
        fits_read_img(f, TUSHORT, 1, LONGLONG(plane.size()), nullptr, plane.data(), nullptr, &status);
        fits_close_file(f, &status);
        // cfitsio calls do nothing while status holds an error, so one check after the last call
        // covers the open and the read as well.
        ASSERT_EQ(status, 0);
        const size_t px = size_t(w) * h;
        const auto sample = [&](size_t i) { return fmt.bits == 16 ? wide[i] : uint16_t(narrow[i]); };
        // For 41 x 17 a plane is 697 samples long: element 0 holds sample 2 of the first pixel,
        // element 697 its sample 1 and element 1394 its sample 0.
        EXPECT_EQ(plane[0], sample(2));
        EXPECT_EQ(plane[px], sample(1));
        EXPECT_EQ(plane[2 * px], sample(0));
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FitsRoundTrip,
                         ::testing::Values(Format {8, 1}, Format {16, 1}, Format {8, 3}, Format {16, 3}),
                         [](const auto& info) {
                             // Names such as 8bit1ch keep to letters and digits, which Google Test
                             // requires, and must differ within one suite.
                             return std::to_string(info.param.bits) + "bit" + std::to_string(info.param.channels) +
                                    "ch";
                         });
// Frames larger than the writer's 4 MB staging blocks, with sizes that divide neither them nor
// cfitsio's 28800-byte slices.
INSTANTIATE_TEST_SUITE_P(LargeFrames, FitsRoundTrip,
                         ::testing::Values(Format {8, 1, 2503, 1001}, Format {16, 1, 2503, 1001},
                                           Format {8, 3, 2503, 1001}, Format {16, 3, 1301, 907}),
                         [](const auto& info) {
                             // These names may repeat those of AllFormats because the suite prefix
                             // tells them apart, but two sizes of the same depth and channel count
                             // in this list would clash.
                             return std::to_string(info.param.bits) + "bit" + std::to_string(info.param.channels) +
                                    "ch";
                         });

// cfitsio writes every byte of our files: each must equal, byte for byte, the
// file cfitsio's own disk driver makes of the same image (planes R, G, B,
// unsigned 16-bit samples through its BZERO 32768). Sizes cross the writer's
// staging blocks and cfitsio's 28800-byte slices without dividing them.
TEST_F(FitsTest, FilesAreByteForByteWhatCfitsioWritesItself)
{
    struct Case {
        int bits, channels, width, height;
    };
    // At 2503 x 1001 a 16-bit frame has 5011006 bytes, more than one 4 MB block. The 1 x 1 frame
    // has two bytes of data, so nearly the whole last block is padding, which is compared too.
    const Case cases[] = {{8, 1, 41, 17},      {16, 1, 41, 17},    {8, 3, 41, 17},     {16, 3, 41, 17},
                          {16, 1, 2503, 1001}, {8, 3, 2503, 1001}, {16, 3, 1301, 907}, {16, 1, 1, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, " << c.width << " x "
                                        << c.height);
        const size_t pixels = size_t(c.width) * size_t(c.height), samples = pixels * size_t(c.channels);
        const auto wide = ramp16(samples, uint32_t(31 + n));
        std::vector<uint8_t> narrow(samples);
        for (size_t i = 0; i < samples; ++i)
            narrow[i] = uint8_t(wide[i] * 7);
        const void* data = c.bits == 16 ? static_cast<const void*>(wide.data()) : narrow.data();
        const QString ours = path(QString("ours%1.fit").arg(n)), theirs = path(QString("theirs%1.fit").arg(n));
        ++n;
        // An empty row list, because the reference file gets no extra cards and the headers have
        // to match as well.
        const FitsWriteResult r = FITwrite_Live(FitHeaderRows(), ours, c.width, c.height, c.bits, c.channels, data);
        ASSERT_TRUE(r.ok) << qPrintable(r.error);

        // The reference: planes in file order, handed to cfitsio in one call.
        std::vector<uint16_t> planes16(samples);
        std::vector<uint8_t> planes8(samples);
        for (size_t p = 0; p < size_t(c.channels); ++p) {
            // The channels are reversed for the file: plane 0 takes channel 2 and plane 2 takes
            // channel 0. With a single channel this gives 0 and the copy is a plain one.
            const size_t channel = size_t(c.channels) - 1 - p;
            for (size_t i = 0; i < pixels; ++i) {
                planes16[p * pixels + i] = wide[i * size_t(c.channels) + channel];
                planes8[p * pixels + i] = narrow[i * size_t(c.channels) + channel];
            }
        }
        fitsfile* f = nullptr;
        int status = 0;
        // The third length is read only when the image is created with three axes; a grey image
        // passes 2 and ignores it.
        long axes[3] = {c.width, c.height, 3};
        fits_create_diskfile(&f, QFile::encodeName(theirs).constData(), &status);
        fits_create_img(f, c.bits == 8 ? BYTE_IMG : USHORT_IMG, c.channels == 3 ? 3 : 2, axes, &status);
        if (c.bits == 8)
            fits_write_img(f, TBYTE, 1, LONGLONG(samples), planes8.data(), &status);
        else
            fits_write_img(f, TUSHORT, 1, LONGLONG(samples), planes16.data(), &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);

        const QByteArray a = fileBytes(ours), b = fileBytes(theirs);
        // The sizes have to agree before the bytes are compared, since std::mismatch with three
        // iterators reads as far into b as a is long.
        ASSERT_EQ(a.size(), b.size());
        // FITS files are made of 2880-byte blocks, for the header and the data alike.
        EXPECT_EQ(a.size() % 2880, 0);
        EXPECT_TRUE(a == b) << "first difference at byte "
                            << std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    }
}

// A file whose data cannot all be written (here the process's file size
// limit, as a full disk would) is reported, and no part of it is left.
TEST_F(FitsTest, AWriteThatFailsHalfWayIsReportedAndLeavesNoFile)
{
    const int w = 2503, h = 1001;  // 5 MB: the first 4 MB block reaches the file, the rest does not
    const auto data = ramp16(size_t(w) * h);
    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    struct rlimit limit = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 4.5 MB lies
    // between the first staging block and the full 5011006 bytes of data, so the failure comes
    // with part of the file already written.
    limit.rlim_cur = rlim_t(4.5 * 1024 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const FitsWriteResult common = FITwrite_Common(FitHeaderRows(), path("big.fit"), w, h, data.data());
    const FitsWriteResult live = FITwrite_Live(FitHeaderRows(), path("live.fit"), w, h, 16, 1, data.data());
    // The limit and the signal handling belong to the whole process, so they are put back before
    // the checks, which may write output themselves.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    for (const FitsWriteResult& r : {common, live}) {
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_NE(r.error, "Unknown error");  // the user is told why
        EXPECT_FALSE(QFile::exists(r.path)) << qPrintable(r.path);
    }
    // Hidden files are listed too, because an unfinished file has a name starting with a dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file left";
    // One notice for each of the two failed writes, in the order of the calls.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[0].startsWith("Error:") && notices[0].contains("big.fit")) << qPrintable(notices[0]);

    // The limit lifted, the same name is written in full.
    EXPECT_TRUE(FITwrite_Common(FitHeaderRows(), path("big.fit"), w, h, data.data()).ok);
}

// A writer killed in the middle of the data (here by the file size limit's
// signal, as a crash or a power cut would stop it) leaves nothing under the
// frame's name: only a hidden partial file that no frame search takes for a
// frame, and the next write gets the name itself, not a "-2" rename.
TEST_F(FitsTest, AWriteInterruptedBeforeTheMoveLeavesNoFileUnderTheName)
{
    const int w = 2503, h = 1001;  // 5 MB: the first 4 MB block reaches the disk
    const auto data = ramp16(size_t(w) * h);
    const QString file = path("light.fit");
    // The write runs in a child process because the signal ends the process it hits. The child
    // shares the temporary folder, so the parent can look at what was left there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit none { };
        // A core limit of zero keeps the killed child from leaving a core file.
        setrlimit(RLIMIT_CORE, &none);
        // The default action of SIGXFSZ ends the process at once, so no cleanup code of the writer
        // gets to run.
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit { };
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(4.5 * 1024 * 1024);
        setrlimit(RLIMIT_FSIZE, &limit);
        FITwrite_Common(FitHeaderRows(), file, w, h, data.data());
        // _exit skips destructors and exit handlers; a normal exit could run the parent's test and
        // cleanup code a second time in the child.
        _exit(0);  // not reached when the limit stops the write
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Had the write finished below the limit, the child would have exited normally and the checks
    // after this would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

    EXPECT_FALSE(QFile::exists(file));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << qPrintable(left.join(' '));
    EXPECT_TRUE(left[0].startsWith('.')) << qPrintable(left[0]);
    EXPECT_FALSE(left[0].endsWith(".fit", Qt::CaseInsensitive)) << qPrintable(left[0]);

    const FitsWriteResult r = FITwrite_Common(FitHeaderRows(), file, w, h, data.data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.path, file);
    EXPECT_TRUE(notices.isEmpty());
    // The two files are the partial one of the killed child, which the new write does not touch,
    // and light.fit.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "the finished write leaves only its file";
}

// Crosses two writers with two readers. FITWrite takes the size from ix and FITwrite_Common from
// its arguments, yet both files must give the same samples through either reader.
TEST_F(FitsTest, FrameAndCommonWritersReadBackWithBothReaders)
{
    const int w = 64, h = 30;
    const auto data = ramp16(size_t(w) * h, 99);
    setFrame(w, h, 16, 1);
    // With the cut switched off FITWrite saves the whole frame; otherwise the effective area in ix
    // would decide the size.
    ix.IgnoreOverScanArea = 0;

    const FitsWriteResult a = FITWrite(FitHeaderRows::defaults(), path("a.fit"), data.data());
    const FitsWriteResult b = FITwrite_Common(FitHeaderRows::defaults(), path("b.fit"), w, h, data.data());
    ASSERT_TRUE(a.ok) << qPrintable(a.error);
    ASSERT_TRUE(b.ok) << qPrintable(b.error);
    for (const QString& file : {a.path, b.path}) {
        std::vector<uint16_t> common(data.size()), ushort(data.size());
        uint32_t rw, rh, rbpp, rch;
        EXPECT_EQ(FITRead_Common(nullptr, file, rw, rh, rbpp, rch, common.data()), 0);
        EXPECT_TRUE(FITRead_Ushort(nullptr, file, int(data.size()), ushort.data()));
        EXPECT_EQ(common, data);
        EXPECT_EQ(ushort, data);
        const auto cards = readCards(file);
        EXPECT_EQ(cards.at("BITPIX").value, "16");
        // FITS has no unsigned 16-bit type: samples are stored signed, less 32768, and this card
        // tells readers to add it back.
        EXPECT_EQ(cards.at("BZERO").value, "32768");
    }
}

// --- the overscan cut ---------------------------------------------------------

TEST_F(FitsTest, OverscanCutIsClippedToTheFrame)
{
    // Tall: a cut goes to cfitsio row by row, here thousands of rows across its 28800-byte slices.
    const uint32_t w = 200, h = 9000;
    // Each sample encodes its place as y * 7 + x, so a cut off by one row or one column is
    // noticed. The largest value, 8999 * 7 + 199 = 63192, does not wrap.
    std::vector<uint16_t> frame(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            frame[size_t(y) * w + x] = uint16_t(y * 7 + x);
    setFrame(w, h, 16, 1);
    ix.IgnoreOverScanArea = 1;

    struct Case {
        Area area;
        uint32_t wantW, wantH, x0, y0;
    };
    // Areas past an edge are shortened, not refused: starting at column 150 of 200, a width of 100
    // becomes 50, and from row 8980 of 9000 a height of 50 becomes 20.
    const Case cases[] = {
        {{10, 20, 100, 50}, 100, 50, 10, 20},       // inside
        {{150, 8980, 100, 50}, 50, 20, 150, 8980},  // reaches past the right and bottom edges
        {{0, 0, 50000, 50000}, 200, 9000, 0, 0},    // larger than the frame (another binning)
        {{3, 100, 190, 8000}, 190, 8000, 3, 100},   // many blocks
    };
    int n = 0;
    for (const Case& c : cases) {
        ix.effectiveArea = c.area;
        const FitsWriteResult r = FITWrite(FitHeaderRows(), path(QString("cut%1.fit").arg(n++)), frame.data());
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        // The file now has the size of the cut, so the reader's expected frame must follow it.
        setFrame(c.wantW, c.wantH, 16, 1);
        std::vector<uint16_t> back(size_t(c.wantW) * c.wantH);
        uint32_t rw, rh, rbpp, rch;
        ASSERT_EQ(FITRead_Common(nullptr, r.path, rw, rh, rbpp, rch, back.data()), 0);
        for (uint32_t y = 0; y < c.wantH; ++y)
            for (uint32_t x = 0; x < c.wantW; ++x)
                ASSERT_EQ(back[size_t(y) * c.wantW + x], frame[size_t(c.y0 + y) * w + c.x0 + x]) << x << "," << y;
        // The next FITWrite takes the size of the source frame from ix, so the full size has to be
        // back before the loop goes on.
        setFrame(w, h, 16, 1);
    }

    // Nothing of the area inside the frame: no file, and the user is told.
    ix.effectiveArea = {300, 10, 20, 20};
    // Emptied so that the count below covers this write alone.
    notices.clear();
    const FitsWriteResult r = FITWrite(FitHeaderRows(), path("outside.fit"), frame.data());
    // The area starts at column 300 of a 200-column frame, so clipping leaves no pixels.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(path("outside.fit")));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("Error:")) << qPrintable(notices[0]);

    // No area reported at all: the whole frame, and the user is told.
    ix.effectiveArea = {0, 0, 0, 0};
    notices.clear();
    const FitsWriteResult whole = FITWrite(FitHeaderRows(), path("noarea.fit"), frame.data());
    ASSERT_TRUE(whole.ok) << qPrintable(whole.error);
    const auto cards = readCards(whole.path);
    EXPECT_EQ(cards.at("NAXIS1").value, "200");
    EXPECT_EQ(cards.at("NAXIS2").value, "9000");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("Warn:")) << qPrintable(notices[0]);
}

// --- header rows ----------------------------------------------------------------

TEST_F(FitsTest, HeaderRowsAreWrittenByTheirType)
{
    // The cells are keyword, value, type and description. A value that does not parse as its type
    // leaves its row out instead of writing a zero, while the other rows are still written.
    FitHeaderRows rows;
    rows.append({"GAIN", "12.5", "TINT", "not an integer"});
    rows.append({"OFFSET", "30", "TINT", "Analog Offset."});
    rows.append({"EXPTIME", "2.5", "TDOUBLE", "exposure time in seconds."});
    rows.append({"XPIXSZ", "abc", "TDOUBLE", ""});
    // "inf" parses as a double, so testing the parse alone would let it through; a FITS number has
    // no form for infinity.
    rows.append({"YPIXSZ", "inf", "TDOUBLE", ""});
    // An empty text is kept for OBJECT but drops DATE-OBS further down, where the value would have
    // to be a date.
    rows.append({"OBJECT", "", "TSTRING", "name of observed object"});
    // A row without a type cell is written as a string.
    rows.append({"TELESCOP", "Newton 200/1000", "", "no type cell"});
    rows.append({"FLIPPED", "T", "TLOGICAL", ""});
    rows.append({"COOLED", "F", "TLOGICAL", ""});
    rows.append({"ODD", "x", "TCOMPLEX", ""});
    rows.append({"", "lost", "TSTRING", ""});
    rows.append({"DATE-OBS", "", "TSTRING", "no capture date"});
    rows.append({"OBSERVER", QString::fromUtf8("J\u00f6rg \u6771"), "TSTRING", QString::fromUtf8("caf\u00e9")});

    // The temporary vector lives until the end of the full expression, so its pointer is valid for
    // the whole call.
    const FitsWriteResult r = FITwrite_Live(rows, path("rows.fit"), 8, 4, 8, 1, std::vector<uint8_t>(32, 1).data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const auto cards = readCards(r.path);
    EXPECT_EQ(cards.count("GAIN"), 0u);
    EXPECT_EQ(cards.at("OFFSET").value, "30");
    EXPECT_EQ(cards.at("OFFSET").comment, "Analog Offset.");
    EXPECT_DOUBLE_EQ(cards.at("EXPTIME").value.toDouble(), 2.5);
    EXPECT_EQ(cards.count("XPIXSZ"), 0u);
    EXPECT_EQ(cards.count("YPIXSZ"), 0u);
    ASSERT_EQ(cards.count("OBJECT"), 1u);
    EXPECT_EQ(cards.at("OBJECT").value, "");
    EXPECT_EQ(cards.at("TELESCOP").value, "Newton 200/1000");
    EXPECT_EQ(cards.at("FLIPPED").value, "T");
    EXPECT_EQ(cards.at("COOLED").value, "F");
    EXPECT_EQ(cards.count("ODD"), 0u);
    EXPECT_EQ(cards.count("DATE-OBS"), 0u);
    // Text a card cannot hold (cfitsio would blank it) leaves the row out.
    EXPECT_EQ(cards.count("OBSERVER"), 0u);
}

// Tries to overwrite the cards that describe the image, by several types and in lower case. If one
// got through, readers would take the data for another shape or scale.
TEST_F(FitsTest, StructuralRowsNeverChangeTheImageCards)
{
    FitHeaderRows rows;
    for (const char* k : {"SIMPLE", "EXTEND"})
        rows.append({k, "F", "TLOGICAL", ""});
    rows.append({"BITPIX", "abc", "TSTRING", ""});
    rows.append({"BITPIX", "8", "TINT", ""});
    rows.append({"NAXIS", "3", "TINT", ""});
    rows.append({"NAXIS1", "5", "TINT", ""});
    rows.append({"NAXIS3", "4", "TINT", ""});
    rows.append({"naxis2", "1", "TINT", ""});
    // With BZERO at 0 the stored samples would read as signed numbers, 32768 too low.
    rows.append({"BZERO", "0", "TDOUBLE", ""});
    rows.append({"BSCALE", "2.0", "TDOUBLE", ""});
    rows.append({"BZERO", "0", "TSTRING", ""});
    // END closes a FITS header, so a card of that name must not come from the rows. OBJECT after
    // it shows that the later rows still arrive.
    rows.append({"END", "", "TSTRING", ""});
    rows.append({"OBJECT", "M31", "TSTRING", ""});

    const int w = 12, h = 9;
    const auto data = ramp16(size_t(w) * h * 3);
    const FitsWriteResult r = FITwrite_Live(rows, path("s.fit"), w, h, 16, 3, data.data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const auto cards = readCards(r.path);
    EXPECT_EQ(cards.at("SIMPLE").value, "T");
    EXPECT_EQ(cards.at("BITPIX").value, "16");
    EXPECT_EQ(cards.at("NAXIS").value, "3");
    EXPECT_EQ(cards.at("NAXIS1").value, "12");
    EXPECT_EQ(cards.at("NAXIS2").value, "9");
    EXPECT_EQ(cards.at("NAXIS3").value, "3");
    EXPECT_EQ(cards.at("BZERO").value, "32768");
    EXPECT_EQ(cards.at("BSCALE").value, "1");
    EXPECT_EQ(cards.at("OBJECT").value, "M31");

    setFrame(w, h, 16, 3);
    std::vector<uint16_t> back(data.size());
    uint32_t rw, rh, rbpp, rch;
    ASSERT_EQ(FITRead_Common(nullptr, r.path, rw, rh, rbpp, rch, back.data()), 0);
    EXPECT_EQ(back, data);
}

// Refused rows stand between good ones because a cfitsio error stays in status and turns the calls
// after it into no-ops. Unless the writer clears it after each refusal, GAIN, AUTHOR and the image
// would be lost.
TEST_F(FitsTest, ARowCfitsioRefusesLeavesTheRestAndTheImage)
{
    FitHeaderRows rows;
    rows.append({"OBJECT", "M42", "TSTRING", ""});
    rows.append({"A=B", "x", "TSTRING", ""});
    rows.append({"GAIN", "30", "TINT", ""});
    rows.append({QString(80, 'K'), "1", "TINT", ""});
    rows.append({"AUTHOR", "me", "TSTRING", ""});

    const int w = 20, h = 10;
    const auto data = ramp16(size_t(w) * h);
    const FitsWriteResult r = FITwrite_Common(rows, path("bad.fit"), w, h, data.data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    // The two are "A=B", as "=" is not allowed in a keyword, and the 80-letter name, which leaves
    // no room for a value on its card.
    EXPECT_EQ(r.rowsRejected, 2);
    const auto cards = readCards(r.path);
    EXPECT_EQ(cards.at("OBJECT").value, "M42");
    EXPECT_EQ(cards.at("GAIN").value, "30");
    EXPECT_EQ(cards.at("AUTHOR").value, "me");

    setFrame(w, h, 16, 1);
    std::vector<uint16_t> back(data.size());
    EXPECT_TRUE(FITRead_Ushort(nullptr, r.path, int(back.size()), back.data()));
    EXPECT_EQ(back, data);
}

// --- names ------------------------------------------------------------------------

TEST_F(FitsTest, ExistingNamesAreRenamedBeforeTheLastDot)
{
    const int w = 4, h = 3;
    const auto data = ramp16(size_t(w) * h);
    setFrame(w, h, 16, 1);
    writeBytes(path("x.fit"), "old");
    writeBytes(path("x-2.fit"), "old");

    const FitsWriteResult r = FITWrite(FitHeaderRows(), path("x.fit"), data.data());
    ASSERT_TRUE(r.ok);
    // The suffix goes onto the name tried last and is not counted up: x.fit is taken, then
    // x-2.fit, so the result is x-2-2.fit.
    EXPECT_EQ(r.path, path("x-2-2.fit"));
    EXPECT_EQ(fileBytes(path("x.fit")), "old");
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last(), "Warn:File exist.Automatic Rename " + path("x-2-2.fit"));

    const FitsWriteResult c = FITwrite_Common(FitHeaderRows(), path("x.fit"), w, h, data.data());
    // x-2-2.fit now exists from the write above, so the chain grows by one more step.
    EXPECT_EQ(c.path, path("x-2-2-2.fit"));
    EXPECT_TRUE(QFile::exists(c.path));

    // Only the file's own name is searched for the dot: a dot in a folder
    // name would otherwise send the file into a folder that does not exist.
    QDir(dir.path()).mkpath("night.1");
    writeBytes(path("night.1/light"), "old");
    const FitsWriteResult d = FITwrite_Common(FitHeaderRows(), path("night.1/light"), w, h, data.data());
    // Without a dot in the file's own name the suffix goes at the very end.
    EXPECT_EQ(d.path, path("night.1/light-2"));
    EXPECT_TRUE(d.ok) << qPrintable(d.error);
    writeBytes(path("night.1/dark.fit"), "old");
    EXPECT_EQ(FITwrite_Common(FitHeaderRows(), path("night.1/dark.fit"), w, h, data.data()).path,
              path("night.1/dark-2.fit"));
}

// The move that gives a finished file its name, with the file system's
// no-replace rename or hard links and as on one with neither (where the name
// is taken first, exclusively): a free name gets the file, a taken one is
// left as it was with the file still under its own name, and nothing else is
// left in the folder; a writer on such a file system saves as ever.
TEST_F(FitsTest, TheMoveToTheFinalNameNeverReplacesAFile)
{
    // Puts the process-wide switch back when the test ends, also when an ASSERT returns early;
    // otherwise later tests would run without links.
    struct Links {
        ~Links() { fitsMovesWithoutLinks(false); }
    } restore;
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "links" : "without links");
        fitsMovesWithoutLinks(!links);
        const QString sub = links ? "with" : "without";
        ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        writeBytes(path(sub + "/a.part"), "new");
        // The result is 0 for success or an errno value, such as EEXIST for a taken name.
        EXPECT_EQ(moveNoReplace(path(sub + "/a.part"), path(sub + "/free.fit")), 0);
        EXPECT_EQ(fileBytes(path(sub + "/free.fit")), "new");

        writeBytes(path(sub + "/b.part"), "newer");
        writeBytes(path(sub + "/taken.fit"), "old");
        EXPECT_EQ(moveNoReplace(path(sub + "/b.part"), path(sub + "/taken.fit")), EEXIST);
        EXPECT_EQ(fileBytes(path(sub + "/taken.fit")), "old");
        EXPECT_EQ(fileBytes(path(sub + "/b.part")), "newer");

        // Where the name is taken before the data is moved, a missing source must give the name
        // back, or an empty other.fit would stay behind.
        EXPECT_NE(moveNoReplace(path(sub + "/missing.part"), path(sub + "/other.fit")), 0);
        EXPECT_FALSE(QFile::exists(path(sub + "/other.fit"))) << "no name taken for nothing";
        QStringList names = QDir(path(sub)).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        // b.part is still there because its move was refused; a.part became free.fit. The list is
        // sorted first so that the folder's order does not matter.
        EXPECT_EQ(names, QStringList({"b.part", "free.fit", "taken.fit"}));
    }

    // The same path once more through a whole write: the refusal of the taken name has to lead to
    // the usual rename.
    fitsMovesWithoutLinks(true);
    const int w = 5, h = 4;
    const auto data = ramp16(size_t(w) * h);
    setFrame(w, h, 16, 1);
    writeBytes(path("taken.fit"), "old");
    const FitsWriteResult r = FITwrite_Common(FitHeaderRows(), path("taken.fit"), w, h, data.data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.path, path("taken-2.fit"));
    EXPECT_EQ(fileBytes(path("taken.fit")), "old");
    std::vector<uint16_t> back(data.size());
    EXPECT_TRUE(FITRead_Ushort(nullptr, r.path, int(back.size()), back.data()));
    EXPECT_EQ(back, data);
}

// Unlike the two other writers, this one does not rename: a taken name is an error with one
// notice. "abcd" supplies the four bytes of a 2 x 2 frame at 8 bits.
TEST_F(FitsTest, LiveWriterLeavesAnExistingFileAndSaysSo)
{
    writeBytes(path("snap.fit"), "keep me");
    const FitsWriteResult r = FITwrite_Live(FitHeaderRows(), path("snap.fit"), 2, 2, 8, 1, "abcd");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(fileBytes(path("snap.fit")), "keep me");
    EXPECT_EQ(notices.size(), 1);
}

// In cfitsio's extended file name syntax brackets, parentheses, "!" and prefixes such as mem: have
// meanings of their own. The names must reach the disk as they are, in the writers and in the
// reader.
TEST_F(FitsTest, NamesAreTakenLiterally)
{
    const auto data = ramp16(6);
    setFrame(3, 2, 16, 1);
    for (const QString& name : {QString("M42[Ha].fit"), QString("a b+c(1)!.fit"),
                                QString::fromUtf8("\u00e9toile \u661f.fit"), QString("mem:x.fit")}) {
        const FitsWriteResult r = FITwrite_Common(FitHeaderRows(), path(name), 3, 2, data.data());
        ASSERT_TRUE(r.ok) << qPrintable(name) << ": " << qPrintable(r.error);
        EXPECT_EQ(r.path, path(name));
        std::vector<uint16_t> back(6);
        uint32_t rw, rh, rbpp, rch;
        EXPECT_EQ(FITRead_Common(nullptr, path(name), rw, rh, rbpp, rch, back.data()), 0) << qPrintable(name);
        EXPECT_EQ(back, data);
    }
    // Exactly four files: none was saved under a shortened name and no two names fell together.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(FitsTest, AFileThatCannotBeWrittenIsReportedNotTakenAsWritten)
{
    const auto data = ramp16(6);
    setFrame(3, 2, 16, 1);
    const FitsWriteResult r = FITWrite(FitHeaderRows(), path("no/such/folder/x.fit"), data.data());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("x.fit"));

    // Formats the writers do not take are refused before a file appears: 12 bits, two channels and
    // a width of zero.
    EXPECT_FALSE(FITwrite_Live(FitHeaderRows(), path("y.fit"), 3, 2, 12, 1, data.data()).ok);
    EXPECT_FALSE(FITwrite_Live(FitHeaderRows(), path("y.fit"), 3, 2, 16, 2, data.data()).ok);
    EXPECT_FALSE(FITwrite_Common(FitHeaderRows(), path("y.fit"), 0, 2, data.data()).ok);
    EXPECT_FALSE(QFile::exists(path("y.fit")));
}

// --- reader failures ------------------------------------------------------------------

TEST_F(FitsTest, ReadersReportEveryFailureAndLeaveTheBufferAlone)
{
    const int w = 16, h = 8;
    // Sized for three channels; the one-channel writes use just the first third.
    const auto data = ramp16(size_t(w) * h * 3);
    std::vector<uint8_t> bytes8(size_t(w) * h);
    ASSERT_TRUE(FITwrite_Live(FitHeaderRows(), path("good16.fit"), w, h, 16, 1, data.data()).ok);
    ASSERT_TRUE(FITwrite_Live(FitHeaderRows(), path("good8.fit"), w, h, 8, 1, bytes8.data()).ok);
    ASSERT_TRUE(FITwrite_Live(FitHeaderRows(), path("colour.fit"), w, h, 16, 3, data.data()).ok);
    writeBytes(path("text.fit"), "this is not a FITS file\n");
    writeBytes(path("empty.fit"), "");
    // Truncated inside the pixel data.
    QByteArray good = fileBytes(path("good16.fit"));
    // The header fills one block, and 100 of the 256 data bytes follow, so the header reads well
    // and the pixels run out.
    writeBytes(path("short.fit"), good.left(2880 + 100));
    // Only a header, no image.
    {
        fitsfile* f = nullptr;
        int s = 0;
        fits_create_diskfile(&f, QFile::encodeName(path("noimage.fit")).constData(), &s);
        fits_create_img(f, BYTE_IMG, 0, nullptr, &s);
        fits_close_file(f, &s);
        ASSERT_EQ(s, 0);
    }
    // One axis; three axes of 2 planes; a 32-bit image; an axis past 32 bits.
    QFile::copy(path("good16.fit"), path("oneaxis.fit"));
    patchCard(path("oneaxis.fit"), "NAXIS", "1");
    QFile::copy(path("colour.fit"), path("twoplanes.fit"));
    // The data still holds three planes; only the count in the header is changed, to a number that
    // is neither grey nor colour.
    patchCard(path("twoplanes.fit"), "NAXIS3", "2");
    QFile::copy(path("good16.fit"), path("huge.fit"));
    // Cut to 32 bits this width would be 16 again and pass for a good file, so the reader has to
    // test the range before narrowing; the table expects 0 for it.
    patchCard(path("huge.fit"), "NAXIS1", QByteArray::number(4294967296LL + w));
    {
        fitsfile* f = nullptr;
        int s = 0;
        long axes[2] = {w, h};
        std::vector<int32_t> v(size_t(w) * h, 5);
        fits_create_diskfile(&f, QFile::encodeName(path("int32.fit")).constData(), &s);
        fits_create_img(f, LONG_IMG, 2, axes, &s);
        fits_write_img(f, TINT, 1, LONGLONG(v.size()), v.data(), &s);
        fits_close_file(f, &s);
        ASSERT_EQ(s, 0);
    }

    struct Case {
        const char* file;
        uint32_t wantW, wantBpp;  // out-parameters expected
    };
    // The out-parameters report what was learned before the refusal: nothing for a file that does
    // not open as FITS, the real width and depth for one that merely differs from the expected
    // frame, such as good8.fit.
    const Case cases[] = {
        {"missing.fit", 0, 0}, {"text.fit", 0, 0},      {"empty.fit", 0, 0},       {"short.fit", 16, 16},
        {"noimage.fit", 0, 8}, {"oneaxis.fit", 16, 16}, {"twoplanes.fit", 16, 16}, {"huge.fit", 0, 16},
        {"int32.fit", 16, 32}, {"good8.fit", 16, 8},    {"colour.fit", 16, 16},
    };
    setFrame(w, h, 16, 1);
    for (const Case& c : cases) {
        // Room for three channels, so even a colour file read by mistake would stay inside the
        // buffer and show up as changed marks.
        std::vector<uint16_t> dst(size_t(w) * h * 3, 0x5A5A);
        // Starting at 99 shows that the out-parameters are set on failure too.
        uint32_t rw = 99, rh = 99, rbpp = 99, rch = 99;
        QString why;
        EXPECT_EQ(FITRead_Common(nullptr, path(c.file), rw, rh, rbpp, rch, dst.data(), &why), 1) << c.file;
        EXPECT_FALSE(why.isEmpty()) << c.file;
        EXPECT_EQ(rw, c.wantW) << c.file;
        EXPECT_EQ(rbpp, c.wantBpp) << c.file;
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint16_t v) { return v == 0x5A5A; })) << c.file;
    }

    // FITRead_Ushort: too few pixels, truncated, missing, not FITS, no image.
    for (const char* file : {"good16.fit", "short.fit", "missing.fit", "text.fit", "noimage.fit"}) {
        // One pixel more than the 128 in good16.fit, so a file that is otherwise readable fails
        // for being too short.
        std::vector<uint16_t> dst(size_t(w) * h + 1, 0x5A5A);
        QString why;
        EXPECT_FALSE(FITRead_Ushort(nullptr, path(file), int(dst.size()), dst.data(), &why)) << file;
        EXPECT_FALSE(why.isEmpty()) << file;
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint16_t v) { return v == 0x5A5A; })) << file;
    }
    // Other pixel types are converted.
    std::vector<uint16_t> dst(size_t(w) * h);
    // The same 32-bit file that FITRead_Common refuses above; this reader lets cfitsio convert the
    // samples as long as the values fit.
    EXPECT_TRUE(FITRead_Ushort(nullptr, path("int32.fit"), int(dst.size()), dst.data()));
    EXPECT_EQ(dst.front(), 5);
    EXPECT_EQ(dst.back(), 5);
}

TEST_F(FitsTest, UshortReaderFindsTheImageInAnExtension)
{
    const int w = 5, h = 4;
    const auto data = ramp16(size_t(w) * h);
    fitsfile* f = nullptr;
    int s = 0;
    long axes[2] = {w, h};
    fits_create_diskfile(&f, QFile::encodeName(path("ext.fit")).constData(), &s);
    // An image without axes makes an empty primary header; the next fits_create_img appends the
    // real image as an extension, so a reader that looks at the first unit alone finds nothing.
    fits_create_img(f, BYTE_IMG, 0, nullptr, &s);
    fits_create_img(f, USHORT_IMG, 2, axes, &s);
    fits_write_img(f, TUSHORT, 1, LONGLONG(data.size()), const_cast<uint16_t*>(data.data()), &s);
    fits_close_file(f, &s);
    ASSERT_EQ(s, 0);
    std::vector<uint16_t> back(data.size());
    EXPECT_TRUE(FITRead_Ushort(nullptr, path("ext.fit"), int(back.size()), back.data()));
    EXPECT_EQ(back, data);
}

// --- the header list file ---------------------------------------------------------------

const QStringList kTitles = {"Value", "DataType", "Description"};

// Five rows get the value 42 before the list is saved and loaded. OBJECT alone is expected to
// bring it back; the others return to their default or to blank, so values that belong to one
// frame do not stick in the list.
TEST(FitHeaderCsv, DefaultRowsKeepOnlyTheListedValues)
{
    const FitHeaderRows defaults = FitHeaderRows::defaults();
    ASSERT_EQ(defaults.size(), 25);
    FitHeaderRows filled = defaults;
    for (const char* k : {"BITPIX", "EXPTIME", "CAMERA", "AUTHOR", "OBJECT"})
        filled.setValue(k, "42");
    const FitHeaderRows back = FitHeaderRows::fromCsv(filled.toCsv(kTitles));
    ASSERT_EQ(back.size(), 25);
    for (int i = 0; i < 25; ++i) {
        const FitHeaderRow& row = defaults.at(i);
        EXPECT_EQ(back.at(i).keyword, row.keyword);
        EXPECT_EQ(back.at(i).type, row.type);
        EXPECT_EQ(back.at(i).description, row.description);
        const QString want = row.keyword == "OBJECT"                      ? "42"
                             : FitHeaderRows::listKeepsValue(row.keyword) ? row.value
                                                                          : "";
        EXPECT_EQ(back.at(i).value, want) << qPrintable(row.keyword);
    }
    // Plain rows keep the file's plain form.
    const QByteArray text = defaults.toCsv(kTitles);
    // The first line holds titles and starts with a cell of one blank; cells without special
    // characters are written without quotes.
    EXPECT_TRUE(text.startsWith(" ,Value,DataType,Description\n"
                                "SIMPLE,T,TLOGICAL,does file conform to the Standard? T/F\n"
                                "BITPIX,,TINT,bits per data value\n"));
    EXPECT_TRUE(text.endsWith("INSTRUME,KAVRIN,TSTRING,name of instrument\n"));
}

// These texts contain the format's own separators, so they come back whole only if cells are
// quoted and inner quotes escaped on saving and undone on loading. A line feed inside quotes must
// not end the row.
TEST(FitHeaderCsv, CommasQuotesLineBreaksAndNonAsciiComeBackUnchanged)
{
    FitHeaderRows rows;
    rows.append({"OBJECT", "M42, \"Orion\" nebula", "TSTRING", "name, of \"object\""});
    rows.append({"OBSERVER", QString::fromUtf8("J\u00f6rg \u6771\u4eac"), "TSTRING", "line one\nline two"});
    rows.append({"TELESCOP", "\"", "TSTRING", ","});
    rows.append({"FILTER", "", "", ""});  // no type cell: kept as a string row
    const FitHeaderRows back = FitHeaderRows::fromCsv(rows.toCsv(kTitles));
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back.at(0), rows.at(0));
    EXPECT_EQ(back.at(1), rows.at(1));
    EXPECT_EQ(back.at(2), rows.at(2));
    // This row is compared by its type alone because an empty type comes back as TSTRING, so it
    // would not equal the row that went in.
    EXPECT_EQ(back.at(3).type, "TSTRING");
}

// Only a line feed ends a row, so a carriage return stays in the last cell. Missing cells read as
// empty, cells past the fourth are dropped, blank lines are skipped, and a quote that is never
// closed counts as ordinary text so that it cannot swallow the rows below.
TEST(FitHeaderCsv, HandEditedFiles)
{
    struct Case {
        const char* name;
        QByteArray text;
        QVector<FitHeaderRow> rows;
    };
    const Case cases[] = {
        {"no final line feed",
         " ,V,D,De\nOBJECT,M1,TSTRING,a\nAUTHOR,,TSTRING,b",
         {{"OBJECT", "M1", "TSTRING", "a"}, {"AUTHOR", "", "TSTRING", "b"}}},
        {"header only", " ,V,D,De\n", {}},
        {"header only, no line feed", " ,V,D,De", {}},
        {"empty", "", {}},
        {"carriage returns stay", " ,V,D,De\r\nOBJECT,M1,TSTRING,a\r\n", {{"OBJECT", "M1", "TSTRING", "a\r"}}},
        {"short line and blank line",
         " ,V,D,De\nOBJECT,M1\n\nAUTHOR,,TSTRING,b,extra\n",
         {{"OBJECT", "M1", "", ""}, {"AUTHOR", "", "TSTRING", "b"}}},
        {"stray quote reads bare",
         " ,V,D,De\nOBJECT,\"M1,TSTRING,a\nAUTHOR,,TSTRING,b\n",
         {{"OBJECT", "\"M1", "TSTRING", "a"}, {"AUTHOR", "", "TSTRING", "b"}}},
        {"quote inside a bare field", " ,V,D,De\nOBJECT,M\"1,TSTRING,a\n", {{"OBJECT", "M\"1", "TSTRING", "a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitHeaderRows::fromCsv(c.text).rows(), c.rows) << c.name;
}

// Damage stays on its line: the rows after it are read as they are.
TEST(FitHeaderCsv, DamagedLinesSpoilOnlyThemselves)
{
    struct Case {
        const char* name;
        QByteArray text;
        QVector<FitHeaderRow> rows;
        int damaged;
    };
    // Built by length, because a zero byte inside a string literal would end the text when it is
    // turned into a QByteArray.
    const QByteArray nul(1, '\0');
    // The count is per line, not per byte: forty zero bytes on one line count as 1. The encoding
    // is also chosen line by line, so the line with \xfc falls back to Latin-1 while the next one
    // is still read as UTF-8.
    const Case cases[] = {
        {"zero byte voids its field",
         " ,V,D,De\nOBJECT,M1,TSTRING,a" + nul + "b\nAUTHOR,,TSTRING,b\nFILTER,,TSTRING,mine\n",
         {{"OBJECT", "M1", "TSTRING", ""}, {"AUTHOR", "", "TSTRING", "b"}, {"FILTER", "", "TSTRING", "mine"}},
         1},
        {"zero byte in the keyword drops that row only",
         " ,V,D,De\nOB" + nul + "JECT,M1,TSTRING,a\nAUTHOR,,TSTRING,b\n",
         {{"AUTHOR", "", "TSTRING", "b"}},
         1},
        {"a line of zero bytes",
         " ,V,D,De\n" + QByteArray(40, '\0') + "\nAUTHOR,,TSTRING,b\n",
         {{"AUTHOR", "", "TSTRING", "b"}},
         1},
        {"Windows-1252 text reads as Latin-1",
         " ,V,D,De\nOBSERVER,M\xfcller,TSTRING,caf\xe9\nAUTHOR,,TSTRING,\xc3\xa9t\xc3\xa9\n",
         {{"OBSERVER", QString::fromUtf8("M\u00fcller"), "TSTRING", QString::fromUtf8("caf\u00e9")},
          {"AUTHOR", "", "TSTRING", QString::fromUtf8("\u00e9t\u00e9")}},
         1},
        {"clean file", " ,V,D,De\nOBJECT,M1,TSTRING,a\n", {{"OBJECT", "M1", "TSTRING", "a"}}, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the 0 of the clean file must have been set by the call.
        int damaged = -1;
        EXPECT_EQ(FitHeaderRows::fromCsv(c.text, &damaged).rows(), c.rows) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
    }
}

// Restoring into an empty list has to give exactly the defaults, order included, and the result is
// the number of rows added.
TEST(FitHeaderCsv, MissingStandardRowsComeBackInTheirPlaces)
{
    FitHeaderRows none;
    EXPECT_EQ(none.restoreMissingDefaults(), 25);
    EXPECT_EQ(none, FitHeaderRows::defaults());

    // The user's own row and order stay; the missing ones go where they belong.
    FitHeaderRows some = FitHeaderRows::defaults();
    some.removeAt(some.indexOf("EXPTIME"));
    some.removeAt(some.indexOf("SIMPLE"));
    some.append({"FILTER", "", "TSTRING", "mine"});
    EXPECT_EQ(some.restoreMissingDefaults(), 2);
    EXPECT_EQ(some.size(), 26);
    EXPECT_EQ(some.indexOf("SIMPLE"), 0);
    EXPECT_EQ(some.indexOf("EXPTIME"), some.indexOf("DATE-OBS") + 1);
    // 25 rows less two plus one of the user's make 24; with two restored there are 26, and the
    // user's row is still last, at index 25.
    EXPECT_EQ(some.at(25).keyword, "FILTER");
    // A second call finds nothing missing, so repeating the repair adds no duplicates.
    EXPECT_EQ(some.restoreMissingDefaults(), 0);
}

}  // namespace

// fitsverify's one-line verdict of a file.
QString verify(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("fitsverify"), {QStringLiteral("-q"), file});
    // If fitsverify is not installed or takes longer than 20 seconds, the text lacks the expected
    // verdict and the caller's check fails.
    p.waitForFinished(20000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// XTENSION, PCOUNT, GCOUNT and the table keywords describe extensions, and the refused date rows
// hold text that is no date or a number. fitsverify then confirms that what remains is a valid
// file.
TEST_F(FitsTest, RowsAPrimaryHeaderCannotHoldAreRefusedAndLongTextContinues)
{
    // 11 + 150 + 3 = 164 characters, more than the 68 a single string card holds, so the text has
    // to run on over CONTINUE cards.
    const QString longText = QString("Long note: ") + QString(150, 'x') + "end";
    FitHeaderRows rows;
    rows.append({"XTENSION", "IMAGE", "TSTRING", ""});
    rows.append({"PCOUNT", "0", "TINT", ""});
    rows.append({"GCOUNT", "1", "TINT", ""});
    rows.append({"TFIELDS", "1", "TINT", ""});
    rows.append({"TFORM1", "1J", "TSTRING", ""});
    rows.append({"DATE-OBS", "last night", "TSTRING", ""});
    rows.append({"DATE-END", "5", "TINT", ""});
    rows.append({"DATE", "2026-12-16T13:27:00", "TSTRING", ""});
    rows.append({"OBSERVER", QString::fromUtf8("M\u00fcller"), "TSTRING", ""});
    rows.append({"NOTES", longText, "TSTRING", "kept whole"});
    const FitsWriteResult r = FITwrite_Live(rows, path("reserved.fit"), 8, 4, 8, 1, std::vector<uint8_t>(32, 1).data());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const auto cards = readCards(r.path);
    for (const char* k : {"XTENSION", "PCOUNT", "GCOUNT", "TFIELDS", "TFORM1", "DATE-OBS", "DATE-END", "OBSERVER"})
        EXPECT_EQ(cards.count(k), 0u) << k;
    EXPECT_EQ(cards.at("DATE").value, "2026-12-16T13:27:00");

    fitsfile* f = nullptr;
    int status = 0;
    ASSERT_EQ(fits_open_diskfile(&f, QFile::encodeName(r.path).constData(), READONLY, &status), 0);
    char* text = nullptr;
    // Joins the continued cards into one string that cfitsio allocates, which is why it goes back
    // through fits_free_memory.
    fits_read_key_longstr(f, "NOTES", &text, nullptr, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(QString::fromLatin1(text), longText);
    fits_free_memory(text, &status);
    fits_close_file(f, &status);
    EXPECT_TRUE(verify(r.path).startsWith("verification OK")) << qPrintable(verify(r.path));
}

// Tokyo is nine hours ahead of UTC all year, so 22:27:05 local time must come out as 13:27:05.
TEST(FitsDateObs, IsWrittenInUtcWhateverTheZone)
{
    // A null array means TZ was not set at all, which differs from set but empty; the end of the
    // test restores whichever it was.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    // The C library keeps its own copy of the zone, so tzset has to follow each change of TZ, the
    // last one included.
    tzset();
    const QDateTime local(QDate(2026, 12, 16), QTime(22, 27, 5), Qt::LocalTime);
    EXPECT_EQ(fitsDateObs(local), "2026-12-16T13:27:05");
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST_F(FitsTest, CompressedFilesAreReadAndAFailedReadLeavesTheBuffer)
{
    const int w = 16, h = 8;
    const auto data = ramp16(size_t(w) * h);
    const FitsWriteResult r = FITwrite_Live(FitHeaderRows(), path("plain.fit"), w, h, 16, 1, data.data());
    ASSERT_TRUE(r.ok);
    QProcess gz;
    // -k keeps the plain file and -f overwrites an older .gz without asking; cfitsio unpacks the
    // result by itself when opening it.
    gz.start("gzip", {"-k", "-f", r.path});
    ASSERT_TRUE(gz.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(r.path + ".gz"));
    std::vector<uint16_t> back(size_t(w) * h, 0);
    QString message;
    ASSERT_TRUE(FITRead_Ushort(nullptr, r.path + ".gz", w * h, back.data(), &message)) << qPrintable(message);
    EXPECT_EQ(back, data);

    // Signed samples below zero do not fit: the read fails and the caller's
    // buffer is as it was.
    {
        fitsfile* f = nullptr;
        int s = 0;
        long axes[2] = {w, h};
        std::vector<int16_t> v(size_t(w) * h, 100);
        // The bad sample is the last one, so the 127 before it convert without trouble. A reader
        // that filled the caller's buffer directly would already have left values of 100 in it.
        v[size_t(w) * h - 1] = -5;
        fits_create_diskfile(&f, QFile::encodeName(path("signed.fit")).constData(), &s);
        fits_create_img(f, SHORT_IMG, 2, axes, &s);
        fits_write_img(f, TSHORT, 1, LONGLONG(v.size()), v.data(), &s);
        fits_close_file(f, &s);
        ASSERT_EQ(s, 0);
    }
    std::vector<uint16_t> keep(size_t(w) * h, 0x5A5A);
    EXPECT_FALSE(FITRead_Ushort(nullptr, path("signed.fit"), w * h, keep.data(), &message));
    EXPECT_EQ(keep, std::vector<uint16_t>(size_t(w) * h, 0x5A5A));
}
