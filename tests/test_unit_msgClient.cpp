// The relay client against a stub relay on loopback: registration, the client
// list, the alive check, commands turned into signals, and what happens when
// the relay is gone or sends what it should not.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

#include "remote/msgClient.h"

namespace {

// A relay that records what it gets and answers 1011 and 1021 as a relay does.
struct StubRelay : QObject {
    QWebSocketServer server {"stub relay", QWebSocketServer::NonSecureMode};
    // The pointers are not owned by the list: each socket is a child of the relay and is deleted
    // with it.
    QList<QWebSocket*> peers;
    QList<QJsonObject> received;
    bool answer = true;

    StubRelay()
    {
        // Port 0 lets the system choose a free port, so tests do not collide; url() reads the
        // chosen one back and is therefore valid only after this call.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* peer = server.nextPendingConnection();
            peer->setParent(this);  // the server leaves its sockets to the caller
            peers.append(peer);
            connect(peer, &QWebSocket::textMessageReceived, this, [this, peer](const QString& m) {
                // Text that is no JSON object gives an empty object, so it is still recorded, with
                // code 0, and gets no answer.
                const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                received.append(o);
                const int code = o.value("cmd_code").toInt();
                // The message is already recorded here, so a relay set not to answer still shows
                // what the client sent.
                if (!answer)
                    return;
                // An answer carries the code of its request: 1011 confirms the registration with
                // status 20, and 1021 returns the names of two clients.
                if (code == 1011)
                    send(peer, {{"cmd_code", 1011},
                                {"cmd_name", "test server"},
                                {"cmd_status", 20},
                                {"cmd_src_client_name", "relay"}});
                if (code == 1021)
                    send(peer, {{"cmd_code", 1021},
                                {"cmd_src_client_name", "relay"},
                                {"cmd_value_client_name", QJsonArray {"scope-1", "phone"}}});
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort())); }
    static void send(QWebSocket* peer, const QJsonObject& o)
    {
        peer->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson()));
    }
    // The codes stand in order of arrival, so tests can check the sequence of requests as well as
    // their number.
    QList<int> codes() const
    {
        QList<int> c;
        for (const QJsonObject& o : received)
            c.append(o.value("cmd_code").toInt());
        return c;
    }
};

// A loopback port with nothing listening on it.
quint16 closedPort()
{
    // Listening for a moment finds a port that was free, and closing it again leaves a number on
    // which a connection is refused.
    QWebSocketServer s("probe", QWebSocketServer::NonSecureMode);
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

}  // namespace

TEST(MsgClientRelay, RegistersAsksForTheListAndKeepsAlive)
{
    StubRelay relay;
    MsgClient client(relay.url(), "scope-1");
    // The interval has to be set before start(), which creates the alive timer.
    client.aliveIntervalMs = 150;
    // The spies are attached before start(), so that no early signal is missed.
    QSignalSpy list(&client, &MsgClient::initClientList);
    QSignalSpy errors(&client, &MsgClient::netWorkError);
    client.start();
    // The list comes only as the answer to 1021, so once it is here the relay has recorded both
    // requests and the checks below need no further waiting.
    ASSERT_TRUE(list.wait(5000));
    EXPECT_EQ(list.first().at(0).toStringList(), QStringList({"scope-1", "phone"}));
    ASSERT_GE(relay.received.size(), 2);
    EXPECT_EQ(relay.codes().mid(0, 2), QList<int>({1011, 1021}));
    EXPECT_EQ(relay.received[0].value("cmd_src_client_name").toString(), "scope-1");
    // The client registers with status 10; the 20 is found only in the relay's answer.
    EXPECT_EQ(relay.received[0].value("cmd_status").toInt(), 10);

    // Code 1031 is the alive check. Two of them show that the timer repeats and does not fire just
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(relay.codes().count(1031) >= 2, 20000);
    // Alive checks that went out while the socket was still connecting fail;
    // none fails once it is up.
    const int before = errors.count();
    // 400 ms cover at least two periods of 150 ms, so checks do go out while the error count must
    // stand still.
    QTest::qWait(400);
    EXPECT_EQ(errors.count(), before);
}

TEST(MsgClientRelay, DefaultAliveCheckIsEveryFiveSecondsFromStart)
{
    // No relay is needed here: the timer has to run from start() whether or not a connection comes
    // up.
    MsgClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(closedPort())), "scope-1");
    EXPECT_EQ(client.aliveTimer, nullptr);
    client.start();
    ASSERT_NE(client.aliveTimer, nullptr);
    EXPECT_TRUE(client.aliveTimer->isActive());
    EXPECT_EQ(client.aliveTimer->interval(), 5000);
    // With the client as its parent, the timer is deleted together with it.
    EXPECT_EQ(client.aliveTimer->parent(), &client);
}

