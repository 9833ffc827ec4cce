#pragma once
// Free space of a volume, asked by the plan executor before each frame so that
// a plan does not run a disk full.

#include <QString>
#include <QtGlobal>

class DiskInfo {
public:
    DiskInfo() { }
    // Free bytes of the volume holding `path`, counting the part reserved for
    // the super-user too, in whole MiB; 0 when the volume cannot be queried.
    // Keeps no state: any thread may call it.
    quint64 freeSpaceMB(const QString& path) const;
};

// Whole MiB in a byte count; a negative count (a failed query) gives 0.
quint64 wholeMebibytes(qint64 bytes);
