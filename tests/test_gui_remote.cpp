// Remote control of the main window on loopback: the discovery broadcast goes
// to a test port, a stub relay answers there, and the window's relay client,
// status texts and full-screen toggle are watched. Also the idle WebSocket
// command server and its command interpreter.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

#include "app/appPaths.h"
#include "remote/msgClient.h"
#include "remote/msgCommand.h"
#include "ui_managementMenu.h"
#include "ui_tarvo.h"
#include "window/managementMenu.h"
#include "window/tarvo.h"

namespace {

// Counts the double-clicks that reach the window's event filter for the image.
struct WatchedWindow : TARVO {
    int imageDoubleClicks = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other objects and events pass through this filter as well, so both the label and the
        // event type are compared.
        if (watched == ui->label_ImgShow && event->type() == QEvent::MouseButtonDblClick)
            ++imageDoubleClicks;
        // The event still goes to the real filter; without this the double-click would be counted
        // but the window would not react to it.
        return TARVO::eventFilter(watched, event);
    }
};

// Answers discovery broadcasts sent to its loopback port.
struct StubResponder {
    QUdpSocket socket;
    QList<QNetworkDatagram> requests;
    StubResponder()
    {
        // Port 0 lets the system pick a free port, which the fixture then copies into the window,
        // so test runs side by side do not collide.
        EXPECT_TRUE(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            // One readyRead can stand for several datagrams, so the queue is emptied each time.
            while (socket.hasPendingDatagrams())
                requests.append(socket.receiveDatagram());
        });
    }
    void answer(const QByteArray& bytes)
    {
        ASSERT_FALSE(requests.isEmpty());
        // The reply goes to the address and port the latest request came from, which is the
        // window's discovery socket. At least one request must therefore have arrived first.
        socket.writeDatagram(bytes, requests.last().senderAddress(), quint16(requests.last().senderPort()));
    }
};

// A relay that records the codes it gets and answers registration.
struct StubRelay : QObject {
    // Each relay listens on a free port unless one is given; a fixed port is needed to take the
    // place of a relay that has gone.
    QWebSocketServer server {"stub relay", QWebSocketServer::NonSecureMode};
    QList<QWebSocket*> peers;
    QList<QJsonObject> received;
    explicit StubRelay(quint16 port = 0)
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, port));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* peer = server.nextPendingConnection();
            peer->setParent(this);  // the server leaves its sockets to the caller
            peers.append(peer);
            connect(peer, &QWebSocket::textMessageReceived, this, [this, peer](const QString& m) {
                const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                // Text that is not a JSON object is recorded too, as an empty object, so the list
                // keeps one entry per message.
                received.append(o);
                // Registration is answered with its own code. The window's client then sends 1021,
                // which the tests wait for as the sign that joining is complete.
                if (o.value("cmd_code").toInt() == 1011)
                    send(peer, {{"cmd_code", 1011}, {"cmd_src_client_name", "relay"}});
            });
        });
    }
    static void send(QWebSocket* peer, const QJsonObject& o)
    {
        peer->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson()));
    }
    void windowCommand(bool value)
    {
        // The command goes to the newest connection, so a client must have joined before. The
        // destination is the client name that writeSettings puts into the settings.
        send(peers.last(), {{"cmd_code", 2020},
                            {"cmd_src_client_name", "phone"},
                            {"cmd_des_client_name", "scope-1"},
                            {"cmd_value_client_tarvo_set_window", value}});
    }
    // The whole history is searched, so a code counts even if other messages have arrived since.
    bool got(int code) const
    {
        for (const QJsonObject& o : received)
            if (o.value("cmd_code").toInt() == code)
                return true;
        return false;
    }
};

// Both values matter: the window makes a client only for code 1010 together with status 40.
const QByteArray kRelayAnswer = R"({"cmd_code":1010,"cmd_status":40})";

