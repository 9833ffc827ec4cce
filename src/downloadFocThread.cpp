/*
 * Runs one focus download on its own thread, then ends.
 */
#include "downloadFocThread.h"

#include "singleFrame.h"

DownloadFocThread::DownloadFocThread(QObject* parent) : QThread(parent) {}

void DownloadFocThread::run()
{
    runFrameDownload(DownloadKind::Focus);
}
