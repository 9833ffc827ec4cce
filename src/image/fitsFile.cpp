#include "image/fitsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <mutex>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <fitsio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <new>

#include "image/fitHeader.h"
#include "app/ixState.h"
#include "app/logging.h"

// fits_register_driver is declared in cfitsio's second header, which has no
// C++ guard of its own.
extern "C" {
#include <fitsio2.h>
}

namespace {

std::mutex g_notifierLock;
std::function<void(const QString&)> g_notifier;

std::mutex g_pendingLock;
QStringList g_pendingNotices;  // worker notices on their way to the GUI thread

// moveNoReplace as on a file system without no-replace renames or hard links
// (fitsMovesWithoutLinks, for tests).
std::atomic<bool> g_movesWithoutLinks {false};

void notifyUser(const QString& text)
{
    std::function<void(const QString&)> n;
    {
        std::lock_guard<std::mutex> lock(g_notifierLock);
        n = g_notifier;
    }
    if (!n)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        n(text);
        return;
    }
    // Handed over under a standard lock the thread checkers can follow; the
    // queued call itself carries nothing.
    {
        std::lock_guard<std::mutex> hold(g_pendingLock);
        g_pendingNotices.append(text);
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            QStringList texts;
            {
                std::lock_guard<std::mutex> hold(g_pendingLock);
                texts.swap(g_pendingNotices);
            }
            std::function<void(const QString&)> notifier;
            {
                std::lock_guard<std::mutex> lock(g_notifierLock);
                notifier = g_notifier;
            }
            if (notifier)
                for (const QString& t : texts)
                    notifier(t);
        },
        Qt::QueuedConnection);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("TARVO", text);
}

QString cfitsioText(int status)
{
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return QString::fromLatin1(text);
}

void traceStatus(const char* writer, int status)
{
    if (status)
        writeLog("TARVO | %s | %s | status = %d", __FILE__, writer, status);
}

FitsWriteResult failed(const char* writer, const QString& path, const QString& why)
{
    FitsWriteResult r;
    r.path = path;
    r.error = why;
    qWarning("%s: %s not written: %s", writer, qUtf8Printable(path), qUtf8Printable(why));
    notifyUser(tr("Error:FITS file not written: ") + path + QStringLiteral(" (") + why + QStringLiteral(")"));
    return r;
}

// "x.fit" -> "x-2.fit" until no such file exists; each rename is shown to the
// user. The dot is looked for in the file's own name only: "night.1/light"
// must not turn into a folder "night-2.1" that does not exist.
QString freeName(QString path)
{
    while (QFile::exists(path)) {
        const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot <= slash)
            path += QStringLiteral("-2");
        else
            path.insert(dot, QStringLiteral("-2"));
        const QString notice = tr("Warn:File exist.Automatic Rename ") + path;
        qInfo("%s", qUtf8Printable(notice));
        notifyUser(notice);
    }
    return path;
}

bool isDateKeyword(const QString& keyword)
{
    return keyword.trimmed().toUpper().startsWith(QLatin1String("DATE"));
}

// Keywords that describe an extension or a table: a primary image header may
// not carry them, and a file with one of them fails verification.
bool isExtensionKeyword(const QString& keyword)
{
    static const QStringList fixed = {"XTENSION", "PCOUNT",   "GCOUNT",  "TFIELDS", "THEAP",
                                      "GROUPS",   "CONTINUE", "COMMENT", "HISTORY"};
    static const QRegularExpression indexed(
        QStringLiteral("^(TFORM|TTYPE|TUNIT|TSCAL|TZERO|TNULL|TDISP|TDIM|TBCOL|PTYPE|PSCAL|PZERO)[0-9]+$"));
    const QString k = keyword.trimmed().toUpper();
    return fixed.contains(k) || indexed.match(k).hasMatch();
}

// The value type the standard gives a reserved keyword, which wins over the
// row's type cell (a file with "EPOCH = 'abc'" or "EXTVER = 2.5" fails
// verification); empty for keywords of free type.
QString requiredType(const QString& keyword)
{
    static const QStringList integers = {"BLANK", "EXTVER", "EXTLEVEL"};
    static const QStringList reals = {"EQUINOX", "EPOCH",   "DATAMIN", "DATAMAX",  "LONPOLE",  "LATPOLE",
                                      "MJD-OBS", "MJD-AVG", "MJDREF",  "RESTFRQ",  "RESTFREQ", "RESTWAV",
                                      "VELOSYS", "ZSOURCE", "VELANGL", "OBSGEO-X", "OBSGEO-Y", "OBSGEO-Z"};
    static const QStringList strings = {"AUTHOR",  "REFERENC", "ORIGIN",  "TELESCOP", "INSTRUME", "OBSERVER",
                                        "OBJECT",  "BUNIT",    "EXTNAME", "RADESYS",  "RADECSYS", "TIMESYS",
                                        "SPECSYS", "SSYSOBS",  "SSYSSRC", "WCSNAME",  "CNAME",    "TIMEUNIT"};
    static const QRegularExpression realWcs(
        QStringLiteral("^((CRPIX|CRVAL|CDELT|CROTA|CRDER|CSYER)[0-9]+[A-Z]?|(PC|CD|PV)[0-9]+_[0-9]+[A-Z]?)$"));
    static const QRegularExpression stringWcs(QStringLiteral("^(CTYPE|CUNIT|PS[0-9]+_)[0-9]*[A-Z]?$"));
    const QString k = keyword.trimmed().toUpper();
    if (integers.contains(k))
        return QStringLiteral("TINT");
    if (reals.contains(k) || realWcs.match(k).hasMatch())
        return QStringLiteral("TDOUBLE");
    if (strings.contains(k) || stringWcs.match(k).hasMatch() || isDateKeyword(k))
        return QStringLiteral("TSTRING");
    if (k == QLatin1String("BLOCKED"))
        return QStringLiteral("TLOGICAL");
    return QString();
}

