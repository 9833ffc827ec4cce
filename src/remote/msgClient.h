#pragma once
// Client of the remote-control relay: one WebSocket connection, registration
// under a client name, an alive check every 5 s, and the relay's JSON messages
// turned into signals. It never reconnects; the main window makes a new one
// after the next discovery. GUI thread only.
#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

class QTimer;

class MsgClient : public QObject {
    Q_OBJECT

public:
    MsgClient(const QUrl& url, const QString& clientName, QObject* parent = nullptr);
    ~MsgClient() override;

    // Opens the connection and starts the alive check at once.
    void start();

    void sendMessage(const QString& message);
    void sendTestServer();
    void sendGetClientList();
    void sendAliveCheck();
    void sendSaveAvi(const QString& desClientName, bool startOrStop);
    void sendMaxWindow(const QString& desClientName, bool maxOrNormal);
    void sendTextAsBinary(const QString& message);
    void sendBinaryMessage(const QByteArray& message);

    QWebSocket socket;
    QUrl url;
    QString clientName;
    QTimer* aliveTimer = nullptr;  // made by start(), a child of the client
    int aliveIntervalMs = 5000;    // period of the alive check

signals:
    void closed();
    void newMessage(QString message, QString senderId);
    void connected();
    void setAVI(bool startOrStop);
    void setWindow(bool maxOrNormal);
    void clientConnected(QString clientName);
    void clientDisconnected(QString clientName);
    void initClientList(QStringList clientNames);
    void netWorkError(QString errorMessage);

public slots:
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    void onTextMessageReceived(QString message);
    void onBinaryMessageReceived(QByteArray message);
};