struct RemoteTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setApplicationFolderForTests(dir.path());
        // The folder and the settings file must exist before the window is built and shown, or it
        // would work with other settings than the test's.
        writeSettings(true);
        window = std::make_unique<WatchedWindow>();
        // Before the window is shown, the broadcast and the relay connection are both turned to
        // the stubs on loopback, so nothing leaves the machine.
        window->discoveryTarget = QHostAddress::LocalHost;
        window->discoveryTargetPort = responder.socket.localPort();
        window->relayWebSocketPort = relay.server.serverPort();
    }
    void TearDown() override
    {
        // The window goes first, while the test folder is still the application folder, so
        // whatever it does on closing stays in there.
        window.reset();
        setApplicationFolderForTests(QString());
    }
    void writeSettings(bool enabled)
    {
        // Opening for writing empties the file, so a second call replaces the settings instead of
        // adding to them.
        QFile f(dir.filePath("TARVO.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[SoftSetting]\nenableMsgClient=") + (enabled ? "true" : "false") +
                "\nmsgClientName=scope-1\n");
    }
    // Shows the window and answers its broadcast; the relay client is then up.
    void showAndJoin()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !responder.requests.isEmpty(); }, 3000));
        responder.answer(kRelayAnswer);
        // Code 1021 follows the relay's answer to the registration, so once this returns the relay
        // has a peer and commands can be sent to it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.got(1021); }, 5000));
    }
    QString events() const { return window->statusEvents->text(); }

    QTemporaryDir dir;
    StubResponder responder;
    StubRelay relay;
    // Declared last, the window is destroyed before the stubs it talks to, even if TearDown did
    // not get to reset it.
    std::unique_ptr<WatchedWindow> window;
};

}  // namespace

TEST_F(RemoteTest, SwitchedOffSendsNothingAndLeavesTheLabel)
{
    // The window already exists at this point, so the test also shows that the switch is read when
    // the window is shown, not when it is built.
    writeSettings(false);
    window->statusEvents->setText("untouched");
    window->show();
    // Nothing is expected to happen, so there is no condition to wait for; the fixed time gives a
    // wrong broadcast the chance to arrive.
    QTest::qWait(300);
    EXPECT_TRUE(responder.requests.isEmpty());
    EXPECT_EQ(events(), "untouched");
    EXPECT_EQ(window->discoverySocket, nullptr);
}

TEST_F(RemoteTest, BroadcastAnsweredMakesAClientThatRegistersUnderItsName)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responder.requests.isEmpty(); }, 3000));
    const QByteArray request = responder.requests.first().data();
    EXPECT_EQ(request, discoveryRequest());
    // The label shows the number of bytes sent, so it is compared with the size of the datagram
    // that arrived.
    EXPECT_EQ(events(), QString("UDP return: %1").arg(request.size()));

    responder.answer(kRelayAnswer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->msgClient != nullptr; }, 3000));
    // The answer's JSON names no address: the host is the loopback address it was sent from, and
    // the port is the window's own relay setting.
    EXPECT_EQ(window->msgClient->url.toString(), QString("ws://127.0.0.1:%1").arg(relay.server.serverPort()));
    EXPECT_EQ(window->msgClient->clientName, "scope-1");
    // As a child of the window, the client is deleted with it.
    EXPECT_EQ(window->msgClient->parent(), window.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.got(1021); }, 5000));
    EXPECT_EQ(relay.received.first().value("cmd_code").toInt(), 1011);
    EXPECT_EQ(relay.received.first().value("cmd_src_client_name").toString(), "scope-1");
    EXPECT_EQ(events(), "Ip V4 convert ok  127.0.0.1");
}

