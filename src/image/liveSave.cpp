/*
 * Names and encodes the pictures saved from the live stream. The path functions work on strings
 * and the disk alone, so their results can be chained, while writeSnapshot checks a frame, brings
 * it to the depth its format takes and passes it to OpenCV. Calibration frames go another way:
 * accumulate runs once per frame over sums the caller has zeroed, and average then divides them by
 * the frame count. The sums belong to the caller, and no state is kept between calls.
 */
#include "image/liveSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <vector>

#include "app/ixState.h"

#include "image/parallelStripes.h"

namespace livesave {

namespace {
constexpr size_t kStripeSamples = size_t(1) << 16;
}

QString captureFolder(const QString& sub)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString folder = desktop + QStringLiteral("/TARVO Captures");
    if (!sub.isEmpty())
        folder += QLatin1Char('/') + sub;
    // mkpath also succeeds when the folder is already there, so an empty result means a real
    // failure.
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

QString snapshotName(const QString& model, const QDateTime& when, const QString& format)
{
    // The time goes down to the second: two snapshots of one model and format within it get the
    // same name, which freeName can tell apart.
    return safeNamePart(model) + QLatin1Char('-') + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.') +
           format.toLower();
}

QString calibrationName(const QString& model, const QString& bitsText, uint32_t width, uint32_t height,
                        double exposureUs, double gain, double offset, double temperature, int repeat)
{
    // A sensor that reads no temperature gives NaN: 0 is written, as for a
    // camera without a sensor, rather than whatever the conversion makes of it.
    const double t = std::isfinite(temperature) ? std::trunc(temperature) : 0.0;
    // Each arg call fills the lowest markers still open, so the calls must keep the markers'
    // order. An exposure of 1500 us reads 1.5, one of 1000 s reads 1e+06.
    return QStringLiteral("%1_%2_%3x%4_Exp%5ms_Gain%6_Offset%7_Temp%8C_Repeat%9.fit")
        .arg(safeNamePart(model), safeNamePart(bitsText))
        .arg(width)
        .arg(height)
        .arg(QString::number(exposureUs / 1000.0, 'g', 6), QString::number(gain, 'g', 6),
             QString::number(offset, 'g', 6))
        .arg(qint64(t))
        .arg(repeat);
}

QString freeName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString dir = info.path() + QLatin1Char('/');
    // Everything before the last dot, since calibration names can hold dots of their own: a.b.fit
    // becomes a.b-1.fit.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = dir + base + QLatin1Char('-') + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString withFormatSuffix(const QString& path, const QString& format)
{
    struct Known {
        const char* format;
        QStringList suffixes;  // the first is appended
    };
    static const Known kKnown[] = {
        {"FIT", {"fit", "fits", "fts"}}, {"BMP", {"bmp"}},          {"JPG", {"jpg", "jpeg"}}, {"PNG", {"png"}},
        {"TIF", {"tif", "tiff"}},        {"TIFF", {"tiff", "tif"}},
    };
    for (const Known& k : kKnown) {
        if (format.compare(QLatin1String(k.format), Qt::CaseInsensitive) != 0)
            continue;
        // Only the text after the last dot counts as the suffix: for FIT, night.FTS stays while
        // shot.5 becomes shot.5.fit.
        if (k.suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
            return path;
        return path + QLatin1Char('.') + k.suffixes.first();
    }
    return path;
}

cv::Mat eightBitImage(const uint8_t* frame, uint32_t width, uint32_t height, uint32_t bpp, uint32_t channels,
                      cv::Mat& scratch)
{
    const int w = int(width), h = int(height), cn = int(channels);
    // No copy for 8 bits: the result points into the frame, which must outlive it.
    if (bpp != 16)
        return cv::Mat(h, w, CV_8UC(cn), const_cast<uint8_t*>(frame));
    scratch.create(h, w, CV_8UC(cn));
    const size_t n = size_t(w) * h * cn;
    uint8_t* o = scratch.data;
    // A sample of 0x12CD lies in memory as CD 12, so the odd byte gives 0x12.
    stripes::forEach(n, kStripeSamples, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i)
            o[i] = frame[2 * i + 1];
    });
    return scratch;
}

bool writeSnapshot(const QString& path, const QString& format, const uint8_t* frame, uint32_t width, uint32_t height,
                   uint32_t bpp, uint32_t channels, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!frame || width == 0 || height == 0 || (bpp != 8 && bpp != 16) || (channels != 1 && channels != 3))
        return fail(QStringLiteral("no frame to save"));
    const int w = int(width), h = int(height), cn = int(channels);
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        std::vector<int> params;
        cv::Mat image;
        const cv::Mat view(h, w, bpp == 16 ? CV_16UC(cn) : CV_8UC(cn), const_cast<uint8_t*>(frame));
        // These comparisons are case-sensitive, unlike withFormatSuffix, and choose only depth and
        // parameters; imwrite picks the encoder from the path's suffix, so the two must agree.
        if (format == QLatin1String("TIFF") || format == QLatin1String("TIF")) {
            image = view;
            params = {cv::IMWRITE_TIFF_COMPRESSION, 1};
        } else {
            if (format == QLatin1String("JPG"))
                params = {cv::IMWRITE_JPEG_QUALITY, 100};
            else if (format == QLatin1String("PNG"))
                params = {cv::IMWRITE_PNG_COMPRESSION, 0};
            else if (format != QLatin1String("BMP"))
                return fail(QStringLiteral("unknown format %1").arg(format));
            // The 8-bit picture of a 16-bit frame is its high bytes.
            cv::Mat scratch;
            // image shares scratch's counted buffer, so the pixels survive the end of this block.
            image = eightBitImage(frame, width, height, bpp, channels, scratch);
        }
        if (!cv::imwrite(name, image, params))
            return fail(QStringLiteral("the encoder refused %1").arg(path));
    } catch (const cv::Exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}

void accumulate(uint32_t* sums, const uint8_t* frame, size_t samples, uint32_t bpp)
{
    // The 32-bit sums hold 65537 frames of full-scale 16-bit samples (65535 * 65537 = 2^32 - 1);
    // one more could wrap them.
    stripes::forEach(samples, kStripeSamples, [&](size_t b, size_t e) {
        if (bpp == 16) {
            for (size_t i = b; i < e; ++i)
                sums[i] += uint32_t(frame[2 * i]) | (uint32_t(frame[2 * i + 1]) << 8);
        } else {
            for (size_t i = b; i < e; ++i)
                sums[i] += frame[i];
        }
    });
}

void average(const uint32_t* sums, size_t samples, uint32_t bpp, uint32_t n, uint8_t* out)
{
    // A count of 0 would divide by zero below.
    if (n == 0)
        n = 1;
    stripes::forEach(samples, kStripeSamples, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            // A sum of 1000 over 3 frames gives 333, stored for 16 bits as the bytes 4D 01.
            const uint32_t v = sums[i] / n;
            if (bpp == 16) {
                out[2 * i] = uint8_t(v);
                out[2 * i + 1] = uint8_t(v >> 8);
            } else {
                out[i] = uint8_t(v);
            }
        }
    });
}

}  // namespace livesave