TEST(MsgClientRelay, RefusedConnectionThenASendErrorPerPeriod)
{
    MsgClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(closedPort())), "scope-1");
    client.aliveIntervalMs = 100;
    QSignalSpy errors(&client, &MsgClient::netWorkError);
    QElapsedTimer clock;
    clock.start();
    client.start();
    // The texts are collected anew on each call, because the waiting macro below evaluates its
    // condition repeatedly while errors still arrive.
    auto texts = [&errors] {
        QStringList t;
        for (const QList<QVariant>& e : errors)
            t.append(e.at(0).toString());
        return t;
    };
    // One send error per period: at least four come, and never more than the
    // periods that passed (a slow machine stretches the time, not the rate).
    QTRY_VERIFY_WITH_TIMEOUT(texts().count("Send error occur") >= 4, 20000);
    // The errors are copied before the clock is read, so the measured time can only be longer than
    // the time in which they came. After 450 ms the division gives 4 periods, and up to 5 send
    // errors are accepted.
    const QStringList seen = texts();
    const qint64 periods = clock.elapsed() / client.aliveIntervalMs;
    // Error 0 is Qt's ConnectionRefusedError, the result of connecting to the closed port.
    EXPECT_TRUE(seen.contains("socket Error: 0 \n")) << seen.join('|').toStdString();
    EXPECT_LE(seen.count("Send error occur"), periods + 1);
}

TEST(MsgClientRelay, DroppedRelayReportsSendErrorsAndNeverReconnects)
{
    // The relay is held by a pointer so that it can be destroyed in the middle of the test while
    // the client lives on.
    auto relay = std::make_unique<StubRelay>();
    const QUrl url = relay->url();
    MsgClient client(url, "scope-1");
    client.aliveIntervalMs = 100;
    QSignalSpy closed(&client, &MsgClient::closed);
    QSignalSpy errors(&client, &MsgClient::netWorkError);
    QSignalSpy list(&client, &MsgClient::initClientList);
    client.start();
    ASSERT_TRUE(list.wait(5000));
    relay.reset();  // the relay goes away with its connections
    ASSERT_TRUE(closed.wait(3000));
    // Errors from the connecting phase and from the drop itself are thrown away, so the three
    // awaited below come from alive checks that go on after the close.
    errors.clear();
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 3, 20000);
    for (const QList<QVariant>& e : errors)
        EXPECT_TRUE(e.at(0).toString() == "Send error occur" || e.at(0).toString().startsWith("socket Error: "));
    EXPECT_NE(client.socket.state(), QAbstractSocket::ConnectedState);
}

