#pragma once
// Main window on the simulated SDK: a camera list written to the test's own
// folder, the journal of every SDK call, and the window connected in
// single-frame mode. The accessory tests drive the window's timer slots and
// the dialogs' widgets directly and read what reached the camera from the journal.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/appPaths.h"
#include "camera/cameraSdk.h"
#include "testSupport.h"
#include "window/tarvo.h"

namespace simtest {

class SimWindow : public ::testing::Test {
protected:
    // cameras: the JSON list's entries; config: extra top-level keys (",\"phd2\": true").
    void start(const std::string& cameras, const char* timeScale = "50", const std::string& config = "",
               bool connectCamera = true)
    {
        ASSERT_TRUE(dir.isValid());
        journal = dir.filePath("journal.txt");
        const QString path = dir.filePath("cameras.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\"cameras\": [") + cameras.c_str() + "]" + config.c_str() + "}");
        f.close();
        setEnv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
        setEnv("KAVRIN_SIM_JOURNAL", journal.toLocal8Bit());
        setEnv("KAVRIN_SIM_TIME_SCALE", timeScale);
        setApplicationFolderForTests(dir.path());
        camHandle = nullptr;  // an earlier test's window may have left its (closed) handle
        window = std::make_unique<TARVO>();
        releaseCameraSdk();
        createCameraSdk(testsupport::binDir() + "/" + library);
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
        if (!connectCamera)
            return;
        window->requestConnection(StreamSingle);
        ASSERT_NE(camHandle, nullptr);
        ASSERT_TRUE(ix.camConnected);
        handle = QString::asprintf("%p", camHandle);
        mark();
    }

    void TearDown() override
    {
        window.reset();
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
        setApplicationFolderForTests(QString());
        for (const QByteArray& v : vars)
            qunsetenv(v.constData());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars.push_back(name);
    }

    QStringList journalLines() const
    {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Marks the journal's end: the counts below see only later calls.
    void mark() { seen = journalLines().size(); }
    // Calls of `entry` after the mark whose arguments after the handle begin with `args`.
    int sent(const char* entry, const QString& args) const
    {
        const QString head = QString::fromLatin1(entry) + "(" + handle + ", " + args;
        int n = 0;
        for (const QString& l : journalLines().mid(seen))
            n += l.startsWith(head) ? 1 : 0;
        return n;
    }
    // Calls of `entry` after the mark, whatever their arguments.
    int calls(const char* entry) const
    {
        int n = 0;
        for (const QString& l : journalLines().mid(seen))
            n += l.startsWith(QString::fromLatin1(entry) + "(") ? 1 : 0;
        return n;
    }
    // The journal lines of `entry` after the mark.
    QStringList lines(const char* entry) const
    {
        QStringList out;
        for (const QString& l : journalLines().mid(seen))
            if (l.startsWith(QString::fromLatin1(entry) + "("))
                out << l;
        return out;
    }

    QTemporaryDir dir;
    QString library = "libkavrin.so";  // or a variant that lacks one entry
    QString journal;
    QString handle;
    int seen = 0;
    std::vector<QByteArray> vars;
    std::unique_ptr<TARVO> window;
};

}  // namespace simtest