// cfitsio blanks what a card cannot hold; such text is refused instead.
bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool isFitsDate(const QByteArray& value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, status = 0;
    double second = 0;
    QByteArray text = value;
    return !text.isEmpty() && fits_str2time(text.data(), &year, &month, &day, &hour, &minute, &second, &status) == 0;
}

// Longest string value one card holds (80 columns less keyword, "= ", quotes).
constexpr int kCardStringChars = 68;

// Writes the table's rows after the image's own cards. A row cfitsio refuses
// is traced and left out; it must not cost the image, so the status is reset.
int writeHeaderRows(fitsfile* f, const FitHeaderRows& rows, const char* writer)
{
    int rejected = 0;
    bool longStringsNamed = false;
    for (const FitHeaderRow& row : rows.rows()) {
        if (row.keyword.isEmpty() || FitHeaderRows::isStructuralKeyword(row.keyword))
            continue;
        const QString required = requiredType(row.keyword);
        const QString type = required.isEmpty() ? FitHeaderRows::effectiveType(row) : required;
        const QByteArray key = row.keyword.toLatin1();
        QByteArray comment = row.description.toLatin1();
        auto refuse = [&](const char* why) {
            ++rejected;
            writeLog("TARVO | %s | %s | warning: header row %s left out: %s", __FILE__, writer, key.constData(), why);
        };
        if (isExtensionKeyword(row.keyword)) {
            refuse("not a primary header keyword");
            continue;
        }
        if (!isPrintableAscii(row.keyword) || !isPrintableAscii(row.value) || !isPrintableAscii(row.description)) {
            refuse("characters outside printable ASCII");
            continue;
        }
        // cfitsio writes an empty date, but the file then fails verification;
        // frames without a capture date simply carry none.
        if (isDateKeyword(row.keyword) && row.value.isEmpty())
            continue;
        if (isDateKeyword(row.keyword) && (type != QLatin1String("TSTRING") || !isFitsDate(row.value.toLatin1()))) {
            refuse("not a date");
            continue;
        }
        int status = 0;
        if (type == QLatin1String("TSTRING")) {
            QByteArray value = row.value.toLatin1();
            // A value one card cannot hold goes on in CONTINUE cards rather
            // than being cut.
            if (value.size() > kCardStringChars) {
                // LONGSTRN tells readers the convention is in use.
                if (!longStringsNamed && fits_write_key_longwarn(f, &status) == 0)
                    longStringsNamed = true;
                status = 0;
                fits_update_key_longstr(f, key.constData(), value.data(), comment.data(), &status);
            } else
                fits_update_key(f, TSTRING, key.constData(), value.data(), comment.data(), &status);
        } else if (type == QLatin1String("TINT")) {
            bool ok = false;
            int value = row.value.toInt(&ok, 10);
            if (!ok)
                continue;
            fits_update_key(f, TINT, key.constData(), &value, comment.data(), &status);
        } else if (type == QLatin1String("TDOUBLE")) {
            bool ok = false;
            double value = row.value.toDouble(&ok);
            if (!ok || !std::isfinite(value))  // "nan" and "inf" convert, but FITS has no card for them
                continue;
            fits_update_key(f, TDOUBLE, key.constData(), &value, comment.data(), &status);
        } else if (type == QLatin1String("TLOGICAL")) {
            int value = 0;
            if (row.value == QLatin1String("T"))
                value = 1;
            else if (row.value != QLatin1String("F"))
                continue;
            fits_update_key(f, TLOGICAL, key.constData(), &value, comment.data(), &status);
        } else {
            continue;
        }
        traceStatus(writer, status);
        if (status) {
            ++rejected;
            writeLog("TARVO | %s | %s | warning: header row %s left out: %s", __FILE__, writer, key.constData(),
                     qPrintable(cfitsioText(status)));
            fits_clear_errmsg();
        }
    }
    return rejected;
}

// ---------------------------------------------------------------------------
// Where cfitsio's bytes go
//
// cfitsio writes every byte of the file (header, data, fill); this code only
// decides where they land. cfitsio's own disk driver hands the system one
// 28800-byte slice per call, about 6000 calls for a 26-megapixel frame, which
// made a write 5 to 7 times a plain fwrite here (system calls are dear on this
// kind of VM). Building the whole file in a cfitsio memory file first was
// measured too: a fresh 52 MB buffer per file costs its page faults (over 200 ms
// a frame on this VM), and one kept for the whole run still came to 3.5 times
// fwrite and holds the frame's size in memory for good. So cfitsio writes
// through a small driver of ours instead: it gathers cfitsio's slices in a
// staging block of a few MB and hands the file one large write per block;
// what cfitsio reads back (a record it completes, the fill it checks) comes
// from the block or the file. The file itself is created and written with
// QFile, so names are taken literally (cfitsio only ever sees the token
// "tarvostream://<slot>").

class StagedFile {
public:
    static constexpr size_t kStageBytes = size_t(4) << 20;

    explicit StagedFile(QFile& file) : file_(file) { }

    bool allocate()
    {
        stage_.reset(new (std::nothrow) char[kStageBytes]);
        return bool(stage_);
    }
    const QString& error() const { return error_; }