TEST(MsgClientRelay, CommandsFromTheRelayBecomeSignals)
{
    // This client is never started; the messages are handed straight to its slot, so only the
    // decoding is tested. Its name matters, since commands are compared with it.
    MsgClient client(QUrl("ws://127.0.0.1:1"), "scope-1");
    QSignalSpy window(&client, &MsgClient::setWindow);
    QSignalSpy avi(&client, &MsgClient::setAVI);
    QSignalSpy joined(&client, &MsgClient::clientConnected);
    QSignalSpy left(&client, &MsgClient::clientDisconnected);
    QSignalSpy list(&client, &MsgClient::initClientList);
    QSignalSpy raw(&client, &MsgClient::newMessage);
    // A value of -1 means that no argument is checked. The cases show the rules: a missing flag
    // counts as false, the target name must match in upper and lower case, and a 2020 without a
    // sender or a 2010 without a target is ignored.
    const struct {
        const char* message;
        int window, windowValue, avi, aviValue, joined, left;
    } cases[] = {
        {R"({"cmd_code":2020,"cmd_src_client_name":"phone","cmd_des_client_name":"scope-1","cmd_value_client_tarvo_set_window":true})",
         1, 1, 0, -1, 0, 0},
        {R"({"cmd_code":2020.0,"cmd_src_client_name":"phone","cmd_des_client_name":"scope-1"})", 1, 0, 0, -1, 0, 0},
        {R"({"cmd_code":2020,"cmd_src_client_name":"phone","cmd_des_client_name":"Scope-1","cmd_value_client_tarvo_set_window":true})",
         0, -1, 0, -1, 0, 0},
        {R"({"cmd_code":2020,"cmd_des_client_name":"scope-1","cmd_value_client_tarvo_set_window":true})", 0, -1, 0, -1,
         0, 0},
        {R"({"cmd_code":2010,"cmd_src_client_name":"phone","cmd_des_client_name":"scope-1"})", 0, -1, 1, 0, 0, 0},
        {R"({"cmd_code":2010,"cmd_src_client_name":"phone","cmd_des_client_name":"scope-1","cmd_value_client_tarvo_set_avi":true})",
         0, -1, 1, 1, 0, 0},
        {R"({"cmd_code":2010,"cmd_src_client_name":"phone","cmd_value_client_tarvo_set_avi":true})", 0, -1, 0, -1, 0,
         0},
        {R"({"cmd_code":1022,"cmd_src_client_name":"relay","cmd_value_client_name":"phone"})", 0, -1, 0, -1, 1, 0},
        {R"({"cmd_code":1023,"cmd_src_client_name":"relay","cmd_value_client_name":"phone"})", 0, -1, 0, -1, 0, 1},
        {R"({"cmd_code":9999,"cmd_src_client_name":"relay"})", 0, -1, 0, -1, 0, 0},
        {R"([2020])", 0, -1, 0, -1, 0, 0},
        {R"({"cmd_code":2020)", 0, -1, 0, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // The list spy is left out on purpose: its count after the loop covers all the cases
        // together.
        for (QSignalSpy* s : {&window, &avi, &joined, &left, &raw})
            s->clear();
        client.onTextMessageReceived(QString::fromUtf8(c.message));
        // Every text is reported once as a raw message, even an unknown code, an array or broken
        // JSON.
        EXPECT_EQ(raw.count(), 1) << c.message;
        EXPECT_EQ(window.count(), c.window) << c.message;
        // The spy is checked for being empty because the count above only records a failure and
        // goes on; first() on an empty list would crash.
        if (c.windowValue >= 0 && !window.isEmpty()) {
            EXPECT_EQ(window.first().at(0).toBool(), c.windowValue == 1) << c.message;
        }
        EXPECT_EQ(avi.count(), c.avi) << c.message;
        if (c.aviValue >= 0 && !avi.isEmpty()) {
            EXPECT_EQ(avi.first().at(0).toBool(), c.aviValue == 1) << c.message;
        }
        EXPECT_EQ(joined.count(), c.joined) << c.message;
        EXPECT_EQ(left.count(), c.left) << c.message;
    }
    EXPECT_EQ(list.count(), 0);
    // The raw spy is cleared in each round, so this one message belongs to the last case.
    EXPECT_EQ(raw.count(), 1);

    // Binary frames carry no command.
    raw.clear();
    // The same bytes raised setWindow as text in the first case, so only the kind of frame makes
    // the difference here.
    client.onBinaryMessageReceived(QByteArray(cases[0].message));
    EXPECT_EQ(window.count(), 0);
    ASSERT_EQ(raw.count(), 1);
    EXPECT_EQ(raw.first().at(1).toString(), "todo from server");
}

TEST(MsgClientRelay, OversizedAndBinaryMessagesFromTheRelayAreNotObeyed)
{
    StubRelay relay;
    MsgClient client(relay.url(), "scope-1");
    QSignalSpy list(&client, &MsgClient::initClientList);
    QSignalSpy window(&client, &MsgClient::setWindow);
    QSignalSpy raw(&client, &MsgClient::newMessage);
    client.start();
    ASSERT_TRUE(list.wait(5000));
    // Clearing drops what the registration reported, so the size check below sees only later
    // messages.
    raw.clear();
    // Apart from its 204800 characters of padding this is a valid command to this client, so only
    // its size can keep it from being obeyed.
    QJsonObject command {{"cmd_code", 2020},
                         {"cmd_src_client_name", "phone"},
                         {"cmd_des_client_name", "scope-1"},
                         {"cmd_value_client_tarvo_set_window", true},
                         {"padding", QString(200 * 1024, 'x')}};
    StubRelay::send(relay.peers.first(), command);
    relay.peers.first()->sendBinaryMessage(QJsonDocument(command).toJson().left(200));
    // Nothing signals that a command was ignored, so the test waits a fixed time before it counts.
    QTest::qWait(500);
    EXPECT_EQ(window.count(), 0);
    // If the large message is reported at all, its text must be short: the padding may not reach
    // the listeners.
    for (const QList<QVariant>& m : raw)
        EXPECT_LT(m.at(0).toString().size(), 1024);

    // A command of normal size still goes through on a connection that is still up.
    if (client.socket.state() == QAbstractSocket::ConnectedState) {
        // Without the padding the same command has to work, which shows that nothing else in it
        // held it back.
        command.remove("padding");
        StubRelay::send(relay.peers.first(), command);
        EXPECT_TRUE(window.wait(3000));
    }
}
