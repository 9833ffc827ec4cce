#include "camera/downloadPreThread.h"

#include "camera/singleFrame.h"

DownloadPreThread::DownloadPreThread(QObject* parent) : QThread(parent) { }

void DownloadPreThread::run()
{
    runFrameDownload(DownloadKind::Preview);
}
