// The device list of the plug reports and the status-bar row drawn from it.
#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

#include "camera/sdkEvents.h"

namespace {

struct Report {
    const char* id;
    int plugged;
};

// Replays the reports in order on an empty list, so a row depends on its own case alone.
QString rowAfter(const std::vector<Report>& reports)
{
    DeviceStatusMap devices;
    for (const Report& r : reports)
        updateDeviceStatus(devices, QString::fromLatin1(r.id), r.plugged);
    return deviceRowText(devices);
}

}  // namespace

// A device keeps the place of its first report. The filled digit means plugged in, the hollow one
// unplugged, and the number after it counts plug-ins, except that a first report of an unplug also
// starts at 1. An unplug leaves the count alone.
TEST(DeviceRow, FollowsThePlugReportsOfEachDevice)
{
    const struct {
        const char* what;
        std::vector<Report> reports;
        QString row;
    } cases[] = {
        {"nothing seen", {}, QString()},
        {"first plug-in", {{"A", 1}}, QStringLiteral("❶1 ")},
        {"then unplugged", {{"A", 1}, {"A", 0}}, QStringLiteral("①1 ")},
        {"plugged in again", {{"A", 1}, {"A", 0}, {"A", 1}}, QStringLiteral("❶2 ")},
        {"unplug of a device never seen", {{"A", 0}}, QStringLiteral("①1 ")},
        {"second device keeps its own place and count",
         {{"A", 1}, {"B", 1}, {"A", 0}, {"A", 1}, {"B", 0}},
         QStringLiteral("❶2 ②1 ")},
        {"ids differ by case", {{"a", 1}, {"A", 1}}, QStringLiteral("❶1 ❷1 ")},
        {"four devices end with the bar", {{"A", 1}, {"B", 1}, {"C", 0}, {"D", 1}}, QStringLiteral("❶1 ❷1 ③1 ❹1 | ")},
        {"a fifth follows the bar",
         {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}},
         QStringLiteral("❶1 ❷1 ❸1 ❹1 | ❺1 ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowAfter(c.reports), c.row);
    }
}

// Past eight places the digit symbols give way to the plain number with a plus or a minus sign
// (U+2212) for the state. C9 goes in, out and in again, so it reads 9+2; C10 ends unplugged after
// one plug-in, so its count stays 1.
TEST(DeviceRow, DevicesBeyondTheEighthShowTheirNumberAndState)
{
    std::vector<Report> reports;
    static const char* const ids[] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"};
    for (const char* id : ids)
        reports.push_back({id, 1});
    reports.push_back({"C10", 0});
    reports.push_back({"C9", 0});
    reports.push_back({"C9", 1});
    EXPECT_EQ(rowAfter(reports), QStringLiteral("❶1 ❷1 ❸1 ❹1 | ❺1 ❻1 ❼1 ❽1 | 9+2 10\u22121 "));
}

TEST(DeviceRow, ReturnsTheStoredState)
{
    DeviceStatusMap devices;
    EXPECT_EQ(updateDeviceStatus(devices, "A", 0), 0);
    EXPECT_EQ(updateDeviceStatus(devices, "A", 1), 1);
    ASSERT_EQ(devices.size(), 1);
    // State and count share one map per device; the bracketed id keeps the state apart from the
    // counter's key.
    EXPECT_EQ(devices[0].value("[A]"), 1);
    EXPECT_EQ(devices[0].value("connection_count"), 2);
}
