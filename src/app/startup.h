#pragma once
// The program's start: application, font scaling, run log, library folders,
// style; then the main window the caller makes, shown until it closes.
#include <QWidget>

#include <functional>
#include <memory>

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Runs the program and returns the event loop's exit code. The window is made
// after the application and the run log exist, and goes before the application.
int runProgram(int argc, char* argv[], const MainWindowFactory& makeMainWindow);
