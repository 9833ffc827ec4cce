// Remote control: discovery of the relay server, the relay client's three
// handlers, and the WebSocket command server, which never listens.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QSlider>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "remote/msgClient.h"
#include "remote/msgCommand.h"
#include "remote/remoteCommand.h"
#include "ui_managementMenu.h"
#include "window/managementMenu.h"

// Finds a relay server by UDP and opens a client to it, and turns text commands from WebSocket
// peers into slider moves or a copy of the displayed frame. sendDiscoveryBroadcast keeps its
// socket for a limited time; an accepted answer in onDiscoveryReply replaces msgClient, whose
// signals come back to handlers here. On the command side, wss_newconnection files each socket in
// wssClients by address and port and notes the newest in the globals below; wss_disconnected takes
// it out again. handleClientCommand sends its TRANSFER answer to that newest peer, looked up by
// the same key.
QString wsClientAddress;
quint16 wsClientPort = 0;
QWebSocket* reconnectSocket = nullptr;

void TARVO::sendDiscoveryBroadcast()
{
    const QByteArray request = discoveryRequest();
    // One socket at a time: the previous one, with its reply connection, goes.
    delete discoverySocket;
    // Has no parent, so it lives until the next request or the timer below deletes it.
    discoverySocket = new QUdpSocket;
    connect(discoverySocket, &QUdpSocket::readyRead, this, &TARVO::onDiscoveryReply);
    const qint64 written = discoverySocket->writeDatagram(request, discoveryTarget, discoveryTargetPort);
    // writeDatagram returns -1 when the send fails; that number is shown as it is, and the answer
    // window still opens.
    statusEvents->setText(tr("UDP return: %1").arg(written));
    // Created and connected once, then reused: connecting on every request would run the timeout
    // handler several times.
    if (!discoveryAnswerTimer) {
        discoveryAnswerTimer = new QTimer(this);
        discoveryAnswerTimer->setSingleShot(true);
        connect(discoveryAnswerTimer, &QTimer::timeout, this, [this] {
            delete discoverySocket;
            // onDiscoveryReply and the delete at the next request both rely on a null pointer once
            // the socket is gone.
            discoverySocket = nullptr;
        });
    }
    // Starting a running timer begins its interval again, so a second request gets a full window
    // and is not cut short by the first one's timeout.
    discoveryAnswerTimer->start(discoveryAnswerWindowMs);
}

void TARVO::onDiscoveryReply()
{
    if (!discoverySocket)
        return;
    // The size is -1 when no datagram waits; an empty datagram has size 0 and goes on to be
    // judged.
    const qint64 size = discoverySocket->pendingDatagramSize();
    if (size < 0)
        return;
    QByteArray datagram(int(size), '\0');
    const qint64 got = discoverySocket->readDatagram(datagram.data(), size, &discoveryHost, &discoveryPort);
    if (got < 0)
        return;
    datagram.truncate(int(got));
    // All the bytes, zero bytes too.
    const QString text = QString::fromUtf8(datagram.constData(), datagram.size());
    // Whatever the verdict, the socket stays open until the timer fires, so a useless answer does
    // not keep a later good one from being heard.
    switch (judgeDiscoveryAnswer(text.toUtf8())) {
    case DiscoveryAnswer::NotJson: statusEvents->setText(tr("Client Error msg: %1").arg(shownRelayText(text))); return;
    case DiscoveryAnswer::NotObject: statusEvents->setText(QStringLiteral("Json Error")); return;
    case DiscoveryAnswer::Other: return;
    case DiscoveryAnswer::ServerFound: break;
    }
    statusEvents->setText(tr("Client Find Server : %1  %2").arg(discoveryHost.toString()).arg(discoveryPort));
    bool isV4 = false;
    // Accepts IPv4 and IPv4-mapped IPv6 senders (the ::ffff: form) and yields plain dotted text,
    // which needs no brackets in the URL below.
    const QString dotted = QHostAddress(discoveryHost.toIPv4Address(&isV4)).toString();
    if (!isV4) {
        statusEvents->setText(tr("Ip V4 convert error  %1").arg(dotted));
        return;
    }
    statusEvents->setText(tr("Ip V4 convert ok  %1").arg(dotted));
    const QString url = tr("ws://%1:%2").arg(dotted).arg(relayWebSocketPort);
    // A further answer within the window replaces the client, so the last accepted server wins.
    // Deleting the old one also drops its connections to this window.
    delete msgClient;
    msgClient = new MsgClient(QUrl(url), QString(softSetting.msgClientName), this);
    connect(msgClient, &MsgClient::setAVI, this, &TARVO::onMsgClientSetAvi);
    connect(msgClient, &MsgClient::setWindow, this, &TARVO::onMsgClientSetWindow);
    connect(msgClient, &MsgClient::netWorkError, this, &TARVO::onMsgClientNetworkError);
    // Started only after the connects, so a signal sent during the start already reaches its
    // handler.
    msgClient->start();
}

