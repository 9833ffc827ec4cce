#pragma once
// The two diagnostic channels: the run log (every Qt message, one file per
// run) and the trace (`writeLog`, handed to the SDK's debug output).

#include <QString>
#include <QtGlobal>

// Full path of this run's log file; set once by main before the handler is installed.
extern QString logFilePath;

// Qt message handler writing the run log; safe on any thread.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// One run-log line without its line end: time stamp, then the level text.
QString runLogLine(QtMsgType type, const QString& message, const QString& timeStamp);

// Builds logFilePath under <folder>/log (creating it) and installs the handler.
void installRunLog(const QString& applicationFolder);

// Receiver of finished trace lines (the SDK's debug output once the binding
// exists); without one, trace lines are dropped.
using TraceSink = void (*)(const char* line);
void setTraceSink(TraceSink sink);

// printf-style trace line, cut at 4095 characters, handed to the trace sink.
// Callers pass outside text (ids, names, paths) only as arguments, never as the format.
void writeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Maximum number of characters of one trace line.
constexpr int kTraceMaxChars = 4095;

// Font factor from the screen's logical DPI divided by 96.
double fontFactorForDpiQuotient(float quotient);

// Trace lines with their tag, the source file and the function's name.
// The message must be a string literal; outside text goes in the arguments.
#define TRACE_INFO(fmt, ...) writeLog("TARVO | %s | %s | " fmt, __FILE__, __func__, ##__VA_ARGS__)
#define TRACE_WARN(fmt, ...) writeLog("TARVOWARNING | %s | %s | " fmt, __FILE__, __func__, ##__VA_ARGS__)
#define TRACE_ERROR(fmt, ...) writeLog("TARVOERROR | %s | %s | " fmt, __FILE__, __func__, ##__VA_ARGS__)
#define TRACE_DEBUG(fmt, ...) writeLog("TARVODEBUG | %s | %s | " fmt, __FILE__, __func__, ##__VA_ARGS__)
#define TRACE_KAVRIN(fmt, ...) writeLog("KAVRINTARVO | %s | %s | " fmt, __FILE__, __func__, ##__VA_ARGS__)
