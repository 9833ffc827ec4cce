#pragma once
#include <QString>

// The application folder: where the program keeps TARVO.ini, FITHEADER.csv,
// Script.ini, its log folder and looks for libkavrin.so first.
QString applicationFolder();
// Tests point the application folder at a temporary folder.
void setApplicationFolderForTests(const QString& path);
