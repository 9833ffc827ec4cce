#pragma once
// Arithmetic of the plan executor: library and frame file names, the exposure
// a task puts on the capture slider, and the frame work (bias and dark
// subtraction, averaging) on cv::Mat images. No widgets, no SDK.

#include <QByteArray>
#include <QString>

#include <opencv2/core.hpp>

#include "camera/singleFrameSettings.h"

// Longest exposure a task may ask for: the capture slider's 10000 s.
constexpr int kPlanMaxExpMs = 10000000;

// ./Bias/<id>.fit and ./Black/<id>-BIN<b>-EXP<ms>-GAIN<g>.fit, relative to the
// working folder; the id made safe for a file name.
QString biasLibraryPath(const QByteArray& camId);
QString darkLibraryPath(const QByteArray& camId, int bin, int expMs, int gain);

// <fileName>-<task>-<exposure><unit>-<frame>-CFW<cfw>.fit, with -Loop<loop>
// before ".fit" unless the plan runs one loop. The loop counts from 0.
QString planFrameFileName(const QString& fileName, int task, int exposure, const QString& unit, int frame, int cfw,
                          int loopNum, int loop);

// The capture slider setting of a task's exposure: milliseconds up to 1000 ms,
// whole seconds (truncated) above; held to the slider's 1..10000.
struct PlanExposure {
    singleframe::ExpUnit unit;
    int value;
};
PlanExposure planExposure(int expMs);

// frame = max(0, frame - sub) sample by sample; both CV_16UC1 of one size.
void subtractClamped(cv::Mat& frame, const cv::Mat& sub);
// acc (CV_32FC1) += frame (CV_16UC1).
void accumulateFrame(cv::Mat& acc, const cv::Mat& frame);
// out (CV_16UC1) = acc / count, rounded to the nearest integer and held to
// 0..65535; count > 0.
void averageFrames(const cv::Mat& acc, int count, cv::Mat& out);