    int seek(LONGLONG offset)
    {
        if (offset < 0)
            return SEEK_ERROR;
        pos_ = offset;
        return 0;
    }
    LONGLONG size() const { return size_; }

    int write(const void* data, long n)
    {
        if (n <= 0)
            return 0;
        const size_t bytes = size_t(n);
        const LONGLONG stageEnd = stageStart_ + LONGLONG(stageLen_);
        if (!(pos_ >= stageStart_ && pos_ <= stageEnd && size_t(pos_ - stageStart_) + bytes <= kStageBytes)) {
            // Outside the block (a record cfitsio flushes late, or a block full):
            // the block goes to the file and a new one starts here.
            if (!flush())
                return WRITE_ERROR;
            stageStart_ = pos_;
            if (bytes >= kStageBytes) {
                if (!put(pos_, static_cast<const char*>(data), bytes))
                    return WRITE_ERROR;
                advance(bytes);
                stageStart_ = pos_;
                return 0;
            }
        }
        const size_t at = size_t(pos_ - stageStart_);
        std::memcpy(stage_.get() + at, data, bytes);
        stageLen_ = std::max(stageLen_, at + bytes);
        advance(bytes);
        return 0;
    }

    int read(void* data, long n)
    {
        if (n <= 0)
            return 0;
        const size_t bytes = size_t(n);
        if (pos_ >= stageStart_ && pos_ + LONGLONG(bytes) <= stageStart_ + LONGLONG(stageLen_)) {
            std::memcpy(data, stage_.get() + (pos_ - stageStart_), bytes);
            pos_ += LONGLONG(bytes);
            return 0;
        }
        if (!flush() || !file_.seek(pos_) || file_.read(static_cast<char*>(data), qint64(bytes)) != qint64(bytes)) {
            note(QStringLiteral("read back failed"));
            return READ_ERROR;
        }
        pos_ += LONGLONG(bytes);
        return 0;
    }

    int truncate(LONGLONG size)
    {
        if (!flush() || !file_.resize(size))
            return WRITE_ERROR;
        size_ = size;
        return 0;
    }

    bool flush()
    {
        if (stageLen_ == 0)
            return error_.isEmpty();
        const bool ok = put(stageStart_, stage_.get(), stageLen_);
        stageStart_ += LONGLONG(stageLen_);
        stageLen_ = 0;
        return ok;
    }

private:
    void advance(size_t bytes)
    {
        pos_ += LONGLONG(bytes);
        size_ = std::max(size_, pos_);
    }
    bool put(LONGLONG at, const char* data, size_t bytes)
    {
        if (!error_.isEmpty())
            return false;
        errno = 0;
        if (!file_.seek(at) || file_.write(data, qint64(bytes)) != qint64(bytes)) {
            // A short write (full disk, size limit) leaves QFile without an error of its own.
            const int e = errno;
            note(file_.error() != QFileDevice::NoError ? file_.errorString()
                 : e                                   ? QString::fromLocal8Bit(std::strerror(e))
                                                       : QStringLiteral("incomplete write"));
            return false;
        }
        return true;
    }
    void note(const QString& why)
    {
        if (error_.isEmpty())
            error_ = why.isEmpty() ? QStringLiteral("write failed") : why;
    }

    QFile& file_;
    std::unique_ptr<char[]> stage_;
    LONGLONG pos_ = 0;         // where cfitsio reads or writes next
    LONGLONG size_ = 0;        // the file as cfitsio sees it, staged bytes included
    LONGLONG stageStart_ = 0;  // file offset of the block's first byte
    size_t stageLen_ = 0;
    QString error_;  // the first failure; the file is then discarded
};

// The driver's open files by slot; writers on several threads each use their own.
constexpr int kStreamSlots = 64;
std::mutex g_streamLock;
StagedFile* g_streams[kStreamSlots] = {};

StagedFile* stream(int handle)
{
    if (handle < 0 || handle >= kStreamSlots)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_streamLock);
    return g_streams[handle];
}

int streamSlot(StagedFile* s)
{
    std::lock_guard<std::mutex> lock(g_streamLock);
    for (int i = 0; i < kStreamSlots; ++i) {
        if (!g_streams[i]) {
            g_streams[i] = s;
            return i;
        }
    }
    return -1;
}

void releaseSlot(int slot)
{
    std::lock_guard<std::mutex> lock(g_streamLock);
    if (slot >= 0 && slot < kStreamSlots)
        g_streams[slot] = nullptr;
}

namespace driver {
int nothing()
{
    return 0;
}
int setOptions(int)
{
    return 0;
}
int getOptions(int* options)
{
    *options = 0;
    return 0;
}
int getVersion(int* version)
{
    *version = 10;
    return 0;
}
int checkFile(char*, char*, char*)
{
    return 0;
}
int open(char*, int, int*)
{
    return FILE_NOT_OPENED;
}  // write-only: readers use the disk driver
int create(char* name, int* handle)
{
    char* end = nullptr;
    const long slot = std::strtol(name, &end, 10);
    if (end == name || *end || !stream(int(slot)))
        return FILE_NOT_CREATED;
    *handle = int(slot);
    return 0;
}
int truncate(int h, LONGLONG size)
{
    StagedFile* s = stream(h);
    return s ? s->truncate(size) : WRITE_ERROR;
}
int close(int h)
{
    StagedFile* s = stream(h);
    return s && s->flush() ? 0 : WRITE_ERROR;
}
int remove(char*)
{
    return 0;
}  // the writer removes a failed file itself
int size(int h, LONGLONG* size)
{
    StagedFile* s = stream(h);
    if (!s)
        return READ_ERROR;
    *size = s->size();
    return 0;
}
int flush(int h)
{
    StagedFile* s = stream(h);
    return s && s->flush() ? 0 : WRITE_ERROR;
}
int seek(int h, LONGLONG offset)
{
    StagedFile* s = stream(h);
    return s ? s->seek(offset) : SEEK_ERROR;
}
int read(int h, void* data, long n)
{
    StagedFile* s = stream(h);
    return s ? s->read(data, n) : READ_ERROR;
}
int write(int h, void* data, long n)
{
    StagedFile* s = stream(h);
    return s ? s->write(data, n) : WRITE_ERROR;
}
}  // namespace driver

