/*
 * Runs the shared frame download as a focus, then calls handOver.
 */
#include "camera/downloadFocThread.h"

#include "camera/singleFrame.h"

DownloadFocThread::DownloadFocThread(QObject* parent) : WorkerThread(parent) { }

void DownloadFocThread::run()
{
    runFrameDownload(DownloadKind::Focus);
    handOver();
}
