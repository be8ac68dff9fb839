// The TCP side's message area names the peer: the server a client reached, the client a server
// has or that it listens, and a peer that went away, whether it closed or reset the connection.

#include "controls/KvGradiBtn.h"
#include "ports/WinsockPort.h"
#include "tests/monitor/MonitorFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

// A peer that leaves by closing, or by resetting the connection (no linger: RST, not FIN).
void Leave(QTcpSocket &socket, bool reset)
{
    // With linger on and a zero timeout, closing the socket sends RST instead of FIN, so the
    // monitor sees a reset rather than an orderly close.
    if (reset) {
        const linger hard{1, 0};
        ASSERT_EQ(
            setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard),
            0);
        socket.abort();
    } else {
        // An orderly close: pending data is written and then FIN is sent.
        socket.disconnectFromHost();
    }
}

// The frame is made inside each test, because the test must first write the settings file the
// frame reads when it is built.
class SockMessage : public MonitorFixture
{
protected:
    QLabel *Message() const { return Find<QLabel>(*frame, "labSockMessage"); }

    std::unique_ptr<TfrmMonitor> frame;
};

TEST_F(SockMessage, ClientNamesItsServerAndSaysWhenItLeft)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port; `serverPort` reports which one it chose.
    ASSERT_TRUE(server.listen(QHostAddress::Any, 0));
    const QString port = QString::number(server.serverPort());
    // The stored "Tcp port" is used when the address has none.
    WriteIni("[comport0]\nTcp port=" + port.toUtf8() + "\n");
    frame = MakeMonitor(0);
    Find<QRadioButton>(*frame, "radWinSock")->click();

    // The third case types no port, so the shown text must have the stored "Tcp port" appended, as
    // in the other two.
    const struct
    {
        QString typed;
        QString shown;
        bool reset;
    } cases[] = {
        {u"127.0.0.1:"_s + port, u"127.0.0.1:"_s + port, false},
        {u"localhost:"_s + port, u"localhost:"_s + port, true},
        {u"127.0.0.1"_s, u"127.0.0.1:"_s + port, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The address dialog is replaced by an answer that returns the case's text; capturing `c`
        // by reference is valid for the loop iteration.
        frame->AskAddress = [&c](QWidget *) { return std::optional<QString>(c.typed); };
        QTest::mouseClick(Find<TkvGradiButton>(*frame, "btnConnectToServer"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
        // The socket from `nextPendingConnection` is owned here, so it is freed at the end of each
        // iteration.
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        ASSERT_TRUE(WaitFor([&] { return frame->Link().portSock->Open(); }));
        EXPECT_EQ(Message()->text(), c.shown);
        EXPECT_TRUE(Message()->toolTip().isEmpty());

        Leave(*peer, c.reset);
        ASSERT_TRUE(WaitFor([&] { return !frame->Link().portSock->Open(); }));
        // A departure adds a second line to the name shown, and the tooltip then carries the
        // system's reason for the loss.
        EXPECT_EQ(Message()->text(), c.shown + u"\r\npeer left"_s);
        EXPECT_FALSE(Message()->toolTip().isEmpty()) << "the system's reason";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SockMessage, ServerSaysWhereItListensAndNamesItsPeer)
{
    // With a stored port of 0 the server listens on whatever port the system gives, and
    // `ListenPort` reports it.
    WriteIni("[comport0]\nTcp port=0\n");
    frame = MakeMonitor(0);
    Find<QRadioButton>(*frame, "radWinSock")->click();
    Find<QCheckBox>(*frame, "chkServerMode")->click();
    ASSERT_TRUE(frame->Link().portSock->Open()) << errors.join(u'\n').toStdString();
    const quint16 port = frame->Link().portSock->ListenPort();
    ASSERT_NE(port, 0);
    const QString listening = u"listening on port %1"_s.arg(port);
    EXPECT_EQ(Message()->text(), u"Server mode\r\n"_s + listening);

    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(client.waitForConnected(3000));
        const QString peer = u"127.0.0.1:%1"_s.arg(client.localPort());
        ASSERT_TRUE(WaitFor([&] { return frame->Link().portSock->PeerConnected(); }));
        EXPECT_EQ(Message()->text(), u"Server mode\r\n"_s + peer);

        Leave(client, reset);
        ASSERT_TRUE(WaitFor([&] { return !frame->Link().portSock->PeerConnected(); }));
        // After the peer leaves, the first line names it with " left" and the second line again
        // says where the server listens.
        EXPECT_EQ(Message()->text(), peer + u" left\r\n"_s + listening);
        EXPECT_FALSE(Message()->toolTip().isEmpty());
        EXPECT_TRUE(frame->Link().portSock->Open()) << "the server listens on";
    }

    // Server mode off: client mode again, without the last reason.
    Find<QCheckBox>(*frame, "chkServerMode")->click();
    EXPECT_EQ(Message()->text(), u"Client mode"_s);
    EXPECT_TRUE(Message()->toolTip().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