constexpr char kStreamPrefix[] = "tarvostream://";

bool registerStreamDriver()
{
    static const bool ok = [] {
        fits_init_cfitsio();  // its own drivers first: a later first use must not reset the table
        char prefix[sizeof kStreamPrefix];
        std::memcpy(prefix, kStreamPrefix, sizeof kStreamPrefix);
        const int status = fits_register_driver(prefix, driver::nothing, driver::nothing, driver::setOptions,
                                                driver::getOptions, driver::getVersion, driver::checkFile, driver::open,
                                                driver::create, driver::truncate, driver::close, driver::remove,
                                                driver::size, driver::flush, driver::seek, driver::read, driver::write);
        if (status)
            writeLog("TARVOERROR | %s | %s | status = %d", __FILE__, "registerStreamDriver", status);
        return status == 0;
    }();
    return ok;
}

// The temporary name an image is written under until it is complete: in the
// final file's folder (so that the move is a link within one file system),
// hidden, and not ending in ".fit", so that neither the free-name search nor a
// folder listing of frames ever takes a half-written file for a frame.
QString stagingName(const QString& path, int attempt)
{
    static std::atomic<unsigned> counter {0};
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".%1-%2-%3.part")
               .arg(QCoreApplication::applicationPid())
               .arg(counter.fetch_add(1, std::memory_order_relaxed))
               .arg(attempt);
}

