#include "diskInfo.h"

#include <QFileInfo>
#include <QStorageInfo>

quint64 wholeMebibytes(qint64 bytes)
{
    return bytes < 0 ? 0 : quint64(bytes) >> 20;
}

quint64 DiskInfo::freeSpaceMB(const QString& path) const
{
    // QStorageInfo climbs to the nearest mount point even for a path that does
    // not exist; a folder that is not there holds no frames, so say 0.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return 0;
    return wholeMebibytes(volume.bytesFree());
}
