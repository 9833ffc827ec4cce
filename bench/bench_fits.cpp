// Writing a 26-megapixel 16-bit frame as FITS (the writer flushes each file to
// the disk before naming it), against fwrite + fsync of the same bytes to the
// same folder. BM_FitsVsFwrite alternates the writer, fwrite and,
// for comparison, two other ways of letting cfitsio write every byte: its own
// disk driver fed with offset signed samples (scaling off, one fits_write_img),
// and a cfitsio memory file of the whole file, pre-sized and new for each
// file, fed like the writer and written out with one fwrite (these two are
// not flushed to the disk, so they are only comparable among themselves). A warm-up round
// goes first so the page cache and the allocator are warm; it reports each
// median and the ratios to fwrite. The other benchmarks time one kind alone.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include <fitsio.h>

#include "image/fitHeaderRows.h"
#include "image/fitsFile.h"

namespace {

constexpr int kWidth = 6252;
constexpr int kHeight = 4176;  // 26.1 megapixels

const std::vector<uint16_t>& frame()
{
    static const std::vector<uint16_t> data = [] {
        std::vector<uint16_t> v(size_t(kWidth) * kHeight);
        uint32_t x = 1;
        for (auto& s : v) {
            x = x * 1664525u + 1013904223u;
            s = uint16_t(x >> 16);
        }
        return v;
    }();
    return data;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir::currentPath() + "/bench_fits-XXXXXX");
    return dir;
}

using Clock = std::chrono::steady_clock;

double writeFits(const FitHeaderRows& rows)
{
    const QString path = folder().path() + "/frame.fit";
    QFile::remove(path);
    const auto t0 = Clock::now();
    const FitsWriteResult r = FITwrite_Common(rows, path, kWidth, kHeight, frame().data());
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return r.ok ? s : -1;
}

double writeRaw()
{
    const QString path = folder().path() + "/frame.raw";
    QFile::remove(path);
    const auto& data = frame();
    const QByteArray name = QFile::encodeName(path);
    const auto t0 = Clock::now();
    FILE* f = std::fopen(name.constData(), "wb");
    if (!f)
        return -1;
    const size_t n = std::fwrite(data.data(), sizeof(uint16_t), data.size(), f);
    // On the disk, as the writer's files are: without the flush this measures the page cache.
    const bool synced = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    const bool ok = std::fclose(f) == 0 && n == data.size() && synced;
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return ok ? s : -1;
}

// cfitsio given the samples (offset into the signed range, scaling off). The
// offset copy goes to a buffer touched beforehand, so only cfitsio's own
// writing differs from the writer's.
double writeFitsSamples()
{
    const QString path = folder().path() + "/samples.fit";
    QFile::remove(path);
    const auto& data = frame();
    static std::vector<int16_t> offset(data.size());
    const auto t0 = Clock::now();
    for (size_t i = 0; i + 32 <= data.size(); i += 32) {
        for (size_t j = 0; j < 32; ++j)
            offset[i + j] = int16_t(data[i + j] ^ 0x8000u);
    }
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {kWidth, kHeight};
    fits_create_diskfile(&f, QFile::encodeName(path).constData(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    fits_set_bscale(f, 1.0, 0.0, &status);
    fits_write_img(f, TSHORT, 1, LONGLONG(offset.size()), offset.data(), &status);
    fits_close_file(f, &status);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return status ? -1 : s;
}

// The whole file built in a cfitsio memory file (header, data, fill), then
// one fwrite of it. The buffer is new for each file, as a writer that keeps
// no frame-sized memory between files would have it.
double writeFitsMemfile()
{
    const QString path = folder().path() + "/memfile.fit";
    QFile::remove(path);
    const auto& data = frame();
    static std::vector<int16_t> block(size_t(1) << 16);
    const auto t0 = Clock::now();
    const size_t dataBytes = (data.size() * 2 + 2879) / 2880 * 2880;
    size_t size = 2 * 2880 + dataBytes;
    void* buffer = std::malloc(size);
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {kWidth, kHeight};
    fits_create_memfile(&f, &buffer, &size, dataBytes, std::realloc, &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    fits_set_hdustruc(f, &status);
    LONGLONG head = 0, start = 0, end = 0;
    fits_get_hduaddrll(f, &head, &start, &end, &status);
    fits_set_bscale(f, 1.0, 0.0, &status);
    for (size_t i = 0; i < data.size() && !status; i += block.size()) {
        const size_t n = std::min(block.size(), data.size() - i);
        for (size_t j = 0; j < n; ++j)
            block[j] = int16_t(data[i + j] ^ 0x8000u);
        fits_write_img(f, TSHORT, LONGLONG(i) + 1, LONGLONG(n), block.data(), &status);
    }
    fits_close_file(f, &status);
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    const bool ok = out && std::fwrite(buffer, 1, size_t(end), out) == size_t(end);
    if (out)
        std::fclose(out);
    std::free(buffer);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return status || !ok ? -1 : s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_FitsWrite26MP(benchmark::State& state)
{
    const FitHeaderRows rows = FitHeaderRows::defaults();
    writeFits(rows);  // warm-up
    for (auto _ : state) {
        const double s = writeFits(rows);
        if (s < 0) {
            state.SkipWithError("FITS write failed");
            break;
        }
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame().size() * 2));
}
BENCHMARK(BM_FitsWrite26MP)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Fwrite26MP(benchmark::State& state)
{
    writeRaw();
    for (auto _ : state) {
        const double s = writeRaw();
        if (s < 0) {
            state.SkipWithError("fwrite failed");
            break;
        }
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame().size() * 2));
}
BENCHMARK(BM_Fwrite26MP)->UseManualTime()->Unit(benchmark::kMillisecond);

// Runs `pairs` alternated FITS / fwrite writes and reports both medians (ms)
// and FITS over fwrite.
void BM_FitsVsFwrite(benchmark::State& state)
{
    const int pairs = int(state.range(0));
    const FitHeaderRows rows = FitHeaderRows::defaults();
    writeFits(rows);
    writeRaw();
    writeFitsSamples();
    writeFitsMemfile();
    for (auto _ : state) {
        std::vector<double> fits, raw, samples, memfile;
        for (int i = 0; i < pairs; ++i) {
            fits.push_back(writeFits(rows));
            raw.push_back(writeRaw());
            samples.push_back(writeFitsSamples());
            memfile.push_back(writeFitsMemfile());
        }
        if (*std::min_element(fits.begin(), fits.end()) < 0 || *std::min_element(raw.begin(), raw.end()) < 0 ||
            *std::min_element(samples.begin(), samples.end()) < 0 ||
            *std::min_element(memfile.begin(), memfile.end()) < 0) {
            state.SkipWithError("a write failed");
            break;
        }
        const double mf = median(fits), mr = median(raw), ms = median(samples), mm = median(memfile);
        state.SetIterationTime(mf);
        state.counters["fits_median_ms"] = mf * 1000;
        state.counters["fwrite_median_ms"] = mr * 1000;
        state.counters["fits_over_fwrite"] = mf / mr;
        state.counters["target"] = 1.5;  // the durable writer against fwrite + fsync
        state.counters["samples_median_ms"] = ms * 1000;
        state.counters["samples_over_fwrite"] = ms / mr;
        state.counters["memfile_median_ms"] = mm * 1000;
        state.counters["memfile_over_fwrite"] = mm / mr;
    }
    for (const char* name : {"/frame.fit", "/frame.raw", "/samples.fit", "/memfile.fit"})
        QFile::remove(folder().path() + name);
}
BENCHMARK(BM_FitsVsFwrite)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