// Flushes the folder entry of a file just linked, so that the name survives a
// power cut as well as the data does.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Creates the file and writes one image: cfitsio writes the header, then the
// data as `writeData` hands it samples, then its fill, all through a
// StagedFile into a temporary file beside the final one. Only a complete image
// that has reached the disk is given the final name, by a hard link that fails
// rather than replace a file of that name; a crash or a failure at any point
// before leaves no file under the final name. With `mayRename` a name taken
// meanwhile (another writer, another program) moves on to the next free one;
// without, nothing is written over it.
template <typename WriteData>
FitsWriteResult writeImage(const char* writer, QString path, bool mayRename, const FitHeaderRows& rows, int bitpix,
                           int naxis, long* naxes, WriteData writeData)
{
    if (!mayRename && QFile::exists(path))
        return failed(writer, path, QStringLiteral("a file of that name exists"));
    QFile out;
    for (int attempt = 0;; ++attempt) {
        out.setFileName(stagingName(path, attempt));  // QFile::encodeName, names taken literally
        if (out.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (attempt >= 8 || !out.exists())
            return failed(writer, path, out.errorString());
    }
    const QString staging = out.fileName();
    StagedFile staged(out);
    const auto discard = [&](const QString& why) {
        out.close();
        QFile::remove(staging);
        return failed(writer, path, why);
    };
    if (!registerStreamDriver())
        return discard(QStringLiteral("cfitsio stream driver not available"));
    if (!staged.allocate())
        return discard(QStringLiteral("out of memory"));
    const int slot = streamSlot(&staged);
    if (slot < 0)
        return discard(QStringLiteral("too many files written at once"));

    int status = 0;
    fitsfile* f = nullptr;
    const QByteArray name = kStreamPrefix + QByteArray::number(slot);
    fits_create_file(&f, name.constData(), &status);
    traceStatus(writer, status);
    int rejected = 0;
    if (!status) {
        fits_create_img(f, bitpix == 8 ? BYTE_IMG : USHORT_IMG, naxis, naxes, &status);
        traceStatus(writer, status);
    }
    if (!status) {
        rejected = writeHeaderRows(f, rows, writer);
        // The header is complete: fix where the data unit starts.
        fits_set_hdustruc(f, &status);
        traceStatus(writer, status);
    }
    if (!status) {
        writeData(f, &status);
        traceStatus(writer, status);
    }
    if (f) {
        int closeStatus = 0;
        fits_close_file(f, status ? &closeStatus : &status);
        traceStatus(writer, status);
    }
    releaseSlot(slot);
    if (status || !staged.error().isEmpty())
        return discard(staged.error().isEmpty() ? cfitsioText(status) : staged.error());
    if (::fsync(out.handle()) != 0)
        return discard(QString::fromLocal8Bit(std::strerror(errno)));
    out.close();
    if (out.error() != QFileDevice::NoError)
        return discard(out.errorString());

    for (;;) {
        const int e = moveNoReplace(staging, path);
        if (e == 0)
            break;
        if (e != EEXIST || !mayRename) {
            QFile::remove(staging);
            return failed(writer, path, QString::fromLocal8Bit(std::strerror(e)));
        }
        path = freeName(path);
    }
    syncFolder(path);
    FitsWriteResult r;
    r.ok = true;
    r.path = path;
    r.rowsRejected = rejected;
    return r;
}

// out[k] = in[k * Step] moved into the signed range (v - 32768, the sign bit
// flipped), which cfitsio then stores as it is under the header's BZERO
// 32768. Written as runs of a fixed length, which the compiler turns into
// vector code at -O2 (a plain loop runs several times slower).
template <size_t Step>
void offsetSamples(const uint16_t* __restrict in, int16_t* __restrict out, size_t n)
{
    constexpr size_t kRun = 32;
    size_t k = 0;
    for (; k + kRun <= n; k += kRun) {
        for (size_t j = 0; j < kRun; ++j)
            out[k + j] = int16_t(in[(k + j) * Step] ^ 0x8000u);
    }
    for (; k < n; ++k)
        out[k] = int16_t(in[k * Step] ^ 0x8000u);
}

template <size_t Step>
void gatherBytes(const uint8_t* __restrict in, uint8_t* __restrict out, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        out[k] = in[k * Step];
}

// Hands the image to cfitsio sample by sample (fits_write_img); cfitsio orders
// the bytes and writes the file. Only reordering (the overscan cut, the colour
// planes) and the offset of 16-bit samples happen here, in blocks that stay in
// the cache: cfitsio's own unsigned 16-bit conversion costs about as much as
// the rest of the write together, so it gets signed samples with its scaling
// switched off.
class DataWriter {
public:
    static constexpr size_t kBlockElements = size_t(1) << 16;

    DataWriter(fitsfile* f, int* status) : f_(f), status_(status) { }

    // n samples src[0], src[step], ... as the elements from `first` on.
    void samples16(size_t first, const uint16_t* src, size_t step, size_t n)
    {
        int16_t* block = buffer<int16_t>(std::min(n, kBlockElements));
        if (!block)
            return;
        if (!scalingOff_) {
            fits_set_bscale(f_, 1.0, 0.0, status_);
            scalingOff_ = true;
        }
        for (size_t done = 0; done < n && !*status_; done += kBlockElements) {
            const size_t m = std::min(kBlockElements, n - done);
            if (step == 1)
                offsetSamples<1>(src + done, block, m);
            else
                offsetSamples<3>(src + 3 * done, block, m);
            put(TSHORT, first + done, m, block);
        }
    }

    void bytes(size_t first, const uint8_t* src, size_t step, size_t n)
    {
        if (step == 1) {
            put(TBYTE, first, n, src);  // bytes are stored as they are
            return;
        }
        uint8_t* block = buffer<uint8_t>(std::min(n, kBlockElements));
        for (size_t done = 0; block && done < n && !*status_; done += kBlockElements) {
            const size_t m = std::min(kBlockElements, n - done);
            gatherBytes<3>(src + 3 * done, block, m);
            put(TBYTE, first + done, m, block);
        }
    }

    // Rows y0..y0+h, columns x0..x0+w of a 16-bit frame `stride` samples wide.
    void rect16(const uint16_t* src, size_t stride, size_t x0, size_t y0, size_t w, size_t h)
    {
        if (x0 == 0 && w == stride) {  // whole rows
            samples16(0, src + y0 * stride, 1, w * h);
            return;
        }
        for (size_t y = 0; y < h && !*status_; ++y)
            samples16(y * w, src + (y0 + y) * stride + x0, 1, w);
    }

    // Interleaved B, G, R samples -> planes R, G, B.
    template <typename T>
    void planes(const T* src, size_t pixels)
    {
        for (size_t plane = 0; plane < 3 && !*status_; ++plane) {
            const T* in = src + (2 - plane);  // R is the third value of a pixel
            if constexpr (sizeof(T) == 2)
                samples16(plane * pixels, in, 3, pixels);
            else
                bytes(plane * pixels, in, 3, pixels);
        }
    }

private:
    template <typename T>
    T* buffer(size_t n)
    {
        if (blockBytes_ < n * sizeof(T)) {
            block_.reset(new (std::nothrow) uint8_t[n * sizeof(T)]);
            blockBytes_ = block_ ? n * sizeof(T) : 0;
            if (!block_)
                *status_ = MEMORY_ALLOCATION;
        }
        return reinterpret_cast<T*>(block_.get());
    }
    void put(int type, size_t firstElement, size_t n, const void* data)
    {
        fits_write_img(f_, type, LONGLONG(firstElement) + 1, LONGLONG(n), const_cast<void*>(data), status_);
    }

    fitsfile* f_;
    int* status_;
    bool scalingOff_ = false;
    std::unique_ptr<uint8_t[]> block_;
    size_t blockBytes_ = 0;
};

bool sizeOk(int width, int height)
{
    return width > 0 && height > 0;
}

FitsWriteResult write16(const char* writer, const QString& path, bool mayRename, const FitHeaderRows& rows,
                        const uint16_t* data, size_t stride, size_t x0, size_t y0, size_t w, size_t h)
{
    long naxes[2] = {long(w), long(h)};
    return writeImage(writer, path, mayRename, rows, 16, 2, naxes,
                      [&](fitsfile* f, int* status) { DataWriter(f, status).rect16(data, stride, x0, y0, w, h); });
}

}  // namespace

int moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (!g_movesWithoutLinks.load(std::memory_order_relaxed)) {
        if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return 0;
        }
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
    }
    const int held = ::open(b.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (held < 0)
        return errno;
    ::close(held);
    if (::rename(a.constData(), b.constData()) == 0)
        return 0;
    const int e = errno;
    ::unlink(b.constData());
    return e;
}

