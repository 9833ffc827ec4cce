// Remote control: discovery broadcast of the relay server, the relay's window
// command, and the WebSocket server slots.
#include "window/tarvo.h"
#include "ui_tarvo.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {
constexpr quint16 kDiscoveryPort = 7000;
}

QByteArray discoveryRequest()
{
    QJsonObject request;
    request.insert(QStringLiteral("cmd_code"), 1010);
    request.insert(QStringLiteral("cmd_name"), QStringLiteral("discovery server"));
    request.insert(QStringLiteral("cmd_status"), 10);
    return QJsonDocument(request).toJson(QJsonDocument::Indented);
}

void TARVO::sendDiscoveryBroadcast()
{
    // One socket at a time: the previous one, with its reply connection, goes.
    delete discoverySocket;
    discoverySocket = new QUdpSocket;
    connect(discoverySocket, &QUdpSocket::readyRead, this, &TARVO::onDiscoveryReply);
    const qint64 written = discoverySocket->writeDatagram(discoveryRequest(), QHostAddress::Broadcast, kDiscoveryPort);
    statusEvents->setText(tr("UDP return: %1").arg(written));
}

void TARVO::onDiscoveryReply()
{
    // The reply handler and the relay client are filled in with the remote control.
    if (!discoverySocket)
        return;
    while (discoverySocket->hasPendingDatagrams())
        discoverySocket->receiveDatagram();
}

void TARVO::onMsgClientSetWindow(bool maxOrNormal)
{
    statusEvents->setText(tr("env: %1  %2").arg(QStringLiteral("tarvo max window")).arg(maxOrNormal ? 1 : 0));
    // The flag does not choose the direction: every command toggles, as a
    // double-click on the image does.
    QMouseEvent* dbl =
        new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    eventFilter(ui->label_ImgShow, dbl);
    delete dbl;
}

void TARVO::wss_newconnection()
{
    if (QWebSocket* client = webSocketServer->nextPendingConnection())
        wssClients.append(client);
}

void TARVO::wss_closed() { }

void TARVO::wss_serverError(QWebSocketProtocol::CloseCode closeCode)
{
    Q_UNUSED(closeCode);
}