TEST_F(RemoteTest, AnswersThatAreNotARelayOnlyShowWhatTheyAre)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responder.requests.isEmpty(); }, 3000));
    // Valid JSON that is not an object gives Json Error, and text that is not JSON is shown after
    // a prefix. Text is cut to 200 characters: the three of <b> and 197 of the 5000 x. An object
    // with the wrong code or without a status is dropped silently.
    const struct {
        QByteArray answer;
        QString shown;  // empty: the label keeps its text
    } cases[] = {
        {R"([1,2,3])", "Json Error"},
        {"hello relay", "Client Error msg: hello relay"},
        {QByteArray(), "Client Error msg: "},
        {"<b>" + QByteArray(5000, 'x'), "Client Error msg: <b>" + QString(197, 'x')},
        {R"({"cmd_code":1011,"cmd_status":40})", QString()},
        {R"({"cmd_code":1010})", QString()},
    };
    for (const auto& c : cases) {
        // A known text is set before each case, so a label left alone can be told from one written
        // again with the same words.
        window->statusEvents->setText("before");
        responder.answer(c.answer);
        const QString expected = c.shown.isEmpty() ? QString("before") : c.shown;
        // A silent case has no event to wait for, so it gets a fixed time instead.
        if (c.shown.isEmpty())
            QTest::qWait(150);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return events() != "before"; }, 2000)) << c.answer.left(40).data();
        EXPECT_EQ(events(), expected) << c.answer.left(40).data();
        EXPECT_EQ(window->msgClient, nullptr);
    }
    // Datagram text goes into this label, and plain text format makes <b> appear as letters
    // instead of being taken as markup.
    EXPECT_EQ(window->statusEvents->textFormat(), Qt::PlainText);

    // The numbers are compared by value, so 1010.0 counts as 1010, and unknown fields do no harm.
    responder.answer(R"({"cmd_code":1010.0,"cmd_status":40.0,"extra":[]})");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->msgClient != nullptr; }, 2000));
}

TEST_F(RemoteTest, SecondAnswerReplacesTheClient)
{
    showAndJoin();
    // The guarded pointer turns null when the object is deleted, which proves that the old client
    // is destroyed and not just replaced in the member.
    QPointer<MsgClient> first = window->msgClient;
    QUdpSocket other;  // a second relay, from another port
    ASSERT_TRUE(other.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // This goes to the same window socket as the first answer, but from another port; the window
    // accepts it without a new broadcast.
    other.writeDatagram(kRelayAnswer, responder.requests.last().senderAddress(),
                        quint16(responder.requests.last().senderPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 3000));
    EXPECT_NE(window->msgClient, nullptr);
    EXPECT_EQ(window->findChildren<MsgClient*>().size(), 1);
}

TEST_F(RemoteTest, AnswersAfterTheAnswerWindowAreNotHeard)
{
    window->discoveryAnswerWindowMs = 200;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responder.requests.isEmpty(); }, 3000));
    // The answer window starts with the broadcast, and when it ends the socket is gone. The reply
    // below is then sent to a port on which the window no longer listens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->discoverySocket == nullptr; }, 2000));
    responder.answer(kRelayAnswer);
    QTest::qWait(300);
    EXPECT_EQ(window->msgClient, nullptr);
}

TEST_F(RemoteTest, WindowCommandsToggleAndRecordingCommandsOnlyShow)
{
    showAndJoin();
    relay.windowCommand(false);  // the value does not choose the direction
    // Each window command arrives as a double-click on the image, so it toggles full screen. The
    // value is only shown: false and true each add one click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->imageDoubleClicks == 1; }, 3000));
    EXPECT_EQ(events(), "env: tarvo max window  0");
    relay.windowCommand(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->imageDoubleClicks == 2; }, 3000));
    EXPECT_EQ(events(), "env: tarvo max window  1");

    // The full-screen state is noted first, to show that the recording command neither toggles the
    // window nor opens a video writer; it only changes the label.
    const bool fullScreen = window->isFullScreen();
    StubRelay::send(relay.peers.last(), {{"cmd_code", 2010},
                                         {"cmd_src_client_name", "phone"},
                                         {"cmd_des_client_name", "scope-1"},
                                         {"cmd_value_client_tarvo_set_avi", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return events() == "env: tarvo save avi  1"; }, 3000));
    EXPECT_EQ(window->imageDoubleClicks, 2);
    EXPECT_EQ(window->isFullScreen(), fullScreen);
    EXPECT_EQ(ix.videoWriter, nullptr);
}