void fitsMovesWithoutLinks(bool on)
{
    g_movesWithoutLinks.store(on, std::memory_order_relaxed);
}

void setFitsUserNotifier(std::function<void(const QString&)> notifier)
{
    std::lock_guard<std::mutex> lock(g_notifierLock);
    g_notifier = std::move(notifier);
}

FitHeaderRows fitHeaderRowsOf(FitHeader* fitHeader)
{
    if (!fitHeader)
        return FitHeaderRows();
    if (QThread::currentThread() == fitHeader->thread())
        return fitHeader->rows();
    // The rows come back through a promise rather than a blocking queued call:
    // Qt's semaphore behind that call is a hand-over the race checker cannot
    // follow. A table destroyed before it served the call gives no rows, as
    // the blocking call does.
    auto rows = std::make_shared<std::promise<FitHeaderRows>>();
    std::future<FitHeaderRows> served = rows->get_future();
    QMetaObject::invokeMethod(
        fitHeader, [rows, fitHeader] { rows->set_value(fitHeader->rows()); }, Qt::QueuedConnection);
    try {
        return served.get();
    } catch (const std::future_error&) {
        return FitHeaderRows();
    }
}

FitsWriteResult FITWrite(FitHeader* fitHeader, QString path, const uint16_t* data)
{
    return FITWrite(fitHeaderRowsOf(fitHeader), std::move(path), data);
}

FitsWriteResult FITWrite(const FitHeaderRows& rows, QString path, const uint16_t* data)
{
    return FITWriteFrame(rows, std::move(path), data, ix.imageX, ix.imageY, ix.IgnoreOverScanArea != 0,
                         ix.effectiveArea);
}

FitsWriteResult FITWriteFrame(const FitHeaderRows& rows, QString path, const uint16_t* data, uint32_t width,
                              uint32_t height, bool cropToArea, const Area& area)
{
    const char* writer = "FITWrite";
    const size_t fw = width, fh = height;
    if (!data || fw == 0 || fh == 0)
        return failed(writer, path, QStringLiteral("no frame"));
    path = freeName(path);
    size_t x0 = 0, y0 = 0, w = fw, h = fh;
    if (cropToArea) {
        // The area comes from the camera and may reach past the frame (another
        // binning, a region): cut only what lies inside.
        const Area& a = area;
        x0 = std::min<size_t>(a.startx, fw);
        y0 = std::min<size_t>(a.starty, fh);
        w = std::min<size_t>(a.sizex, fw - x0);
        h = std::min<size_t>(a.sizey, fh - y0);
        if (a.sizex == 0 || a.sizey == 0) {
            // No area to cut to (the camera reported none): the whole frame
            // is kept rather than the frame lost.
            x0 = y0 = 0;
            w = fw;
            h = fh;
            qWarning("%s: no effective area inside the frame; %s keeps the overscan", writer, qUtf8Printable(path));
            notifyUser(tr("Warn:The overscan area could not be cut, the whole frame is saved: ") + path);
        } else if (w == 0 || h == 0) {
            return failed(writer, path, QStringLiteral("the effective area lies outside the frame"));
        }
    }
    return write16(writer, path, true, rows, data, fw, x0, y0, w, h);
}

FitsWriteResult FITwrite_Common(FitHeader* fitHeader, QString path, int width, int height, const uint16_t* data)
{
    return FITwrite_Common(fitHeaderRowsOf(fitHeader), std::move(path), width, height, data);
}

FitsWriteResult FITwrite_Common(const FitHeaderRows& rows, QString path, int width, int height, const uint16_t* data)
{
    const char* writer = "FITwrite_Common";
    writeLog("TARVO | %s | %s | filename = %s", __FILE__, writer, path.toLocal8Bit().constData());
    if (!data || !sizeOk(width, height))
        return failed(writer, path, QStringLiteral("no frame"));
    path = freeName(path);
    writeLog("TARVO | %s | %s | filename = %s", __FILE__, writer, path.toLocal8Bit().constData());
    return write16(writer, path, true, rows, data, size_t(width), 0, 0, size_t(width), size_t(height));
}

FitsWriteResult FITwrite_Plain(QString path, int width, int height, const uint16_t* data)
{
    const char* writer = "FITwrite_Plain";
    if (!data || !sizeOk(width, height))
        return failed(writer, path, QStringLiteral("no frame"));
    path = freeName(path);
    return write16(writer, path, true, FitHeaderRows(), data, size_t(width), 0, 0, size_t(width), size_t(height));
}

FitsWriteResult FITwrite_Live(FitHeader* fitHeader, QString path, int width, int height, int bitsPerPixel, int channels,
                              const void* data)
{
    return FITwrite_Live(fitHeaderRowsOf(fitHeader), std::move(path), width, height, bitsPerPixel, channels, data);
}

FitsWriteResult FITwrite_Live(const FitHeaderRows& rows, QString path, int width, int height, int bitsPerPixel,
                              int channels, const void* data)
{
    const char* writer = "FITwrite_Live";
    if (!data || !sizeOk(width, height))
        return failed(writer, path, QStringLiteral("no frame"));
    if ((bitsPerPixel != 8 && bitsPerPixel != 16) || (channels != 1 && channels != 3))
        return failed(writer, path,
                      QStringLiteral("unsupported format %1 bits x %2 channels").arg(bitsPerPixel).arg(channels));
    const size_t pixels = size_t(width) * size_t(height);
    long naxes[3] = {long(width), long(height), 3};
    const int naxis = channels == 3 ? 3 : 2;
    const size_t elements = pixels * size_t(channels);

    if (bitsPerPixel == 16 && channels == 1)
        return write16(writer, path, false, rows, static_cast<const uint16_t*>(data), size_t(width), 0, 0,
                       size_t(width), size_t(height));
    return writeImage(writer, path, false, rows, bitsPerPixel, naxis, naxes, [&](fitsfile* f, int* status) {
        DataWriter out(f, status);
        if (channels == 1)
            out.bytes(0, static_cast<const uint8_t*>(data), 1, elements);
        else if (bitsPerPixel == 8)
            out.planes(static_cast<const uint8_t*>(data), pixels);
        else
            out.planes(static_cast<const uint16_t*>(data), pixels);
    });
}