void TARVO::onMsgClientNetworkError(const QString& errorMessage)
{
    statusEvents->setText(errorMessage);
}

void TARVO::onMsgClientSetAvi(bool startOrStop)
{
    statusEvents->setText(tr("env: %1  %2").arg(QStringLiteral("tarvo save avi")).arg(startOrStop ? 1 : 0));
}

void TARVO::onMsgClientSetWindow(bool maxOrNormal)
{
    statusEvents->setText(tr("env: %1  %2").arg(QStringLiteral("tarvo max window")).arg(maxOrNormal ? 1 : 0));
    // The flag does not choose the direction: every command toggles, as a
    // double-click on the image does.
    QMouseEvent* dbl =
        new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A direct call, not a posted event: the filter has returned before the delete, and the event
    // remains ours to free.
    eventFilter(ui->label_ImgShow, dbl);
    delete dbl;
}

// --- the WebSocket command server -------------------------------------------

static QString wssKey(const QString& ip, int port)
{
    // The key for address text A and port 5000 is "A-5000". Lookups match only when the caller
    // spells the address as QHostAddress::toString() does, since wss_newconnection files it that
    // way.
    return QStringLiteral("%1-%2").arg(ip).arg(port);
}

void TARVO::wss_start(const QHostAddress& hostAddress, int port)
{
    Q_UNUSED(hostAddress);
    Q_UNUSED(port);
}

void TARVO::wss_stop() { }

void TARVO::wss_listAllConnection()
{
    const QStringList keys = wssClients.keys();
    Q_UNUSED(keys);
}

void TARVO::wss_sendText(const QString& ip, int port, const QString& message)
{
    // value() gives null for an unknown key, so text for a peer that has gone is dropped silently.
    if (QWebSocket* client = wssClients.value(wssKey(ip, port)))
        client->sendTextMessage(message);
}

void TARVO::wss_sendByte(const QString& ip, int port, const QByteArray& message)
{
    if (QWebSocket* client = wssClients.value(wssKey(ip, port)))
        client->sendBinaryMessage(message);
}

QString TARVO::wss_getState(const QString& ip, int port)
{
    if (QWebSocket* client = wssClients.value(wssKey(ip, port)))
        (void)client->state();
    return QString();
}

bool TARVO::wss_checkAlive(const QString& ip, int port)
{
    if (QWebSocket* client = wssClients.value(wssKey(ip, port)))
        client->ping(checkAlivePayload());
    return false;
}

void TARVO::wss_newconnection()
{
    QWebSocket* client = webSocketServer->nextPendingConnection();
    if (!client)
        return;
    // The server leaves its sockets to us: the window owns them until they go.
    client->setParent(this);
    connect(client, &QWebSocket::disconnected, this, &TARVO::wss_disconnected);
    // In QWebSocket, error names both a getter and a signal; QOverload picks the signal.
    connect(client, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &TARVO::wss_error);
    connect(client, &QWebSocket::textMessageReceived, this, &TARVO::wss_textMessageReceived);
    connect(client, &QWebSocket::binaryMessageReceived, this, &TARVO::wss_binaryMessageReceived);
    connect(client, &QWebSocket::pong, this, &TARVO::wss_pong);
    connect(client, &QWebSocket::stateChanged, this, &TARVO::wss_stateChanged);
    wssClients.insert(wssKey(client->peerAddress().toString(), client->peerPort()), client);
    // The connection accepted last becomes the receiver of TRANSFER answers. These two must be
    // formed like the key above, or handleClientCommand will not find the entry.
    wsClientAddress = client->peerAddress().toString();
    wsClientPort = client->peerPort();
}

void TARVO::wss_serverError(QWebSocketProtocol::CloseCode closeCode)
{
    Q_UNUSED(closeCode);
}

void TARVO::wss_closed()
{
    for (QWebSocket* client : qAsConst(wssClients))
        client->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Only the entries go here. Each socket is still connected to wss_disconnected, which frees it
    // even when it finds no entry left.
    wssClients.clear();
}

void TARVO::wss_disconnected()
{
    // The peer's address may be gone by now: the entry is found by its socket.
    QWebSocket* client = qobject_cast<QWebSocket*>(sender());
    for (auto it = wssClients.begin(); it != wssClients.end();) {
        // erase() returns the following entry, so the iterator advances by hand only when nothing
        // was removed.
        if (it.value() == client)
            it = wssClients.erase(it);
        else
            ++it;
    }
    if (client)
        client->deleteLater();
}

