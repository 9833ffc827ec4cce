/*
 * Runs one preview download on its own thread, then ends.
 */
#include "downloadPreThread.h"

#include "singleFrame.h"

DownloadPreThread::DownloadPreThread(QObject* parent) : QThread(parent) {}

void DownloadPreThread::run()
{
    runFrameDownload(DownloadKind::Preview);
}
