#pragma once
// The relay's JSON command objects: what the relay client and the discovery
// send, and what they read out of the relay's answers. Plain functions, so the
// tests take every message apart without a socket.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Values of "cmd_code".
enum MsgCommandCode {
    MsgCmd_DiscoveryServer = 1010,  // UDP only
    MsgCmd_TestServer = 1011,
    MsgCmd_GetClientList = 1021,
    MsgCmd_ClientConnected = 1022,
    MsgCmd_ClientDisconnected = 1023,
    MsgCmd_AliveCheck = 1031,
    MsgCmd_TarvoSaveAvi = 2010,
    MsgCmd_TarvoMaxWindow = 2020,
};

// Values of "cmd_status".
enum MsgCommandStatus {
    MsgStatus_Request = 10,      // every message we send
    MsgStatus_ServerFound = 40,  // the relay's discovery answer
};

constexpr quint16 kRelayDiscoveryPort = 7000;  // UDP, where the relay listens for the broadcast
constexpr quint16 kRelayWebSocketPort = 7003;  // the answering host's WebSocket port
// Largest message or frame taken from the relay or shown from a discovery
// answer; the protocol's objects are a few hundred bytes.
constexpr int kMaxRelayMessageBytes = 64 * 1024;
// Longest text from the network put into the status bar.
constexpr int kMaxShownRelayTextChars = 200;

// One incoming message, with the defaults of missing members: empty texts,
// false, an empty list, code 0.
struct MsgCommand {
    int code = 0;
    QString name;        // "cmd_name"
    QString statusText;  // "cmd_status" as text (only traced)
    QString srcClientName;
    QString desClientName;
    QStringList valueClientNames;  // "cmd_value_client_name" as a list (1021)
    QString valueClientName;       // the same member as a text (1022, 1023)
    bool setAvi = false;
    bool setWindow = false;
};

enum class MsgParse { Ok, NotJson, NotObject };

// Takes one text frame apart.
MsgParse parseMsgCommand(const QString& message, MsgCommand& out);

// A request in the indented form, members sorted by key, "cmd_status" 10.
QByteArray msgRequest(int code, const QString& name, const QString& srcClientName);
// The same with the destination name and one truth value under valueKey.
QByteArray msgRequestTo(int code, const QString& name, const QString& srcClientName, const QString& desClientName,
                        const QString& valueKey, bool value);

// The discovery broadcast: "cmd_code" 1010, "cmd_name", "cmd_status" 10.
QByteArray discoveryRequest();

enum class DiscoveryAnswer { NotJson, NotObject, Other, ServerFound };
// Judges one discovery datagram: only an object with "cmd_status" 40 and
// "cmd_code" 1010 (compared as numbers) is a relay's answer.
DiscoveryAnswer judgeDiscoveryAnswer(const QByteArray& datagram);

// Network text made safe to show: cut to kMaxShownRelayTextChars.
QString shownRelayText(const QString& text);