void TARVO::wss_error(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error);
}

void TARVO::wss_textFrameReceived(const QString& frame, bool isLastFrame)
{
    Q_UNUSED(frame);
    Q_UNUSED(isLastFrame);
}

void TARVO::wss_textMessageReceived(const QString& message)
{
    if (qobject_cast<QWebSocket*>(sender()))
        handleClientCommand(message);
}

void TARVO::wss_binaryMessageReceived(const QByteArray& message)
{
    Q_UNUSED(message);
}

void TARVO::wss_pong(qulonglong elapsedTime, const QByteArray& payload)
{
    Q_UNUSED(elapsedTime);
    Q_UNUSED(payload);
}

void TARVO::wss_stateChanged(QAbstractSocket::SocketState state)
{
    Q_UNUSED(state);
    if (QWebSocket* client = qobject_cast<QWebSocket*>(sender())) {
        const QString address = client->peerAddress().toString();
        const quint16 port = client->peerPort();
        Q_UNUSED(address);
        Q_UNUSED(port);
    }
}

void TARVO::onDisconnected()
{
    // Paired with onConnected, which stops the timer. Repeated disconnects only restart the
    // interval.
    reconnectTimer->start();
}

void TARVO::onConnected()
{
    reconnectTimer->stop();
}

void TARVO::onTextReceived(const QString& msg)
{
    Q_UNUSED(msg);
}

void TARVO::reconnect()
{
    if (!reconnectSocket)
        return;
    // Drops any connection or attempt still in progress at once, so that open() begins from a
    // closed socket.
    reconnectSocket->abort();
    reconnectSocket->open(QUrl(QStringLiteral("ws://127.0.0.1:8800")));
}

void TARVO::handleClientCommand(const QString& message)
{
    const int prefixLength = kRemoteCommandPrefix.size();
    // A message that is only the prefix, with no command after it, is ignored too.
    if (message.size() <= prefixLength || !message.startsWith(kRemoteCommandPrefix))
        return;
    QString name;
    // Value1 stays NaN when the command carries no number: such a command is ignored.
    double value1 = std::numeric_limits<double>::quiet_NaN();
    double value2 = 0, value3 = 0;
    parseRemoteCommand(message.mid(prefixLength), name, value1, value2, value3);

    QSlider* slider = nullptr;
    if (name == QLatin1String("GAIN"))
        slider = mgrMenu->ui->sliderLiveGain;
    else if (name == QLatin1String("EXPOSURE"))
        slider = mgrMenu->ui->sliderLiveExposure;
    else if (name == QLatin1String("OFFSET"))
        slider = mgrMenu->ui->sliderLiveOffset;
    if (slider) {
        // setValue keeps the number within the slider's range and emits valueChanged when it
        // changes, so a remote command takes the same route as a move on the panel.
        if (!std::isnan(value1))
            slider->setValue(remoteCommandSliderValue(value1));
        return;
    }
    if (name != QLatin1String("TRANSFER"))
        return;
    QString text;
    QByteArray frame;
    {
        // The geometry and the pixels are read under one lock, so the text describes the very
        // frame that is copied. The lock ends with this block, before anything is sent.
        const std::lock_guard<std::mutex> lock(displayMutex);
        text = transferReplyText(ix.showImageX, ix.showImageY, ix.showImageBpp);
        // Never past the end of the display buffer, whatever the geometry says.
        const size_t wanted = transferFrameBytes(ix.showImageX, ix.showImageY, ix.showImageBpp);
        const size_t have = ix.displayBuffer.data ? ix.displayBuffer.size * sizeof(ix.displayBuffer.data[0]) : 0;
        // With 2,000,000 bytes wanted and 1,500,000 held, 1,500,000 are copied; with no buffer,
        // none. The third bound is there because QByteArray takes its length as an int.
        const size_t n = std::min({wanted, have, size_t(std::numeric_limits<int>::max())});
        // This constructor copies the bytes, so the send below no longer touches the display
        // buffer.
        frame = QByteArray(reinterpret_cast<const char*>(ix.displayBuffer.data.get()), int(n));
    }
    // The noted peer may have disconnected since; its address stays in the globals, but its entry
    // is gone.
    if (!wssClients.contains(wssKey(wsClientAddress, wsClientPort)))
        return;
    // The text goes first, and WebSocket keeps message order, so the receiver knows the geometry
    // before the pixels arrive.
    wss_sendText(wsClientAddress, wsClientPort, text);
    wss_sendByte(wsClientAddress, wsClientPort, frame);
}