TEST_F(RemoteTest, DroppedRelayShowsSendErrorsAndTheNextShowJoinsAgain)
{
    showAndJoin();
    // The alive message is what notices the dead connection, so its timer is shortened to keep the
    // test quick.
    window->msgClient->aliveTimer->setInterval(100);
    // The port has to be read before the server closes, because a closed server reports port 0.
    const quint16 port = relay.server.serverPort();
    for (QWebSocket* peer : relay.peers)
        peer->abort();
    // Dropping the peers is not enough: with the server still listening, a new connection could
    // succeed.
    relay.server.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events() == "Send error occur"; }, 3000)) << events().toStdString();
    // About three more alive messages fall due in this time, and the error must still be on the
    // label after them.
    QTest::qWait(300);
    EXPECT_EQ(events(), "Send error occur");

    // The new relay takes the old port, because the window's relay port setting has not changed.
    StubRelay again(port);
    // Showing the window again is what sends the second broadcast; the lost connection alone does
    // not.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return responder.requests.size() == 2; }, 3000));
    responder.answer(kRelayAnswer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.got(1021); }, 5000));
}

TEST_F(RemoteTest, CommandServerNeverListens)
{
    window->show();
    window->wss_start();
    // Neither form of the call, with or without an address and port, may open the server.
    window->wss_start(QHostAddress::LocalHost, 8800);
    window->wss_stop();
    EXPECT_EQ(window->webSocketServer->serverName(), "wss_test");
    EXPECT_EQ(window->webSocketServer->secureMode(), QWebSocketServer::NonSecureMode);
    EXPECT_FALSE(window->webSocketServer->isListening());
    EXPECT_TRUE(window->wssClients.isEmpty());
    EXPECT_EQ(window->sslMode, 1);
    EXPECT_FALSE(window->reconnectTimer->isActive());
    EXPECT_EQ(window->reconnectTimer->interval(), 300);
}

// The slots serve a client only if the server ever listens; the test makes it
// listen on loopback to reach them.
TEST_F(RemoteTest, CommandServerSlotsServeAConnectedClient)
{
    // The server is opened directly, since wss_start does not do it; the window's slots are
    // already connected and take over from here.
    ASSERT_TRUE(window->webSocketServer->listen(QHostAddress::LocalHost, 0));
    QWebSocket peer;
    // The spies are attached before the connection opens, so no message can slip past them.
    QSignalSpy texts(&peer, &QWebSocket::textMessageReceived);
    QSignalSpy bytes(&peer, &QWebSocket::binaryMessageReceived);
    peer.open(QUrl(QString("ws://127.0.0.1:%1").arg(window->webSocketServer->serverPort())));
    // The wait is for the window's own table, since the peer can report a connection before the
    // window's slot has stored it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->wssClients.size() == 1; }, 3000));
    // The guarded pointer to the server's side of the connection shows at the end whether that
    // socket was deleted.
    const QPointer<QWebSocket> served = *window->wssClients.begin();
    const QString ip = wsClientAddress;
    const int port = wsClientPort;
    EXPECT_EQ(window->wssClients.keys().first(), QString("%1-%2").arg(ip).arg(port));

    // The spy sits on the server's socket, because that side sends the ping and receives the pong.
    QSignalSpy pong(*window->wssClients.begin(), &QWebSocket::pong);
    // The call returns false although the client is there: the pong comes only later, through the
    // event loop.
    EXPECT_FALSE(window->wss_checkAlive(ip, port));
    ASSERT_TRUE(pong.wait(3000));
    QByteArray expected(100, '\0');
    for (int i = 0; i < 100; ++i)
        expected[i] = char(i);
    // A pong returns the ping's payload as its second argument, here the 100 bytes 0 to 99 in
    // order.
    EXPECT_EQ(pong.first().at(1).toByteArray(), expected);
    EXPECT_EQ(window->wss_getState(ip, port), QString());

    // Commands from the client reach the control panel's sliders.
    QSlider* gain = mgrMenu->ui->sliderLiveGain;
    gain->setRange(-100, 100);
    peer.sendTextMessage(R"(ClientCommand...{"CommandName":"GAIN","Value1":12.9})");
    // The value is cut, not rounded, so 12.9 sets 12.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gain->value() == 12; }, 3000));

    // TRANSFER sends the display frame's geometry, then its bytes.
    ix.showImageX = 100;
    ix.showImageY = 50;
    ix.showImageBpp = 16;
    // The buffer holds exactly one frame: 100 x 50 pixels of 2 bytes are 10000 bytes.
    ASSERT_TRUE(ix.displayBuffer.allocate(10000));
    peer.sendTextMessage(R"(ClientCommand...{"CommandName":"TRANSFER"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytes.count() == 1; }, 3000));
    // Messages on one connection keep their order, so once the bytes are there the geometry text
    // sent before them must be there too.
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.first().at(0).toString(), "imsageX:100 imageY:50 imageBpp:16");
    EXPECT_EQ(bytes.first().at(0).toByteArray().size(), 10000);

    // Geometry larger than the buffer never reads past its end.
    ix.showImageY = 5000;
    peer.sendTextMessage(R"(ClientCommand...{"CommandName":"TRANSFER"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytes.count() == 2; }, 3000));
    // The geometry now asks for 100 x 5000 x 2 = 1000000 bytes, but what is sent is limited to the
    // 10000 that the buffer holds.
    EXPECT_EQ(bytes.last().at(0).toByteArray().size(), 10000);
    ix.displayBuffer.release();
    // The fixture does not reset ix, so the frame set here has to be cleared by hand for the tests
    // that follow.
    ix.showImageX = ix.showImageY = ix.showImageBpp = 0;

    peer.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->wssClients.isEmpty(); }, 3000));
    // The server's socket of a client that left goes with it: a phone that
    // reconnects all night would otherwise leave one behind each time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return served.isNull(); }, 3000));
    window->webSocketServer->close();
}

