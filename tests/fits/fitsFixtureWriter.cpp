// Writes one FITS file per writer and (bits, channels), with the header rows a
// capture carries and with those a live snapshot carries, into the folder
// given, plus manifest.json: for each file its expected shape, type, BZERO,
// the expected pixels (raw little-endian, in the file's plane order) and a few
// header cards. check_fits.py reads them back with astropy and fitsverify.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

#include "image/fitHeaderRows.h"
#include "image/fitsFile.h"
#include "app/ixState.h"

namespace {

// Samples spanning the whole range, the ends and the sign boundary included.
std::vector<uint16_t> pattern16(size_t n)
{
    std::vector<uint16_t> v(n);
    uint32_t x = 12345;
    const uint16_t edges[] = {0, 65535, 32767, 32768, 1, 65534};
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = i < 6 ? edges[i] : uint16_t(x >> 16);
    }
    return v;
}

std::vector<uint8_t> pattern8(size_t n)
{
    std::vector<uint8_t> v(n);
    const auto w = pattern16(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(w[i] >> 8);
    return v;
}

// Interleaved B, G, R -> planes R, G, B, as the file holds them.
template <typename T>
std::vector<T> planes(const std::vector<T>& bgr, size_t pixels)
{
    std::vector<T> out(bgr.size());
    for (size_t i = 0; i < pixels; ++i) {
        out[i] = bgr[3 * i + 2];
        out[pixels + i] = bgr[3 * i + 1];
        out[2 * pixels + i] = bgr[3 * i];
    }
    return out;
}

template <typename T>
bool writeRaw(const QString& path, const std::vector<T>& v)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(v.data()),
                                                   qint64(v.size() * sizeof(T))) == qint64(v.size() * sizeof(T));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    const int w = 37, h = 23;
    const size_t px = size_t(w) * h;

    // A capture: the table filled from the camera and the frame.
    ix.pixelWidthUM = 3.76;
    ix.pixelHeightUM = 3.76;
    ix.camModel = QStringLiteral("KAVRIN600MC");
    ix.Bits = 16;
    ix.imageX = w;
    ix.imageY = h;
    ix.dateObs = QStringLiteral("2024-03-01T21:04:05.123");
    ix.ExpTime.value = 2500000;
    ix.Gain.available = 1;
    ix.Gain.value = 30;
    ix.Offset.available = 1;
    ix.Offset.value = 10;
    ix.canCooler = 1;
    ix.targetTemp = -10;
    ix.currentTemp = -9.84;
    ix.binx = ix.biny = 1;
    ix.frameRecord.dateObs = ix.dateObs;
    ix.frameRecord.exposureUs = ix.ExpTime.value;
    ix.frameRecord.hasGain = ix.frameRecord.hasOffset = ix.frameRecord.hasTemperature = true;
    ix.frameRecord.gain = ix.Gain.value;
    ix.frameRecord.offset = ix.Offset.value;
    ix.frameRecord.targetTemp = ix.targetTemp;
    ix.frameRecord.currentTemp = ix.currentTemp;
    ix.frameRecord.binx = ix.frameRecord.biny = 1;
    FitHeaderRows capture = FitHeaderRows::defaults();
    capture.applyCameraInfo(ix);
    capture.applyFrameInfo(ix);
    capture.setValue(QStringLiteral("OBJECT"), QStringLiteral("M42"));
    // Rows that must not spoil the file: one cfitsio refuses, one that would
    // contradict the image's own cards.
    capture.append({QStringLiteral("A=B"), QStringLiteral("1"), QStringLiteral("TINT"), QString()});
    capture.append({QStringLiteral("BITPIX"), QStringLiteral("sixteen"), QStringLiteral("TSTRING"), QString()});
    capture.append({QStringLiteral("NAXIS3"), QStringLiteral("7"), QStringLiteral("TINT"), QString()});
    // A live snapshot: the rows as loaded, no frame values, no date.
    const FitHeaderRows live = FitHeaderRows::defaults();

    QJsonArray manifest;
    bool ok = true;
    auto add = [&](const QString& name, const FitsWriteResult& r, const QString& expected, QJsonArray shape,
                   const char* dtype, bool bzero, bool isCapture) {
        if (!r.ok || QFileInfo(r.path).fileName() != name) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(r.error));
            ok = false;
        }
        QJsonObject cards;
        if (isCapture) {
            cards["EXPTIME"] = 2.5;
            cards["GAIN"] = 30;
            cards["CCD-TEMP"] = -9.8;
            cards["DATE-OBS"] = QStringLiteral("2024-03-01T21:04:05.123");
            cards["OBJECT"] = QStringLiteral("M42");
        }
        cards["SWCREATE"] = QStringLiteral("TARVO_Qt");
        manifest.append(QJsonObject {{"file", name},
                                     {"expected", expected},
                                     {"shape", shape},
                                     {"dtype", dtype},
                                     {"bzero", bzero},
                                     {"cards", cards},
                                     {"nodate", !isCapture}});
    };

    const auto d16 = pattern16(px * 3);
    const auto d8 = pattern8(px * 3);
    const std::vector<uint16_t> mono16(d16.begin(), d16.begin() + long(px));
    const std::vector<uint8_t> mono8(d8.begin(), d8.begin() + long(px));
    ok &= writeRaw(dir + "/mono16.raw", mono16);
    ok &= writeRaw(dir + "/mono8.raw", mono8);
    ok &= writeRaw(dir + "/colour16.raw", planes(d16, px));
    ok &= writeRaw(dir + "/colour8.raw", planes(d8, px));

    // Cut of the effective area (5, 3, 20, 10): what FITWrite writes with the overscan left out.
    std::vector<uint16_t> cut;
    for (int y = 3; y < 13; ++y)
        for (int x = 5; x < 25; ++x)
            cut.push_back(mono16[size_t(y) * w + x]);
    ok &= writeRaw(dir + "/cut16.raw", cut);

    for (bool isCapture : {true, false}) {
        const FitHeaderRows& rows = isCapture ? capture : live;
        const QString tag = isCapture ? "capture" : "live";
        QString n;
        n = "live_" + tag + "_8x1.fit";
        add(n, FITwrite_Live(rows, dir + "/" + n, w, h, 8, 1, mono8.data()), "mono8.raw", {h, w}, "uint8", false,
            isCapture);
        n = "live_" + tag + "_16x1.fit";
        add(n, FITwrite_Live(rows, dir + "/" + n, w, h, 16, 1, mono16.data()), "mono16.raw", {h, w}, "uint16", true,
            isCapture);
        n = "live_" + tag + "_8x3.fit";
        add(n, FITwrite_Live(rows, dir + "/" + n, w, h, 8, 3, d8.data()), "colour8.raw", {3, h, w}, "uint8", false,
            isCapture);
        n = "live_" + tag + "_16x3.fit";
        add(n, FITwrite_Live(rows, dir + "/" + n, w, h, 16, 3, d16.data()), "colour16.raw", {3, h, w}, "uint16", true,
            isCapture);
        n = "common_" + tag + "_16x1.fit";
        add(n, FITwrite_Common(rows, dir + "/" + n, w, h, mono16.data()), "mono16.raw", {h, w}, "uint16", true,
            isCapture);
        ix.IgnoreOverScanArea = 0;
        n = "frame_" + tag + "_16x1.fit";
        add(n, FITWrite(rows, dir + "/" + n, mono16.data()), "mono16.raw", {h, w}, "uint16", true, isCapture);
        ix.IgnoreOverScanArea = 1;
        ix.effectiveArea = Area {5, 3, 20, 10};
        n = "frame_" + tag + "_cut_16x1.fit";
        add(n, FITWrite(rows, dir + "/" + n, mono16.data()), "cut16.raw", {10, 20}, "uint16", true, isCapture);
        ix.IgnoreOverScanArea = 0;
    }

    // Many of cfitsio's 28800-byte slices and, in colour, more than one of the writer's 4 MB
    // staging blocks, in sizes that divide neither.
    {
        const int lw = 1301, lh = 907;
        const size_t lpx = size_t(lw) * lh;
        const auto big = pattern16(lpx * 3);
        const std::vector<uint16_t> bigMono(big.begin(), big.begin() + long(lpx));
        ok &= writeRaw(dir + "/big_mono16.raw", bigMono);
        ok &= writeRaw(dir + "/big_colour16.raw", planes(big, lpx));
        ix.imageX = lw;
        ix.imageY = lh;
        QString n = "frame_capture_big_16x1.fit";
        add(n, FITWrite(capture, dir + "/" + n, bigMono.data()), "big_mono16.raw", {lh, lw}, "uint16", true, true);
        n = "live_live_big_16x3.fit";
        add(n, FITwrite_Live(live, dir + "/" + n, lw, lh, 16, 3, big.data()), "big_colour16.raw", {3, lh, lw}, "uint16",
            true, false);
    }

    QFile m(dir + "/manifest.json");
    if (!m.open(QIODevice::WriteOnly) || m.write(QJsonDocument(manifest).toJson()) < 0)
        ok = false;
    return ok ? 0 : 1;
}
