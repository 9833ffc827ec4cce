/*
 * Talks to the relay over one WebSocket: start() opens it and sets the alive timer going, and a
 * test-server request goes out as soon as the connection stands. The relay's answer to that makes
 * the client ask for the client list, which then leaves as initClientList. JSON requests all go
 * out through sendMessage(), while incoming text is passed on raw as newMessage, then parsed and
 * dispatched by its command code. Socket errors and text sends of 0 bytes surface as netWorkError.
 */
#include "remote/msgClient.h"

#include <QNetworkProxy>
#include <QTextStream>
#include <QTimer>
#include <QWebSocketProtocol>

#include "remote/msgCommand.h"

namespace {

// Diagnostics only: each line gets its own stream, flushed at once, so lines of
// a crashed run are all out.
void trace(const QString& text)
{
    QTextStream out(stdout);
    out << text;
    out.flush();
}

}  // namespace

MsgClient::MsgClient(const QUrl& relayUrl, const QString& name, QObject* parent)
    : QObject(parent), socket(QString(), QWebSocketProtocol::Version13), url(relayUrl), clientName(name)
{
    // A relay message is a few hundred bytes; anything far larger is refused
    // by the socket before it is buffered.
    socket.setMaxAllowedIncomingMessageSize(kMaxRelayMessageBytes);
    socket.setMaxAllowedIncomingFrameSize(kMaxRelayMessageBytes);
    trace(tr("WebSocket server: %1 \n").arg(url.toString()));
    // The string form names the wanted overload by its argument, since QWebSocket also has a
    // getter called error(). A mismatch would show only at run time, as a false result, so the
    // result is tested.
    if (!connect(&socket, SIGNAL(error(QAbstractSocket::SocketError)), this,
                 SLOT(onError(QAbstractSocket::SocketError))))
        trace(QStringLiteral("Failed to connect to QWebSocket::error\n"));
    connect(&socket, &QWebSocket::connected, this, &MsgClient::onConnected);
    // Signal to signal: the socket's disconnect leaves directly as closed(), with no slot in
    // between.
    connect(&socket, &QWebSocket::disconnected, this, &MsgClient::closed);
}

MsgClient::~MsgClient()
{
    // The socket goes with the members; its signals must not reach a half-gone client.
    socket.disconnect(this);
}

void MsgClient::start()
{
    // Connects directly, even when the application has a proxy set.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.open(url);
    // Meant to run once per client: a second call would make another timer while the first, still
    // a child of the client, kept firing.
    aliveTimer = new QTimer(this);
    connect(aliveTimer, &QTimer::timeout, this, &MsgClient::sendAliveCheck);
    aliveTimer->start(aliveIntervalMs);
}

void MsgClient::sendMessage(const QString& message)
{
    trace(message + QStringLiteral("  -> send to server \n"));
    // The return value is the number of bytes sent, and 0 while the socket is not connected. The
    // alive timer runs regardless of the connection state, so each tick without a connection
    // reports a netWorkError.
    const qint64 sent = socket.sendTextMessage(message);
    trace(tr("  -> send to server [%1] \n").arg(sent));
    if (sent == 0)
        emit netWorkError(QStringLiteral("Send error occur"));
}

void MsgClient::sendTestServer()
{
    sendMessage(QString::fromUtf8(msgRequest(MsgCmd_TestServer, QStringLiteral("test server"), clientName)));
}

void MsgClient::sendGetClientList()
{
    sendMessage(QString::fromUtf8(msgRequest(MsgCmd_GetClientList, QStringLiteral("get client List"), clientName)));
}

void MsgClient::sendAliveCheck()
{
    sendMessage(QString::fromUtf8(msgRequest(MsgCmd_AliveCheck, QStringLiteral("alive check"), clientName)));
}

// The value key has to be the one parseMsgCommand() reads into setAvi, or the receiving client
// would see false whatever was sent.
void MsgClient::sendSaveAvi(const QString& desClientName, bool startOrStop)
{
    sendMessage(
        QString::fromUtf8(msgRequestTo(MsgCmd_TarvoSaveAvi, QStringLiteral("tarvo save avi"), clientName, desClientName,
                                       QStringLiteral("cmd_value_client_tarvo_set_avi"), startOrStop)));
}

void MsgClient::sendMaxWindow(const QString& desClientName, bool maxOrNormal)
{
    sendMessage(QString::fromUtf8(msgRequestTo(MsgCmd_TarvoMaxWindow, QStringLiteral("tarvo max window"), clientName,
                                               desClientName, QStringLiteral("cmd_value_client_tarvo_set_window"),
                                               maxOrNormal)));
}