// ---------------------------------------------------------------------------
// Readers

namespace {

struct FitsCloser {
    fitsfile* f = nullptr;
    ~FitsCloser()
    {
        if (f) {
            int status = 0;
            fits_close_file(f, &status);
        }
    }
};

bool fail(QString* message, const QString& path, const QString& why)
{
    if (message)
        *message = path + QStringLiteral(": ") + why;
    return false;
}

// True when the file is long enough for `bytes` of pixel data of the current
// image (a truncated file would otherwise be found only half-way through the
// read, with the buffer already overwritten).
bool dataPresent(fitsfile* f, const QString& path, LONGLONG bytes, QString* why)
{
    int status = 0;
    if (fits_is_compressed_image(f, &status))
        return true;  // cfitsio checks tiles while decompressing
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    status = 0;
    if (fits_get_hduaddrll(f, &headStart, &dataStart, &dataEnd, &status)) {
        *why = cfitsioText(status);
        return false;
    }
    // What cfitsio holds: a compressed file is read as its uncompressed bytes.
    Q_UNUSED(path);
    const LONGLONG size = f->Fptr->logfilesize;
    if (dataStart < 0 || bytes > std::numeric_limits<LONGLONG>::max() - dataStart || dataStart + bytes > size) {
        *why = QStringLiteral("truncated data");
        return false;
    }
    return true;
}

// Pixel count of up to 9 axes, or -1 when it does not fit.
LONGLONG pixelCount(int naxis, const LONGLONG* naxes)
{
    if (naxis <= 0)
        return 0;
    LONGLONG n = 1;
    for (int i = 0; i < naxis; ++i) {
        if (naxes[i] < 0)
            return -1;
        if (naxes[i] != 0 && n > std::numeric_limits<LONGLONG>::max() / naxes[i])
            return -1;
        n *= naxes[i];
    }
    return n;
}

uint32_t axisOut(LONGLONG v)
{
    return v < 0 || v > LONGLONG(std::numeric_limits<uint32_t>::max()) ? 0 : uint32_t(v);
}

}  // namespace

int FITRead_Common(FitHeader* fitHeader, const QString& path, uint32_t& width, uint32_t& height, uint32_t& bpp,
                   uint32_t& channels, void* dst, QString* message)
{
    Q_UNUSED(fitHeader);
    return FITRead_Format(path, FitsFrameFormat {ix.imageX, ix.imageY, ix.imageBpp, ix.imageChannels}, width, height,
                          bpp, channels, dst, message);
}

int FITRead_Format(const QString& path, const FitsFrameFormat& want, uint32_t& width, uint32_t& height, uint32_t& bpp,
                   uint32_t& channels, void* dst, QString* message)
{
    width = height = bpp = channels = 0;
    FitsCloser file;
    int status = 0;
    const QByteArray name = QFile::encodeName(path);
    if (fits_open_diskfile(&file.f, name.constData(), READONLY, &status)) {
        file.f = nullptr;
        fail(message, path, cfitsioText(status));
        return 1;
    }
    int bitpix = 0, naxis = 0;
    LONGLONG naxes[3] = {0, 0, 0};
    fits_get_img_paramll(file.f, 3, &bitpix, &naxis, naxes, &status);
    writeLog("KAVRINTARVO | %s | %s | imgtype = %d naxis = %d naxes = %lld %lld %lld", __FILE__, "FITRead_Common",
             bitpix, naxis, naxes[0], naxes[1], naxes[2]);
    if (status) {
        fail(message, path, cfitsioText(status));
        return 1;
    }
    // A length past 32 bits reads as 0 rather than as its low bits, which could
    // pass for the frame's size.
    width = axisOut(naxes[0]);
    height = axisOut(naxes[1]);
    bpp = bitpix > 0 ? uint32_t(bitpix) : 0;
    channels = naxis == 2 ? 1 : naxis == 3 ? axisOut(naxes[2]) : 0;
    if (naxis == 0) {
        fail(message, path, QStringLiteral("no image"));
        return 1;
    }
    if ((naxis != 2 && naxis != 3) || width == 0 || height == 0 || (naxis == 3 && channels != 3)) {
        fail(message, path, QStringLiteral("unsupported axes"));
        return 1;
    }
    if (bitpix != 8 && bitpix != 16) {
        fail(message, path, QStringLiteral("unsupported pixel type %1").arg(bitpix));
        return 1;
    }
    if (width != want.width || height != want.height || bpp != want.bpp || channels != want.channels) {
        fail(message, path,
             QStringLiteral("%1 x %2, %3 bits, %4 channels, not the camera's %5 x %6, %7 bits, %8 channels")
                 .arg(width)
                 .arg(height)
                 .arg(bpp)
                 .arg(channels)
                 .arg(want.width)
                 .arg(want.height)
                 .arg(want.bpp)
                 .arg(want.channels));
        return 1;
    }
    if (!dst) {
        fail(message, path, QStringLiteral("no buffer"));
        return 1;
    }
    const size_t pixels = size_t(width) * size_t(height);
    const size_t sampleBytes = bpp / 8;
    const LONGLONG elements = LONGLONG(pixels * channels);
    QString why;
    if (!dataPresent(file.f, path, elements * LONGLONG(sampleBytes), &why)) {
        fail(message, path, why);
        return 1;
    }
    // Read aside first: a conversion that fails half-way (scaling that
    // overflows the samples) must not leave a half-written frame behind.
    const int type = bpp == 8 ? TBYTE : TUSHORT;
    const size_t bytes = pixels * channels * sampleBytes;
    std::unique_ptr<uint8_t[]> scratchBuf(new (std::nothrow) uint8_t[bytes]);
    if (!scratchBuf) {
        fail(message, path, QStringLiteral("out of memory"));
        return 1;
    }
    if (fits_read_img(file.f, type, 1, elements, nullptr, scratchBuf.get(), nullptr, &status)) {
        fail(message, path, cfitsioText(status));
        return 1;
    }
    if (channels == 1) {
        std::memcpy(dst, scratchBuf.get(), bytes);
        return 0;
    }
    auto interleave = [pixels](auto* in, auto* out) {
        for (size_t i = 0; i < pixels; ++i) {
            out[3 * i] = in[2 * pixels + i];
            out[3 * i + 1] = in[pixels + i];
            out[3 * i + 2] = in[i];
        }
    };
    if (bpp == 8)
        interleave(scratchBuf.get(), static_cast<uint8_t*>(dst));
    else
        interleave(reinterpret_cast<const uint16_t*>(scratchBuf.get()), static_cast<uint16_t*>(dst));
    return 0;
}

