#pragma once
// The program's start: application, font scaling, run log, library folders,
// style; then the main window the caller makes, shown until it closes.
#include <QWidget>

#include <functional>
#include <memory>

class QApplication;
class QFont;
class QStringList;

// The forms are laid out for Tahoma at 8 points. Debian's fonts-wine ships
// Tahoma regular and bold outside fontconfig's folders, so the program
// registers the two files itself.
constexpr int kFormPointSize = 8;
extern const char* const kTahomaFiles[2];

// Registers those of `files` that exist with the application's font database;
// true when the family "Tahoma" is available afterwards.
bool registerFormFonts(const QStringList& files);

// The application font the forms expect, from the system's default: family
// Tahoma when it is available, and 8 points where the default is larger (a
// smaller default keeps its size). A default given in pixels is taken in
// points at `logicalDpi` first.
QFont formFont(const QFont& systemDefault, bool tahomaAvailable, double logicalDpi);

// `font` grown by the screen's font factor, in the unit it is given in.
QFont dpiScaledFont(const QFont& font, double factor);

// The look the program starts with: the Fusion style and the dark
// application style sheet (the side panel adds its own sheet on top).
void installProgramStyle(QApplication& app);

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Runs the program and returns the event loop's exit code. The window is made
// after the application and the run log exist, and goes before the application.
int runProgram(int argc, char* argv[], const MainWindowFactory& makeMainWindow);
