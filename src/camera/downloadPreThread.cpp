/*
 * Runs the shared frame download as a preview, then calls handOver.
 */
#include "camera/downloadPreThread.h"

#include "camera/singleFrame.h"

DownloadPreThread::DownloadPreThread(QObject* parent) : WorkerThread(parent) { }

void DownloadPreThread::run()
{
    runFrameDownload(DownloadKind::Preview);
    handOver();
}