bool FITRead_UshortFrame(const QString& path, uint32_t width, uint32_t height, uint16_t* dst, QString* message)
{
    {
        FitsCloser file;
        int status = 0;
        const QByteArray name = QFile::encodeName(path);
        if (fits_open_image(&file.f, name.constData(), READONLY, &status)) {
            file.f = nullptr;
            return fail(message, path, cfitsioText(status));
        }
        int bitpix = 0, naxis = 0;
        LONGLONG naxes[3] = {0, 0, 0};
        if (fits_get_img_paramll(file.f, 3, &bitpix, &naxis, naxes, &status))
            return fail(message, path, cfitsioText(status));
        if (naxis != 2 || naxes[0] != LONGLONG(width) || naxes[1] != LONGLONG(height))
            return fail(message, path,
                        QStringLiteral("%1 axes of %2 x %3, not the frame's %4 x %5")
                            .arg(naxis)
                            .arg(naxes[0])
                            .arg(naxes[1])
                            .arg(width)
                            .arg(height));
    }
    const qint64 n = qint64(width) * qint64(height);
    if (n <= 0 || n > std::numeric_limits<int>::max())
        return fail(message, path, QStringLiteral("unsupported size"));
    return FITRead_Ushort(nullptr, path, int(n), dst, message);
}

bool FITRead_Ushort(FitHeader* fitHeader, const QString& path, int n, uint16_t* dst, QString* message)
{
    Q_UNUSED(fitHeader);
    if (n <= 0 || !dst)
        return fail(message, path, QStringLiteral("nothing to read"));
    FitsCloser file;
    int status = 0;
    const QByteArray name = QFile::encodeName(path);
    if (fits_open_diskfile(&file.f, name.constData(), READONLY, &status)) {
        file.f = nullptr;
        return fail(message, path, cfitsioText(status));
    }
    // The first image that has pixels: the primary one, or the first extension
    // (as cfitsio's image opening does).
    int bitpix = 0, naxis = 0;
    LONGLONG naxes[9] = {};
    for (;;) {
        int hduType = 0;
        fits_get_hdu_type(file.f, &hduType, &status);
        if (!status && hduType == IMAGE_HDU) {
            fits_get_img_paramll(file.f, 9, &bitpix, &naxis, naxes, &status);
            if (!status && naxis > 0)
                break;
        }
        if (status)
            return fail(message, path, cfitsioText(status));
        if (fits_movrel_hdu(file.f, 1, nullptr, &status))
            return fail(message, path, QStringLiteral("no image"));
    }
    if (naxis > 9)
        return fail(message, path, QStringLiteral("unsupported axes"));
    const LONGLONG pixels = pixelCount(naxis, naxes);
    if (pixels < 0)
        return fail(message, path, QStringLiteral("unsupported axes"));
    if (pixels < n)
        return fail(message, path, QStringLiteral("the image holds %1 pixels, %2 wanted").arg(pixels).arg(n));
    QString why;
    if (!dataPresent(file.f, path, LONGLONG(n) * (std::abs(bitpix) / 8), &why))
        return fail(message, path, why);
    // Into a scratch buffer first: a value that does not fit (negative
    // samples of signed data) fails the read after cfitsio has written part
    // of the buffer, and the caller's must stay as it was.
    std::unique_ptr<uint16_t[]> scratch(new (std::nothrow) uint16_t[size_t(n)]);
    if (!scratch)
        return fail(message, path, QStringLiteral("out of memory"));
    if (fits_read_img(file.f, TUSHORT, 1, n, nullptr, scratch.get(), nullptr, &status))
        return fail(message, path, cfitsioText(status));
    std::copy(scratch.get(), scratch.get() + n, dst);
    return true;
}
