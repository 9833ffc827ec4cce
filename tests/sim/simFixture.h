#pragma once
// Shared fixture of the simulator tests: loads bin/libkavrin.so (or a variant)
// through the program's binding with the environment a test sets first, and
// unloads it afterwards so that every test starts from a fresh library.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/cameraSdk.h"
#include "kavrin_sim.h"
#include "testSupport.h"

namespace simtest {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Frame {
    uint32_t w = 0, h = 0, bpp = 0, ch = 0;
    uint32_t status = KAVRIN_FAILURE;
    std::vector<uint8_t> data;
    size_t bytes() const { return size_t(w) * h * ch * (bpp / 8); }
    // Sample i of a one-channel frame, as 16-bit value (8-bit samples as is).
    unsigned sample(size_t i) const
    {
        return bpp == 16 ? unsigned(data[2 * i]) | (unsigned(data[2 * i + 1]) << 8) : data[i];
    }
};

class Sim : public ::testing::Test {
protected:
    void TearDown() override
    {
        unload();
        for (const QByteArray& v : vars_)
            qunsetenv(v.constData());
    }

    void setEnv(const char* name, const QByteArray& value)
    {
        qputenv(name, value);
        vars_.push_back(name);
    }

    // A file in the test's own working folder, named after the test.
    QString localFile(const char* suffix) const
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString name = QString("%1_%2%3").arg(info->test_suite_name(), info->name(), suffix);
        name.replace('/', '_');
        return QDir::current().absoluteFilePath(name);
    }

    void useConfig(const std::string& json)
    {
        const QString path = localFile(".json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json.data(), qint64(json.size()));
        f.close();
        setEnv("KAVRIN_SIM_CONFIG", path.toLocal8Bit());
    }

    void load(const char* library = "libkavrin.so")
    {
        ASSERT_EQ(cameraSdk.load(), nullptr);
        createCameraSdk(testsupport::binDir() + "/" + library);
        ASSERT_TRUE(cameraSdk.load()->isLoaded()) << library;
    }

    void unload()
    {
        if (!cameraSdk.load())
            return;
        sdk::ReleaseKAVRINResource();
        releaseCameraSdk();
    }

    void loadAndInit(const char* library = "libkavrin.so")
    {
        load(library);
        ASSERT_EQ(sdk::InitKAVRINResource(), KAVRIN_SUCCESS);
    }

    std::vector<std::string> scanIds()
    {
        std::vector<std::string> ids;
        const int32_t n = sdk::ScanKAVRIN();
        for (int32_t i = 0; i < n; ++i) {
            char buf[KAVRIN_ID_LEN] = {};
            if (sdk::GetKAVRINId(uint32_t(i), buf) == KAVRIN_SUCCESS)
                ids.emplace_back(buf);
        }
        return ids;
    }

    // Opens camera `index` of the scan and sets it up as the program's connect does.
    KavrinHandle connect(size_t index, uint8_t streamMode, uint32_t readMode = 0)
    {
        const std::vector<std::string> ids = scanIds();
        if (index >= ids.size())
            return nullptr;
        id_ = ids[index];
        KavrinHandle h = sdk::OpenKAVRIN(id_.c_str());
        if (!h)
            return nullptr;
        EXPECT_EQ(sdk::SetKAVRINReadMode(h, readMode), KAVRIN_SUCCESS);
        EXPECT_EQ(sdk::SetKAVRINStreamMode(h, streamMode), KAVRIN_SUCCESS);
        EXPECT_EQ(sdk::InitKAVRIN(h), KAVRIN_SUCCESS);
        return h;
    }

    // One single frame: exposure start and the blocking read.
    Frame grab(KavrinHandle h, size_t capacity = 0)
    {
        Frame f;
        if (!capacity)
            capacity = sdk::GetKAVRINMemLength(h);
        f.data.assign(capacity, 0);
        const uint32_t start = sdk::ExpKAVRINSingleFrame(h);
        if (start != 0 && start != KAVRIN_EXP_STARTED_NOWAIT)
            return f;
        f.status = sdk::GetKAVRINSingleFrame(h, &f.w, &f.h, &f.bpp, &f.ch, f.data.data());
        return f;
    }

    Frame grabLive(KavrinHandle h, double timeoutS = 5.0)
    {
        Frame f;
        f.data.assign(sdk::GetKAVRINMemLength(h), 0);
        const auto t0 = Clock::now();
        while (secondsSince(t0) < timeoutS) {
            f.status = sdk::GetKAVRINLiveFrame(h, &f.w, &f.h, &f.bpp, &f.ch, f.data.data());
            if (f.status == KAVRIN_SUCCESS)
                break;
        }
        return f;
    }

    template <typename F>
    F hook(const char* name)
    {
        F f = reinterpret_cast<F>(sdkLibrary.resolve(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    static QStringList readLines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    static QString handleText(KavrinHandle h) { return QString::asprintf("%p", h); }

    std::string id_;  // id of the camera the last connect opened
    std::vector<QByteArray> vars_;
};

// Configuration texts used by several tests.
inline std::string configOf(const std::string& cameras)
{
    return "{\"cameras\": [" + cameras + "]}";
}

}  // namespace simtest
