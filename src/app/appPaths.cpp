/*
 * Answers with the executable's folder unless a non-empty override path has been set.
 */
#include "app/appPaths.h"

#include <QCoreApplication>

namespace {
QString g_override;
}

QString applicationFolder()
{
    if (!g_override.isEmpty())
        return g_override;
    return QCoreApplication::applicationDirPath();
}

void setApplicationFolderForTests(const QString& path)
{
    g_override = path;
}