// Sends the UTF-8 bytes as a binary message. The byte count is only traced, so unlike
// sendMessage() a send of 0 bytes emits no netWorkError.
void MsgClient::sendTextAsBinary(const QString& message)
{
    trace(QStringLiteral("Message Send:") + message);
    trace(message + QStringLiteral("  ->Bytes send to server \n"));
    const qint64 sent = socket.sendBinaryMessage(message.toUtf8());
    trace(QStringLiteral("Send length   =  ") + QString::number(sent));
}

void MsgClient::sendBinaryMessage(const QByteArray& message)
{
    trace(QStringLiteral("Message Send:") + QString::number(message.size()));
    trace(QString::number(message.size()) + QStringLiteral("  ->Bytes send to server \n"));
    const qint64 sent = socket.sendBinaryMessage(message);
    trace(QStringLiteral("Send length   =  ") + QString::number(sent));
}

void MsgClient::onConnected()
{
    trace(QStringLiteral("WebSocket connected"));
    // The socket would signal connected again if it were reopened. The unique type keeps the slots
    // from being attached a second time, which would handle each message twice.
    connect(&socket, &QWebSocket::textMessageReceived, this, &MsgClient::onTextMessageReceived, Qt::UniqueConnection);
    connect(&socket, &QWebSocket::binaryMessageReceived, this, &MsgClient::onBinaryMessageReceived,
            Qt::UniqueConnection);
    sendTestServer();
}

void MsgClient::onError(QAbstractSocket::SocketError error)
{
    const QString text = tr("socket Error: %1 \n").arg(int(error));
    trace(text);
    emit netWorkError(text);
}

void MsgClient::onTextMessageReceived(QString message)
{
    trace(message + QStringLiteral("  -> text from server \n"));
    trace(QStringLiteral("Message received:") + message);
    // Emitted before parsing, so listeners also get text that is not JSON or that the dispatch
    // below drops.
    emit newMessage(message, QStringLiteral(" [todo] "));

    MsgCommand cmd;
    switch (parseMsgCommand(message, cmd)) {
    case MsgParse::NotJson: trace(tr("Error msg: %1 \n").arg(message)); return;
    case MsgParse::NotObject: trace(tr("JsonDocument Error \n")); return;
    case MsgParse::Ok: break;
    }
    // Without a source name even a known code is dropped. A missing member and one that is not a
    // string both arrive here as an empty text.
    if (cmd.srcClientName.isEmpty()) {
        trace(tr("error: [%1] from [%2]").arg(cmd.code).arg(cmd.srcClientName));
        return;
    }
    switch (cmd.code) {
    case MsgCmd_TestServer:
        trace(tr("test return: %1 %2").arg(cmd.name, cmd.statusText));
        sendGetClientList();
        break;
    // Needs the name member to be a JSON array; a single text in its place would give an empty
    // list.
    case MsgCmd_GetClientList: emit initClientList(cmd.valueClientNames); break;
    case MsgCmd_ClientConnected:
        trace(tr("%1   =%2 \n").arg(QStringLiteral("new client connect"), cmd.valueClientName));
        emit clientConnected(cmd.valueClientName);
        break;
    case MsgCmd_ClientDisconnected:
        trace(tr("%1   =%2 \n").arg(QStringLiteral("client removed"), cmd.valueClientName));
        emit clientDisconnected(cmd.valueClientName);
        break;
    case MsgCmd_AliveCheck: trace(tr("keep alive \n")); break;
    case MsgCmd_TarvoSaveAvi:
        // Acts only on an exact, case-sensitive match: a client named "A" ignores a command for
        // "B" or "a".
        if (cmd.desClientName == clientName) {
            trace(tr("%1   =%2 \n").arg(QStringLiteral("tarvo save avi")).arg(cmd.setAvi ? 1 : 0));
            emit setAVI(cmd.setAvi);
        }
        break;
    case MsgCmd_TarvoMaxWindow:
        if (cmd.desClientName == clientName) {
            trace(tr("%1   =%2 \n").arg(QStringLiteral("tarvo max window")).arg(cmd.setWindow ? 1 : 0));
            emit setWindow(cmd.setWindow);
        }
        break;
    // A missing or non-numeric "cmd_code" parses to 0 and ends here too, as does the discovery
    // code 1010, which has no case above.
    default: trace(tr("CMD code Error code = [%1]").arg(cmd.code)); break;
    }
}

void MsgClient::onBinaryMessageReceived(QByteArray message)
{
    trace(QString::number(message.size()) + QStringLiteral("  -> text from server new Message\n"));
    // Binary messages are only passed on as text; they do not reach the command dispatch, even
    // when they hold a JSON command.
    emit newMessage(QString::fromUtf8(message), QStringLiteral("todo from server"));
}
