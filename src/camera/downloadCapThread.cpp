#include "camera/downloadCapThread.h"

#include "camera/singleFrame.h"

DownloadCapThread::DownloadCapThread(QObject* parent) : QThread(parent) { }

void DownloadCapThread::run()
{
    runFrameDownload(DownloadKind::Capture);
}
