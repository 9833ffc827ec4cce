/*
 * Shares one home path across the test program; home() returns an empty string until setHome()
 * runs.
 */
#include "testSupport.h"

namespace {
QString g_home;
}

namespace testsupport {
void setHome(const QString& path)
{
    g_home = path;
}
QString home()
{
    return g_home;
}
QString binDir()
{
    return QStringLiteral(TARVO_BIN_DIR);
}
}  // namespace testsupport
