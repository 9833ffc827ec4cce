/*
 * Builds the file names of a plan, converts exposures to slider settings and does the arithmetic
 * on frames. The three image functions split their work by rows through forRows, so each stripe
 * touches only its own rows.
 */
#include "planner/planFrames.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "app/ixState.h"
#include "image/parallelStripes.h"

QString biasLibraryPath(const QByteArray& camId)
{
    return QStringLiteral("./Bias/%1.fit").arg(safeNamePart(QString::fromLocal8Bit(camId)));
}

QString darkLibraryPath(const QByteArray& camId, int bin, int expMs, int gain)
{
    return QStringLiteral("./Black/%1-BIN%2-EXP%3-GAIN%4.fit")
        .arg(safeNamePart(QString::fromLocal8Bit(camId)))
        .arg(bin)
        .arg(expMs)
        .arg(gain);
}

QString planFrameFileName(const QString& fileName, int task, int exposure, const QString& unit, int frame, int cfw,
                          int loopNum, int loop)
{
    QString name =
        QStringLiteral("%1-%2-%3%4-%5-CFW%6").arg(fileName).arg(task).arg(exposure).arg(unit).arg(frame).arg(cfw);
    if (loopNum != 1)
        name += QStringLiteral("-Loop%1").arg(loop);
    return name + QStringLiteral(".fit");
}

PlanExposure planExposure(int expMs)
{
    const int ms = std::clamp(expMs, 0, kPlanMaxExpMs);
    // 1000 ms stays in milliseconds, 1500 ms becomes 1 s, and 0 or a negative time becomes 1 ms.
    if (ms <= 1000)
        return {singleframe::ExpUnit::Milliseconds, std::max(ms, 1)};
    return {singleframe::ExpUnit::Seconds, std::clamp(ms / 1000, 1, 10000)};
}

namespace {

constexpr int kRowsPerStripe = 256;  // rows of one parallel stripe

// f(rowBegin, rowEnd) over the rows of an image, in stripes on OpenCV's threads.
template <typename F>
void forRows(int rows, F&& f)
{
    stripes::forEach(size_t(rows), kRowsPerStripe, [&](size_t b, size_t e) { f(int(b), int(e)); });
}

}  // namespace

void subtractClamped(cv::Mat& frame, const cv::Mat& sub)
{
    // Unsigned saturation: a bias above the sample gives 0, not a wrap.
    forRows(frame.rows, [&](int b, int e) {
        // A row range shares the frame's pixels, so the result lands in the frame itself.
        cv::Mat part = frame.rowRange(b, e);
        cv::subtract(part, sub.rowRange(b, e), part);
    });
}

void accumulateFrame(cv::Mat& acc, const cv::Mat& frame)
{
    forRows(frame.rows, [&](int b, int e) {
        cv::Mat part = acc.rowRange(b, e);
        // A 32-bit float holds whole numbers exactly up to 16777216, enough for 256 frames at
        // 65535 (16776960).
        cv::accumulate(frame.rowRange(b, e), part);
    });
}

void averageFrames(const cv::Mat& acc, int count, cv::Mat& out)
{
    // Allocated before the stripes start, since they all write into this one image.
    out.create(acc.size(), CV_16UC1);
    forRows(acc.rows, [&](int b, int e) {
        cv::Mat part = out.rowRange(b, e);
        acc.rowRange(b, e).convertTo(part, CV_16U, 1.0 / count);
    });
}
