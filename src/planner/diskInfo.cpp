#include "planner/diskInfo.h"

#include <QStorageInfo>

quint64 wholeMebibytes(qint64 bytes)
{
    return bytes < 0 ? 0 : quint64(bytes) >> 20;
}

quint64 DiskInfo::freeSpaceMB(const QString& path) const
{
    // A path that does not exist (or an empty one) gives an invalid volume.
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return 0;
    // bytesFree, not bytesAvailable: the whole free space of the volume, as
    // the plan executor's disk check expects.
    return wholeMebibytes(volume.bytesFree());
}
