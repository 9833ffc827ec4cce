/*
 * Keeps the run log and passes trace lines on. installRunLog chooses the log path and installs
 * messageHandler, which stamps each Qt message, lays it out through runLogLine and appends it
 * under one lock. writeLog takes a separate way: it formats on its own stack and calls whatever
 * sink setTraceSink stored last. The font factor is a plain step table beside them.
 */
#include "app/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <mutex>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

QString logFilePath;

namespace {
// Where trace lines go; the SDK binding installs its debug output here.
std::atomic<TraceSink> g_traceSink {nullptr};
}  // namespace

void setTraceSink(TraceSink sink)
{
    g_traceSink.store(sink, std::memory_order_release);
}

namespace {
std::mutex g_logLock;  // one line at a time; held only while that line is written

const char* levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "\tDebug\t %1";
    case QtInfoMsg: return "\tInfo\t %1";
    case QtWarningMsg: return "\tWarning\t %1";
    case QtCriticalMsg: return "\tCritical\t %1";
    case QtFatalMsg: return "\tFatal\t %1";
    }
    return "\tDebug\t %1";
}
}  // namespace

QString runLogLine(QtMsgType type, const QString& message, const QString& timeStamp)
{
    return timeStamp + QString::fromLatin1(levelText(type)).arg(message);
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    const QString line = runLogLine(type, message, stamp);
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        // Opened and closed for each line, so a later crash does not lose lines already written;
        // when the open fails, the line is dropped.
        QFile file(logFilePath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&file);
            out << line << '\n';
            out.flush();
            file.close();
        }
    }
    // The abort stands after the locked block, so the fatal line is in the file before the process
    // ends.
    if (type == QtFatalMsg)
        std::abort();
}

void installRunLog(const QString& applicationFolder)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd.hh-mm-ss"));
    const QString folder = QDir::toNativeSeparators(applicationFolder + QStringLiteral("/log"));
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    logFilePath = QDir::toNativeSeparators(folder + QStringLiteral("/") + stamp + QStringLiteral(".log"));
    // Installed last, because messageHandler reads logFilePath without a lock.
    qInstallMessageHandler(messageHandler);
}

void writeLog(const char* format, ...)
{
    char buffer[kTraceMaxChars + 1] = {};  // on the stack: callable from any thread, allocates nothing
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    // Loaded once into a local: the pointer tested is the pointer called, even if another thread
    // swaps the sink in between.
    if (TraceSink sink = g_traceSink.load(std::memory_order_acquire))
        sink(buffer);
}

// Each upper bound is exclusive: 120 dpi is quotient 1.25 and gives 1.25, 144 dpi is 1.5 and gives
// 1.5, 192 dpi is 2.0 and gives 2.0.
double fontFactorForDpiQuotient(float quotient)
{
    // The quotient is single precision, the thresholds are not: 134.4 dpi
    // (1.39999998f) still counts as below 1.4.
    const double q = quotient;
    if (q < 1.1)
        return 1.0;
    if (q < 1.4)
        return 1.25;
    if (q < 1.6)
        return 1.5;
    if (q < 1.8)
        return 1.75;
    return 2.0;
}
