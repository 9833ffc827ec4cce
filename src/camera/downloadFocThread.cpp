#include "camera/downloadFocThread.h"

#include "camera/singleFrame.h"

DownloadFocThread::DownloadFocThread(QObject* parent) : QThread(parent) { }

void DownloadFocThread::run()
{
    runFrameDownload(DownloadKind::Focus);
}
