/*
 * Runs the shared frame download as a capture, then calls handOver.
 */
#include "camera/downloadCapThread.h"

#include "camera/singleFrame.h"

DownloadCapThread::DownloadCapThread(QObject* parent) : WorkerThread(parent) { }

void DownloadCapThread::run()
{
    runFrameDownload(DownloadKind::Capture);
    handOver();
}
