// The relay's JSON commands and the remote command text, taken apart without
// a socket: requests we build, messages we read, discovery answers we accept,
// and random input that must never crash a parser or the client.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <climits>
#include <cmath>

#include "remote/msgClient.h"
#include "remote/msgCommand.h"
#include "remote/remoteCommand.h"

namespace {

// A parse error is recorded with EXPECT, so the caller runs on. The object is then empty, as it
// also is for valid JSON whose root is an array, and the caller's own member checks fail instead
// of crashing.
QJsonObject objectOf(const QByteArray& json)
{
    QJsonParseError e {};
    const QJsonDocument d = QJsonDocument::fromJson(json, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << json.toStdString();
    return d.object();
}

}  // namespace

TEST(RelayRequests, CarryCodeNameRequestStatusAndOurName)
{
    MsgClient client(QUrl("ws://127.0.0.1:1"), QString());  // an empty name is sent as it is
    struct Case {
        int code;
        const char* name;
        QByteArray json;
        int members;
    } cases[] = {
        {1011, "test server", msgRequest(MsgCmd_TestServer, "test server", "scope-1"), 4},
        {1021, "get client List", msgRequest(MsgCmd_GetClientList, "get client List", "scope-1"), 4},
        {1031, "alive check", msgRequest(MsgCmd_AliveCheck, "alive check", ""), 4},
        {2010, "tarvo save avi",
         msgRequestTo(MsgCmd_TarvoSaveAvi, "tarvo save avi", "scope-1", "peer", "cmd_value_client_tarvo_set_avi", true),
         6},
        {2020, "tarvo max window",
         msgRequestTo(MsgCmd_TarvoMaxWindow, "tarvo max window", "scope-1", "peer", "cmd_value_client_tarvo_set_window",
                      false),
         6},
    };
    // Four members are the code, name, status and source name checked below. The two addressed
    // requests have six, adding the destination and the one value member named in the call.
    for (const Case& c : cases) {
        const QJsonObject o = objectOf(c.json);
        EXPECT_EQ(o.size(), c.members) << c.name;
        EXPECT_EQ(o.value("cmd_code").toInt(), c.code);
        EXPECT_EQ(o.value("cmd_name").toString(), c.name);
        EXPECT_EQ(o.value("cmd_status").toInt(), 10);
        EXPECT_TRUE(o.contains("cmd_src_client_name"));
        // Indented, one member per line, keys sorted, integers without a fraction.
        EXPECT_TRUE(c.json.startsWith("{\n    \"cmd_code\": " + QByteArray::number(c.code) + ",\n")) << c.json.data();
    }
    // toString() gives an empty string for a missing member too, so this line means something only
    // because the loop has already checked that cmd_src_client_name is present.
    EXPECT_EQ(objectOf(cases[2].json).value("cmd_src_client_name").toString(), "");
    EXPECT_EQ(objectOf(cases[3].json).value("cmd_des_client_name").toString(), "peer");
    EXPECT_TRUE(objectOf(cases[3].json).value("cmd_value_client_tarvo_set_avi").toBool());
    // The value sent is false, which toBool() would also return for a missing member or one of
    // another type. isBool() proves that a real boolean was written.
    EXPECT_TRUE(objectOf(cases[4].json).value("cmd_value_client_tarvo_set_window").isBool());
}

TEST(RelayRequests, DiscoveryRequestHasExactlyItsThreeMembers)
{
    const QByteArray json = discoveryRequest();
    const QJsonObject o = objectOf(json);
    EXPECT_EQ(o.size(), 3);
    EXPECT_EQ(o.value("cmd_code").toInt(), 1010);
    EXPECT_EQ(o.value("cmd_name").toString(), "discovery server");
    EXPECT_EQ(o.value("cmd_status").toInt(), 10);
    // Comparing whole bytes also pins what parsing hides: key order, the four-space indent and the
    // newline after the closing brace.
    EXPECT_EQ(json, QByteArray("{\n    \"cmd_code\": 1010,\n    \"cmd_name\": \"discovery server\",\n"
                               "    \"cmd_status\": 10\n}\n"));
}

TEST(RelayMessages, MissingMembersReadAsEmptyFalseAndZero)
{
    MsgCommand c;
    ASSERT_EQ(parseMsgCommand("{}", c), MsgParse::Ok);
    EXPECT_EQ(c.code, 0);
    EXPECT_TRUE(c.srcClientName.isEmpty());
    EXPECT_TRUE(c.valueClientNames.isEmpty());
    EXPECT_FALSE(c.setAvi);
    EXPECT_FALSE(c.setWindow);

    // The same struct is filled again. The code is accepted as 1011.0 because JSON has a single
    // number type, while the numeric status 20 is kept as the text "20".
    ASSERT_EQ(parseMsgCommand(R"({"cmd_code":1011.0,"cmd_status":20,"cmd_value_client_name":["a","b"]})", c),
              MsgParse::Ok);
    EXPECT_EQ(c.code, 1011);
    EXPECT_EQ(c.statusText, "20");
    EXPECT_EQ(c.valueClientNames, QStringList({"a", "b"}));

    // The two failures stay distinct: NotJson for text that does not parse, NotObject for valid
    // JSON with another root.
    EXPECT_EQ(parseMsgCommand("not json", c), MsgParse::NotJson);
    EXPECT_EQ(parseMsgCommand("[1,2]", c), MsgParse::NotObject);
}

TEST(RelayDiscovery, OnlyStatusFortyWithCodeTenTenIsARelay)
{
    // 40.0 equals 40 and extra members are ignored, but the string "40" is not converted. A
    // matching object wrapped in an array is still refused, and an empty datagram counts as
    // NotJson.
    const struct {
        const char* datagram;
        DiscoveryAnswer expected;
    } cases[] = {
        {R"({"cmd_code":1010,"cmd_status":40})", DiscoveryAnswer::ServerFound},
        {R"({"cmd_code":1010,"cmd_status":40.0,"other":"x"})", DiscoveryAnswer::ServerFound},
        {R"({"cmd_code":1011,"cmd_status":40})", DiscoveryAnswer::Other},
        {R"({"cmd_code":1010})", DiscoveryAnswer::Other},
        {R"({"cmd_code":1010,"cmd_status":"40"})", DiscoveryAnswer::Other},
        {R"({"cmd_code":1010,"cmd_status":10})", DiscoveryAnswer::Other},
        {R"([{"cmd_code":1010,"cmd_status":40}])", DiscoveryAnswer::NotObject},
        {"", DiscoveryAnswer::NotJson},
        {"hello", DiscoveryAnswer::NotJson},
    };
    for (const auto& c : cases)
        EXPECT_EQ(judgeDiscoveryAnswer(c.datagram), c.expected) << c.datagram;
}

TEST(RemoteCommandText, ReadsOnlyMembersOfTheirType)
{
    QString name = "keep";
    // Distinct negative start values show which outputs a call left untouched.
    double v1 = -1, v2 = -2, v3 = -3;
    parseRemoteCommand(R"({"CommandName":"GAIN","Value1":12.9,"Value2":"7","Value3":4})", name, v1, v2, v3);
    EXPECT_EQ(name, "GAIN");
    EXPECT_DOUBLE_EQ(v1, 12.9);
    EXPECT_DOUBLE_EQ(v2, -2);  // a string is not a number
    EXPECT_DOUBLE_EQ(v3, 4);

    // Only the name is reset. v1 keeps 12.9 from the first call, so the last check shows that none
    // of the next three calls wrote to it.
    name = "keep";
    parseRemoteCommand(R"({"CommandName":5})", name, v1, v2, v3);
    EXPECT_EQ(name, "keep");
    parseRemoteCommand(R"(["CommandName","GAIN"])", name, v1, v2, v3);
    parseRemoteCommand("{broken", name, v1, v2, v3);
    EXPECT_EQ(name, "keep");
    EXPECT_DOUBLE_EQ(v1, 12.9);
}

TEST(RemoteCommandText, SliderValuesTruncateTowardZeroWithinInt)
{
    // 12.9 to 12 rules out rounding and -3.7 to -3 rules out flooring. Converting a double beyond
    // the range of int is undefined in C++, so 1e300 has to be clamped to INT_MAX before the cast.
    const struct {
        double in;
        int out;
    } cases[] = {{12.9, 12}, {-3.7, -3}, {0.0, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {2147483647.5, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(remoteCommandSliderValue(c.in), c.out) << c.in;
}

TEST(RemoteCommandText, TransferHeaderAndByteCount)
{
    EXPECT_EQ(transferReplyText(100, 50, 16), "imsageX:100 imageY:50 imageBpp:16");
    // Width times height times bits, over 8: 100 * 50 * 16 / 8 = 10000. In the last case 65536 *
    // 65536 is 2^32, which wraps to 0.
    EXPECT_EQ(transferFrameBytes(100, 50, 16), 10000u);
    EXPECT_EQ(transferFrameBytes(3, 1, 8), 3u);
    // Unsigned 32-bit arithmetic, as the peer computes it.
    EXPECT_EQ(transferFrameBytes(65536, 65536, 16), 0u);
    const QByteArray payload = checkAlivePayload();
    // This must be an ASSERT, since the loop below indexes 100 bytes.
    ASSERT_EQ(payload.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(uchar(payload[i]), i);
}

TEST(RelayFuzz, RandomAndMutatedMessagesNeverCrash)
{
    MsgClient client(QUrl("ws://127.0.0.1:1"), "scope-1");
    QSignalSpy window(&client, &MsgClient::setWindow);
    // Each seed is well formed, so a few edits leave many inputs close to valid and able to get
    // past the JSON parser. The second and third put mixed types and a nested object where a list
    // of names is expected elsewhere.
    const QByteArray seeds[] = {
        R"({"cmd_code":2020,"cmd_src_client_name":"r","cmd_des_client_name":"scope-1","cmd_value_client_tarvo_set_window":true})",
        R"({"cmd_code":1021,"cmd_src_client_name":"r","cmd_value_client_name":["a",1,null,{"x":[]}]})",
        R"({"cmd_code":1022,"cmd_src_client_name":"r","cmd_value_client_name":{"deep":[[[[1]]]]}})",
        discoveryRequest(),
    };
    // A fixed seed makes each run repeat the same inputs, so a crash can be reproduced.
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 4000; ++round) {
        QByteArray m = seeds[rng.bounded(int(std::size(seeds)))];
        const int edits = rng.bounded(1, 8);
        // One to seven edits. Removals can empty the message, and then there is no position left
        // to pick.
        for (int e = 0; e < edits && !m.isEmpty(); ++e) {
            const int at = rng.bounded(m.size());
            switch (rng.bounded(3)) {
            case 0: m[at] = char(rng.bounded(256)); break;
            // Removes one to three bytes; remove() stops at the end of the array if fewer are
            // left.
            case 1: m.remove(at, rng.bounded(1, 4)); break;
            default: m.insert(at, char(rng.bounded(256))); break;
            }
        }
        // Every tenth round drops the edited seed for 0 to 63 raw bytes. The comma runs the
        // assignment first, so data() and size() belong to the new array. Only whole 32-bit words
        // are filled: of 63 bytes, 60 are random and the last 3 stay zero.
        if (round % 10 == 0)
            m = QByteArray(rng.bounded(64), '\0'), rng.fillRange(reinterpret_cast<quint32*>(m.data()), m.size() / 4);
        // Passing the size keeps embedded zero bytes, which would otherwise end the string.
        // Invalid UTF-8 becomes replacement characters, so the text handler sees decoded input and
        // the binary one the raw bytes.
        const QString text = QString::fromUtf8(m.constData(), m.size());
        client.onTextMessageReceived(text);
        client.onBinaryMessageReceived(m);
        // Results are ignored here, as any verdict on a mutated message is acceptable and only
        // returning matters.
        judgeDiscoveryAnswer(m);
        QString name;
        double v1 = 0, v2 = 0, v3 = 0;
        parseRemoteCommand(text, name, v1, v2, v3);
    }
    // The unmutated window command still works after all that.
    client.onTextMessageReceived(QString::fromUtf8(seeds[0]));
    // At least one rather than exactly one, because mutated copies of the window command may have
    // raised the signal too.
    EXPECT_GE(window.count(), 1);
    EXPECT_TRUE(window.last().at(0).toBool());
}
