#pragma once
// Helpers shared by the test programs.
#include <QString>

void tarvoInitResources();

namespace testsupport {
void setHome(const QString& path);
// The temporary HOME of this test program.
QString home();
// Folder of the built program and libkavrin.so.
QString binDir();
}  // namespace testsupport
