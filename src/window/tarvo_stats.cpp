// Region statistics of single frames in the main window: the overscan black
// level after every frame, the overscan calibration of captures and the
// noise-analysis grid on the capture image. The arithmetic is in
// image/regionStats; this file adds the SDK's overscan area, the messages and
// the window's state.
#include "window/tarvo.h"

#include <QLabel>
#include <QtGlobal>

#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "image/regionStats.h"

bool TARVO::getImageInfo(const uint8_t* data, uint32_t width, uint32_t height, const Area& region, float& stddev,
                         float& mean, double& max, double& min)
{
    stddev = mean = 0;
    max = min = 0;
    switch (stats::fitRegion(width, height, region)) {
    case stats::RegionFit::Empty: return false;
    case stats::RegionFit::OutsideFrame:
        qCritical("getImageInfo Error: Out of image size. can not roi...");
        return false;
    case stats::RegionFit::Inside: break;
    }
    const auto s = stats::regionStats(data, width, height, region);
    if (!s)
        return false;
    stddev = float(s->stddev);
    mean = float(s->mean);
    max = s->max;
    min = s->min;
    return true;
}

void TARVO::getOverScanBlack(const uint8_t* data, uint32_t width, uint32_t height)
{
    Area area {0, 0, 0, 0};
    if (sdk::GetKAVRINOverScanArea(camHandle, &area.startx, &area.starty, &area.sizex, &area.sizey) != 0)
        writeLog("TARVOWARNING | %s | %s | GetKAVRINOverScanArea() Failed!", __FILE__, "getOverScanBlack");
    float stddev = 0, mean = 0;
    double max = 0, min = 0;
    getImageInfo(data, width, height, area, stddev, mean, max, min);
    overScanBlack = uint16_t(int64_t(mean));
}

int TARVO::calibrateOverscan(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                             uint32_t startx, uint32_t starty, uint32_t sizex, uint32_t sizey)
{
    const char* fn = "calibrateOverscan";
    if (!source || !destination)
        return -1;
    const Area area {startx, starty, sizex, sizey};
    if (stats::fitRegion(width, height, area) == stats::RegionFit::OutsideFrame) {
        qCritical("calibrateOverscan Error: Out of image size...");
        return -1;
    }
    if (sizex == 0 || sizey == 0)
        return 0;
    writeLog("KAVRINTARVO | %s | %s | cols = %d rows = %d depth = %d channels = %d", __FILE__, fn, int(width),
             int(height), int(CV_16U), 1);
    const uint16_t level = uint16_t(std::clamp(ix.CalConstant, 0, 65535));
    const stats::Calibration c = stats::calibrateToLevel(source, destination, width, height, area, level);
    if (c.overscanMean < kLowestGoodOffset && !offsetLowReported) {
        // A box here would stop a running plan until someone closes it; the
        // status bar and the trace say it once per connect instead.
        offsetLowReported = true;
        statusEvents->setText(tr("Offset is too low,Please increase the offset!"));
        writeLog("TARVOWARNING | %s | %s | Offset is too low,Please increase the offset! (overscan mean %d)", __FILE__,
                 fn, int(c.overscanMean));
    }
    return int(c.status);
}

void TARVO::ImageAnalyze(cv::Mat& image, uint32_t width, uint32_t height)
{
    const uint8_t* raw = ix.rawBuffer.get();
    if (!raw || size_t(width) * height * 2 > ix.rawBuffer.bytes())
        raw = nullptr;  // every region then reads as without statistics
    const auto overscan = stats::drawNoiseAnalysis(image, raw, width, height, ix.overscanArea);
    overScanBlack = stats::blackLevel(overscan);
}
