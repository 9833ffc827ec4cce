#include "image/videoShowThread.h"

#include <QFile>

#include <opencv2/videoio.hpp>

#include "app/ixState.h"
#include "app/logging.h"

namespace {
constexpr int kFallbackFps = 25;  // frames per second of a file that gives no usable rate
constexpr int kStopCheckMs = 10;  // longest sleep between two looks at the stop flag
}  // namespace

int videoFramePeriodMs(double fps)
{
    const int rate = fps >= 1.0 && fps < 1.0e6 ? int(fps) : kFallbackFps;
    return 1000 / rate;
}

VideoShowThread::VideoShowThread(QObject* parent) : WorkerThread(parent) { }

void VideoShowThread::stopAndWait()
{
    stopFlag.store(true, std::memory_order_release);
    wait();
}

bool VideoShowThread::pause(int ms) const
{
    for (int left = ms; left > 0; left -= kStopCheckMs) {
        if (stopFlag.load(std::memory_order_acquire))
            return false;
        QThread::msleep(unsigned(std::min(left, kStopCheckMs)));
    }
    return !stopFlag.load(std::memory_order_acquire);
}

void VideoShowThread::run()
{
    const std::string name = QFile::encodeName(fileName).toStdString();
    bool reported = false;
    cv::VideoCapture capture;
    while (!stopFlag.load(std::memory_order_acquire)) {
        int periodMs = 1000 / kFallbackFps;
        try {
            // FFmpeg reads the AVI files the recorder writes. Letting OpenCV try
            // every backend would probe cameras and USB buses each time a file
            // that is no video is opened again.
            capture.open(name, cv::CAP_FFMPEG);
            periodMs = videoFramePeriodMs(capture.isOpened() ? capture.get(cv::CAP_PROP_FPS) : 0.0);
        } catch (const cv::Exception& e) {
            writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "run", e.what());
        }
        if (!capture.isOpened() && !reported) {
            reported = true;
            writeLog("TARVOWARNING | %s | %s | cannot open %s", __FILE__, "run", name.c_str());
            emit cannotOpen(fileName);
        }
        // Frames until the end of the file (or a read that fails); then the
        // file is opened again and plays from its start.
        while (pause(periodMs)) {
            if (!ix.videoFrameShown.load())
                continue;  // the GUI has not shown the last frame yet
            bool got = false;
            try {
                got = capture.isOpened() && capture.read(*ix.videoFrame);
            } catch (const cv::Exception& e) {
                writeLog("TARVOWARNING | %s | %s | %s", __FILE__, "run", e.what());
            }
            if (!got)
                break;
            if (stopFlag.load(std::memory_order_acquire))
                break;
            ++framesRead;
            ix.videoFrameShown.store(0);
            emit gotVideoFrame();
        }
        capture.release();
    }
    finishedFlag.store(true, std::memory_order_release);
}
