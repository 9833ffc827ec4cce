#pragma once
// FITS image files through cfitsio: the three writers (single frames, frames of
// a given size, live frames of any depth and channel count) and the two
// readers (calibration frames for the live stream, 16-bit library frames for
// the planner).
//
// Each writer and reader takes the header editor first, as every caller holds
// it; the writers read its header rows at the moment of the call (on the GUI
// thread, also when called from a worker), the readers do not use it. Writers
// also take a plain row list, for tests and for callers that copied the rows.
//
// Three-channel frames are interleaved B, G, R in memory and stored as three
// planes R, G, B. Unsigned 16-bit images are stored as BITPIX 16 with BZERO
// 32768, as FITS requires.

#include <QString>

#include <cstdint>
#include <functional>

#include "app/ixState.h"
#include "image/fitHeaderRows.h"

class FitHeader;

struct FitsWriteResult {
    bool ok = false;
    QString path;          // the name written (after an automatic rename)
    QString error;         // why nothing was written; empty when ok
    int rowsRejected = 0;  // header rows cfitsio refused (traced, left out)
};

// Where the writers' notices to the user go (the automatic rename, a file
// that could not be written): the main window shows them in its status label.
// The handler always runs on the GUI thread; notices from a worker thread are
// queued to it. Without a handler notices only go to the run log.
void setFitsUserNotifier(std::function<void(const QString&)> notifier);

// Gives the file `from` the name `to` unless a file of that name exists (then
// EEXIST, and nothing changes); 0 when moved, else the errno. One atomic
// rename where the file system has it, else a hard link and an unlink. A file
// system with neither (old FAT drivers) has the name taken first by creating
// an empty file of it exclusively, so that a file another program gives that
// name meanwhile is never replaced, and the file renamed over that one of its
// own; only a crash between the two leaves the empty file under the name.
// The writers give their finished files their names with it.
int moveNoReplace(const QString& from, const QString& to);

// For tests: moveNoReplace works as on a file system with neither no-replace
// renames nor hard links.
void fitsMovesWithoutLinks(bool on);

// The header rows of the editor, read on the GUI thread (a worker thread
// waits for them). A null editor gives no rows.
FitHeaderRows fitHeaderRowsOf(FitHeader* fitHeader);

// imageX x imageY samples of ix, cut to ix.effectiveArea (clipped to the frame)
// when ix.IgnoreOverScanArea is set. An existing name gets "-2" before its
// last "." until it is free, with a notice to the user.
FitsWriteResult FITWrite(FitHeader* fitHeader, QString path, const uint16_t* data);
FitsWriteResult FITWrite(const FitHeaderRows& rows, QString path, const uint16_t* data);

// width x height samples, cut to `area` (clipped to the frame) when
// cropToArea is set; renames like FITWrite. For a worker thread that took the
// frame and its geometry on the GUI thread.
FitsWriteResult FITWriteFrame(const FitHeaderRows& rows, QString path, const uint16_t* data, uint32_t width,
                              uint32_t height, bool cropToArea, const Area& area);

// width x height 16-bit samples with no header rows; renames like FITWrite.
// The planner's folder test writes with it.
FitsWriteResult FITwrite_Plain(QString path, int width, int height, const uint16_t* data);

// width x height 16-bit samples; renames like FITWrite.
FitsWriteResult FITwrite_Common(FitHeader* fitHeader, QString path, int width, int height, const uint16_t* data);
FitsWriteResult FITwrite_Common(const FitHeaderRows& rows, QString path, int width, int height, const uint16_t* data);

// bitsPerPixel 8 or 16, channels 1 or 3 (interleaved B, G, R). Never renames:
// an existing file is left as it is and nothing is written.
FitsWriteResult FITwrite_Live(FitHeader* fitHeader, QString path, int width, int height, int bitsPerPixel, int channels,
                              const void* data);
FitsWriteResult FITwrite_Live(const FitHeaderRows& rows, QString path, int width, int height, int bitsPerPixel,
                              int channels, const void* data);

// Reads a primary image of the current frame format (ix.imageX, imageY,
// imageBpp, imageChannels) into dst: bytes or native 16-bit samples, colour
// interleaved B, G, R. The out-parameters give the file's format whenever its
// header could be read (0 otherwise). Returns 0 when read, 1 when the format
// differs or the file cannot be used; dst is then untouched and *message (when
// given) says why.
int FITRead_Common(FitHeader* fitHeader, const QString& path, uint32_t& width, uint32_t& height, uint32_t& bpp,
                   uint32_t& channels, void* dst, QString* message = nullptr);

// A frame's geometry and sample format, as a reader expects it.
struct FitsFrameFormat {
    uint32_t width = 0, height = 0, bpp = 0, channels = 0;
};
// As FITRead_Common, against the given format instead of ix's: the live
// stream rewrites ix.imageX and its siblings with every frame on its own
// thread, so the GUI thread passes the format the stream published.
int FITRead_Format(const QString& path, const FitsFrameFormat& want, uint32_t& width, uint32_t& height, uint32_t& bpp,
                   uint32_t& channels, void* dst, QString* message = nullptr);

// Reads the first n pixels of the file's first image as unsigned 16-bit
// samples into dst (cfitsio converts other pixel types). Reads nothing unless
// the image holds at least n pixels. Returns false, with *message when given,
// when nothing usable was read.
bool FITRead_Ushort(FitHeader* fitHeader, const QString& path, int n, uint16_t* dst, QString* message = nullptr);

// Reads a library frame: a two-axis image of exactly width x height pixels, as
// unsigned 16-bit samples. False, with dst untouched and *message when given,
// for any other size or an unreadable file.
bool FITRead_UshortFrame(const QString& path, uint32_t width, uint32_t height, uint16_t* dst,
                         QString* message = nullptr);