TEST_F(RemoteTest, CommandInterpreterSetsOnlyWhatItNames)
{
    QSlider* gain = mgrMenu->ui->sliderLiveGain;
    QSlider* exposure = mgrMenu->ui->sliderLiveExposure;
    QSlider* offset = mgrMenu->ui->sliderLiveOffset;
    // All three start at 50 within -100 to 100, so a command that reaches the wrong slider or none
    // at all shows in the value.
    for (QSlider* s : {gain, exposure, offset}) {
        s->setRange(-100, 100);
        s->setValue(50);
    }
    // The cases build on each other: each gives the slider's value after all commands so far.
    // Fractions are cut towards zero, so -3.7 sets -3. A lower-case name, a missing or quoted
    // value, a wrong prefix and broken JSON leave the value alone, and 1e300 ends at the slider's
    // maximum of 100.
    const struct {
        const char* message;
        QSlider* slider;
        int value;
    } cases[] = {
        {"ClientCommand...", gain, 50},
        {R"(ClientCommand...{"CommandName":"GAIN","Value1":12.9})", gain, 12},
        {R"(ClientCommand...{"CommandName":"GAIN","Value1":-3.7})", gain, -3},
        {R"(ClientCommand...{"CommandName":"gain","Value1":7})", gain, -3},
        {R"(ClientCommand...{"CommandName":"GAIN"})", gain, -3},
        {R"(ClientCommand...{"CommandName":"GAIN","Value1":"9"})", gain, -3},
        {R"(clientCommand...{"CommandName":"GAIN","Value1":9})", gain, -3},
        {R"(ClientCommand...{"CommandName":"EXPOSURE","Value1":1e300})", exposure, 100},
        {R"(ClientCommand...{"CommandName":"OFFSET","Value1":20})", offset, 20},
        {R"(ClientCommand...{"CommandName":"OFFSET","Value1":20)", offset, 20},
    };
    for (const auto& c : cases) {
        window->handleClientCommand(QString::fromUtf8(c.message));
        EXPECT_EQ(c.slider->value(), c.value) << c.message;
    }
    // The OFFSET commands came after the exposure was set and must not have moved it.
    EXPECT_EQ(exposure->value(), 100);
    // With no client in the table a TRANSFER sends nothing and reads nothing.
    window->handleClientCommand(R"(ClientCommand...{"CommandName":"TRANSFER"})");
}
