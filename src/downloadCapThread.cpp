/*
 * Runs one capture download on its own thread, then ends.
 */
#include "downloadCapThread.h"

#include "singleFrame.h"

DownloadCapThread::DownloadCapThread(QObject* parent) : QThread(parent) {}

void DownloadCapThread::run()
{
    runFrameDownload(DownloadKind::Capture);
}
