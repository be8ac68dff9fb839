/*
 * Tests TApdWinsockPort as a telnet endpoint in both client and server roles, against a raw
 * QTcpSocket peer that speaks no telnet, with everything driven by a local Qt event loop. Link
 * pairs the port with that peer and records what each side receives and every OpenChanged report,
 * while WaitFor and Settle spin the loop until a condition holds or time runs out. Parameterized
 * tests check byte escaping, CR handling, refusal of option requests, decoding across split reads,
 * output back-pressure and bounded read turns. Plain tests cover connecting, failures, closing and
 * the server's one-client rule, and a threaded raw-socket peer that floods option requests without
 * reading shows the port drops such a client.
 */
#include "ports/WinsockPort.h"

#include "ports/PortError.h"
#include "ports/TelnetCodec.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Telnet command bytes, written as char so they can be placed straight into a QByteArray.
constexpr char IAC = char(255), DONT = char(254), DO = char(253), WONT = char(252),
               WILL = char(251), SB = char(250), SE = char(240), NOP = char(241);
// Telnet option codes used in the negotiation tests.
constexpr char ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// Builds a byte array from a list, so NUL and other control bytes survive where a C string would
// stop at the first zero.
QByteArray Bytes(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}
// The size comes from the literal itself, so embedded NUL bytes such as in "\r\0" are kept.
QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

// Runs the event loop until `done` holds or the time is up; tells which.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    // Returns at once if the condition already holds, without starting a loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    // Checks the condition every 2 ms while the loop runs; the single-shot timer ends the loop
    // once the time is up.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The result is checked once more after the loop, so a timeout reports false unless the
    // condition became true at the end.
    return done();
}

void Settle(int ms = 20)
{
    // The condition never holds, so this just runs pending events for the given time.
    WaitFor([] { return false; }, ms);
}

// A port that no one listens on.
quint16 ClosedPort()
{
    // Listening on port 0 lets the system pick a free port; the probe closes when it goes out of
    // scope, so nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString LocalAddress(quint16 port)
{
    return u"127.0.0.1:%1"_s.arg(port);
}

enum class TRole { Client, Server };

// The port under test and a raw socket at the other end that speaks no telnet at all.
class Link
{
public:
    TApdWinsockPort port;
    std::unique_ptr<QTcpServer> peerServer;
    std::unique_ptr<QTcpSocket> peer;
    QByteArray portReceived;
    QByteArray peerReceived;
    // When false, TriggerAvail no longer drains the port, so received bytes stay in its input
    // buffer for the test to read itself.
    bool portReading = true;
    bool peerReading = true;
    // Each OpenChanged report as an (open, reason) pair, in the order it arrived.
    QList<std::pair<bool, QString>> openChanges;

    Link()
    {
        QObject::connect(&port, &TApdCustomComPort::TriggerAvail, [this](int) {
            if (portReading)
                portReceived += port.ReadAll();
        });
        QObject::connect(&port, &TApdCustomComPort::OpenChanged,
                         [this](bool open, const QString &reason) {
                             openChanges.append({open, reason});
                         });
    }

    // Opens the port in `role` and connects a raw peer to it.
    void Connect(TRole role)
    {
        // Client role: the peer listens on an ephemeral port and the port connects to it; the wait
        // covers both the port reporting open and the server seeing the connection.
        if (role == TRole::Client) {
            peerServer = std::make_unique<QTcpServer>();
            ASSERT_TRUE(peerServer->listen(QHostAddress::LocalHost, 0));
            port.SetWsMode(TWsMode::wsClient);
            port.SetWsAddress(LocalAddress(peerServer->serverPort()));
            port.SetOpen(true);
            ASSERT_TRUE(
                WaitFor([&] { return port.Open() && peerServer->hasPendingConnections(); }));
            AdoptPeer(peerServer->nextPendingConnection());
        } else {
            port.SetWsMode(TWsMode::wsServer);
            // Port 0 makes the port listen on a system-chosen port, which ListenPort reports.
            port.SetWsPort(0);
            port.SetOpen(true);
            ASSERT_TRUE(port.Open());
            auto *socket = new QTcpSocket;
            socket->connectToHost(QHostAddress::LocalHost, port.ListenPort());
            AdoptPeer(socket);
            ASSERT_TRUE(WaitFor([&] {
                return port.PeerConnected() && peer->state() == QAbstractSocket::ConnectedState;
            }));
        }
    }

    void AdoptPeer(QTcpSocket *socket)
    {
        // nextPendingConnection returns a socket owned by its server; clearing the parent leaves
        // the unique_ptr as its only owner and avoids deleting it twice.
        socket->setParent(nullptr);
        peer.reset(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, [this] {
            if (peerReading)
                peerReceived += peer->readAll();
        });
    }

    void PeerSend(const QByteArray &wire)
    {
        peer->write(wire);
        // Flushes now so the bytes leave before the next wait rather than on the next event loop
        // turn.
        peer->flush();
    }
};

// Each TEST_P runs twice, once with the port as client and once as server, after SetUp has
// connected the pair.
class WinsockTelnet : public testing::TestWithParam<TRole>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(link.Connect(GetParam())); }
    Link link;
};

TEST_P(WinsockTelnet, EveryByteGoesOutUnderTheTelnetRules)
{
    QByteArray all;
    QByteArray expectedWire;
    for (int b = 0; b < 256; ++b) {
        all += char(b);
        expectedWire += char(b);
        // IAC (255) is doubled on the wire, and CR (13) gains a NUL because the next byte is 14
        // rather than LF.
        if (b == 255)
            expectedWire += char(255);
        if (b == 13) // followed by 14, not LF
            expectedWire += '\0';
    }
    link.port.PutString(all);
    ASSERT_TRUE(WaitFor([&] { return link.peerReceived.size() >= expectedWire.size(); }));
    EXPECT_EQ(link.peerReceived.toHex(' '), expectedWire.toHex(' '));
}

TEST_P(WinsockTelnet, EveryByteComesInAsData)
{
    QByteArray all;
    QByteArray wire;
    for (int b = 0; b < 256; ++b) {
        all += char(b);
        wire += char(b);
        if (b == 255)
            wire += char(255);
        if (b == 13)
            wire += '\0';
    }
    link.PeerSend(wire);
    ASSERT_TRUE(WaitFor([&] { return link.portReceived.size() >= all.size(); }));
    // Settle lets any late extra byte or telnet answer arrive before the exact comparisons.
    Settle();
    EXPECT_EQ(link.portReceived.toHex(' '), all.toHex(' '));
    // Plain data containing doubled IAC and CR NUL must not make the port send any negotiation
    // reply.
    EXPECT_TRUE(link.peerReceived.isEmpty()) << "no answers owed for plain data";
}

TEST_P(WinsockTelnet, CrIsDecidedPerWrite)
{
    // This write ends in CR, so a NUL is added here even though the next write starts with LF; in
    // the second write CR LF goes out unchanged.
    link.port.PutString("ab\r"_b);
    link.port.PutString("\ncd\r\n"_b);
    const QByteArray expected = "ab\r\0\ncd\r\n"_b;
    ASSERT_TRUE(WaitFor([&] { return link.peerReceived.size() >= expected.size(); }));
    EXPECT_EQ(link.peerReceived.toHex(' '), expected.toHex(' '));
}

TEST_P(WinsockTelnet, OptionRequestsAreRefusedAndNeverReachTheData)
{
    // Mixes data with WILL and DO requests, a subnegotiation and a NOP; only x, y, z and w are
    // data.
    link.PeerSend(Bytes({'x', IAC,  WILL, ECHO, 'y', IAC,   DO, TTYPE, IAC, WILL, SGA, IAC,
                         DO,  NAWS, 'z',  IAC,  SB,  TTYPE, 1,  IAC,   SE,  IAC,  NOP, 'w'}));
    // Each WILL is answered with DONT and each DO with WONT, in arrival order; SB ... SE and NOP
    // get no answer.
    const QByteArray refusals = Bytes(
        {IAC, DONT, ECHO, IAC, WONT, TTYPE, IAC, DONT, SGA, IAC, WONT, NAWS});
    ASSERT_TRUE(WaitFor([&] {
        return link.peerReceived.size() >= refusals.size() && link.portReceived.size() >= 4;
    }));
    Settle();
    EXPECT_EQ(link.portReceived, "xyzw"_b);
    EXPECT_EQ(link.peerReceived.toHex(' '), refusals.toHex(' '));
}

TEST_P(WinsockTelnet, SequencesSplitAcrossReadsDecodeTheSame)
{
    const QByteArray wire = Bytes({'a',  IAC,  IAC, 'b', '\r',  0,    'c', IAC, WILL,
                                   ECHO, 'd',  IAC, SB,  TTYPE, 1,    IAC, SE,  'e',
                                   '\r', '\n', 'f', IAC, DO,    NAWS, '\r'})
        + "\0g"_b;
    // One byte per send, with a short pause between, so sequences such as IAC WILL ECHO and CR NUL
    // are likely split across reads and the decoder must carry its state over.
    for (char byte : wire) {
        link.PeerSend(QByteArray(1, byte));
        Settle(3);
    }
    // IAC IAC gives one IAC and CR NUL gives CR, CR LF is kept, and the final CR and NUL, sent
    // apart, still give one CR.
    const QByteArray expected = Bytes(
        {'a', IAC, 'b', '\r', 'c', 'd', 'e', '\r', '\n', 'f', '\r', 'g'});
    ASSERT_TRUE(WaitFor([&] { return link.portReceived.size() >= expected.size(); }));
    EXPECT_EQ(link.portReceived.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(link.peerReceived.toHex(' '), Bytes({IAC, DONT, ECHO, IAC, WONT, NAWS}).toHex(' '));
}

TEST_P(WinsockTelnet, InputBufferKeepsEveryByteBesidesTheSignals)
{
    // Keep bytes in the port's input buffer so GetChar can be checked after the signals.
    link.portReading = false;
    int announced = 0;
    QByteArray arrived;
    QObject::connect(&link.port, &TApdCustomComPort::TriggerAvail,
                     [&](int count) { announced += count; });
    QObject::connect(&link.port, &TApdCustomComPort::DataArrived,
                     [&](const QByteArray &data) { arrived += data; });
    link.PeerSend(Bytes({'o', 'n', 'e', IAC, WILL, ECHO, IAC, IAC, '\r', 0}));
    Settle(5);
    link.PeerSend("two"_b);
    // 'one', one IAC from the doubled pair, CR from CR NUL, then 'two'; IAC WILL ECHO leaves no
    // data.
    const QByteArray expected = Bytes({'o', 'n', 'e', IAC, '\r', 't', 'w', 'o'});
    ASSERT_TRUE(WaitFor([&] { return arrived.size() >= expected.size(); }));
    EXPECT_EQ(arrived.toHex(' '), expected.toHex(' '));
    // TriggerAvail counts must add up to exactly the data bytes, with none counted for the removed
    // telnet bytes.
    EXPECT_EQ(announced, expected.size());
    QByteArray read;
    while (link.port.CharReady())
        read += link.port.GetChar();
    EXPECT_EQ(read.toHex(' '), expected.toHex(' '));
}

TEST_P(WinsockTelnet, StalledPeerMakesPutStringRefuseButLosesNothing)
{
    // The peer stops reading and caps its socket's read buffer, so the TCP connection backs up and
    // the port's output queue must fill.
    link.peerReading = false;
    link.peer->setReadBufferSize(4096);
    constexpr qsizetype Chunk = 64 * 1024;
    int accepted = 0;
    bool refused = false;
    // Up to 2048 chunks of 64 KiB (128 MiB) are offered; the loop stops at the first PutString
    // that throws.
    for (int i = 0; i < 2048 && !refused; ++i) {
        try {
            link.port.PutString(QByteArray(Chunk, char('A' + i % 26)));
            ++accepted;
        } catch (const TPortError &error) {
            refused = true;
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    ASSERT_TRUE(refused) << "a peer that reads nothing must fill the queue";
    EXPECT_EQ(link.port.OutBuffFree(), 0);
    EXPECT_GT(link.port.PendingOut(), 0);
    // The queue may pass MaxPendingOut by at most one chunk, the one accepted just before the
    // limit.
    EXPECT_LE(link.port.PendingOut(), TApdCustomComPort::MaxPendingOut + Chunk);

    link.peerReading = true;
    // A read buffer size of 0 lifts the cap; data already buffered may not raise readyRead again,
    // so it is read here directly.
    link.peer->setReadBufferSize(0);
    link.peerReceived += link.peer->readAll();
    const qsizetype total = qsizetype(accepted) * Chunk;
    ASSERT_TRUE(WaitFor([&] { return link.peerReceived.size() >= total; }, 30000));
    // Exactly accepted chunks arrive, so the refused chunk added nothing to the queue.
    EXPECT_EQ(link.peerReceived.size(), total);
    for (int i = 0; i < accepted; ++i) {
        const QByteArray piece = link.peerReceived.mid(qsizetype(i) * Chunk, Chunk);
        // Chunk i is filled with letter i mod 26, so a dropped, repeated or reordered chunk
        // changes some piece.
        ASSERT_EQ(piece, QByteArray(Chunk, char('A' + i % 26))) << "chunk " << i;
    }
    EXPECT_EQ(link.port.OutBuffFree(), TApdCustomComPort::OutBuffSize);
}

// A peer that reads: a frame far above the queue limit goes out whole.
TEST_P(WinsockTelnet, FrameAboveTheQueueLimitGoesToAPeerThatReads)
{
    QByteArray frame(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < frame.size(); ++i)
        frame[i] = char('a' + i % 23);
    ASSERT_NO_THROW(link.port.PutString(frame));
    ASSERT_TRUE(WaitFor([&] { return link.peerReceived.size() >= frame.size(); }, 30000));
    EXPECT_TRUE(link.peerReceived == frame);
}

// Over a real connection: none of an overlong subnegotiation reaches the data.
TEST_P(WinsockTelnet, OverlongSubnegotiationNeverReachesTheData)
{
    // The subnegotiation payload is 1 MiB and its IAC SE comes in a later send, so the port must
    // discard payload across many reads.
    link.PeerSend("before"_b + Bytes({IAC, SB, TTYPE}) + QByteArray(1024 * 1024, 'x'));
    link.PeerSend(Bytes({IAC, SE}) + "after"_b);
    ASSERT_TRUE(WaitFor([&] { return link.portReceived.endsWith("after"); }, 10000))
        << link.portReceived.size() << " bytes: " << link.portReceived.left(40).toStdString();
    EXPECT_EQ(link.portReceived, "beforeafter"_b);
}

INSTANTIATE_TEST_SUITE_P(Roles, WinsockTelnet, testing::Values(TRole::Client, TRole::Server),
                         [](const testing::TestParamInfo<TRole> &test) {
                             // Gives the instances readable Client and Server suffixes instead of
                             // index numbers.
                             return std::string(test.param == TRole::Client ? "Client" : "Server");
                         });

// A peer that sends more than the port takes per turn and then leaves: every byte comes in, in
// order, in pieces of bounded size with other events served between them, and the last piece
// is read before the port reports the peer gone.
TEST_P(WinsockTelnet, FloodComesInWholeInBoundedPiecesWithEventsBetween)
{
    QByteArray data(4 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + i / 4096) % 256); // every byte value, IAC and CR among them
    qsizetype largest = 0;
    int pieces = 0;
    int ticksBetween = 0;
    int ticks = 0;
    int ticksAtFirst = -1;
    QObject::connect(&link.port, &TApdCustomComPort::TriggerAvail, [&](int count) {
        largest = std::max<qsizetype>(largest, count);
        ++pieces;
        if (ticksAtFirst < 0)
            ticksAtFirst = ticks;
        // ticksBetween counts zero-timer ticks between the first and the latest piece; above zero
        // means the event loop served the timer between pieces.
        ticksBetween = ticks - ticksAtFirst;
    });
    bool gone = false;
    // A client port closes when the peer leaves and a server port reports PeerClosed, so either
    // signal marks the peer gone.
    QObject::connect(&link.port, &TApdWinsockPort::PeerClosed, [&] { gone = true; });
    QObject::connect(&link.port, &TApdCustomComPort::OpenChanged, [&](bool open) {
        if (!open)
            gone = true;
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);

    link.PeerSend(TTelnetCodec::Encode(data));
    link.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return gone; }, 30000));
    EXPECT_EQ(link.portReceived.size(), data.size());
    EXPECT_TRUE(link.portReceived == data);
    // No single TriggerAvail announces more than ReadChunkBytes.
    EXPECT_LE(largest, TApdWinsockPort::ReadChunkBytes);
    EXPECT_GT(ticksBetween, 0) << pieces << " pieces with no event between them";
}

// What a peer sent just before leaving can fill the socket's whole buffer: it is read in the
// same bounded turns as any data (here each piece takes the receiver a millisecond), and the
// peer is reported gone after its last byte.
TEST_P(WinsockTelnet, LastBytesOfALeavingPeerAreReadInTurns)
{
    QByteArray data(2 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    int ticks = 0;
    int piecesThisTick = 0;
    int mostPiecesInATick = 0;
    int lastTick = -1;
    bool gone = false;
    qsizetype receivedWhenGone = -1;
    QObject::connect(&link.port, &TApdCustomComPort::TriggerAvail, [&](int) {
        // Counts pieces delivered while the tick counter stays the same, that is within one event
        // loop turn.
        piecesThisTick = ticks == lastTick ? piecesThisTick + 1 : 1;
        lastTick = ticks;
        mostPiecesInATick = std::max(mostPiecesInATick, piecesThisTick);
        // Any data delivered after the leave was reported fails here.
        EXPECT_FALSE(gone) << "data after the peer was reported gone";
        // Each piece costs at least a millisecond, so a turn of ReadTurnMs can hold only about
        // that many pieces.
        QThread::msleep(1);
    });
    const auto lost = [&] {
        // Both signals can fire, so only the first report records how much had arrived.
        if (!gone)
            receivedWhenGone = link.portReceived.size();
        gone = true;
    };
    QObject::connect(&link.port, &TApdWinsockPort::PeerClosed, lost);
    QObject::connect(&link.port, &TApdCustomComPort::OpenChanged, [&](bool open) {
        if (!open)
            lost();
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);

    link.PeerSend(data);
    link.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return gone; }, 30000));
    // All of the data had arrived by the time the peer was reported gone.
    EXPECT_EQ(receivedWhenGone, data.size());
    EXPECT_TRUE(link.portReceived == data);
    // A turn lasts ReadTurnMs; a few pieces fit in it, never the socket's whole buffer.
    EXPECT_LE(mostPiecesInATick, TApdWinsockPort::ReadTurnMs + 3);
}

TEST(WinsockClient, ConnectsWithoutBlockingAndSignals)
{
    Link link;
    QTcpServer peerServer;
    ASSERT_TRUE(peerServer.listen(QHostAddress::LocalHost, 0));
    int connected = 0;
    QObject::connect(&link.port, &TApdWinsockPort::Connected, [&] { ++connected; });
    link.port.SetWsAddress(LocalAddress(peerServer.serverPort()));
    link.port.SetOpen(true);
    // SetOpen returns before the connection is made; Open becomes true only later, while
    // Connecting is true.
    EXPECT_FALSE(link.port.Open()) << "the outcome comes later";
    EXPECT_TRUE(link.port.Connecting());
    ASSERT_TRUE(WaitFor([&] { return link.port.Open(); }));
    EXPECT_EQ(connected, 1);
    // One OpenChanged report, open, and one Connected signal for one connection.
    ASSERT_EQ(link.openChanges.size(), 1);
    EXPECT_TRUE(link.openChanges[0].first);
    EXPECT_EQ(link.port.OutBuffFree(), TApdCustomComPort::OutBuffSize);
}

TEST(WinsockClient, ConnectionToAClosedPortFailsWithAReason)
{
    Link link;
    QString reason;
    int failures = 0;
    QObject::connect(&link.port, &TApdWinsockPort::ConnectFailed, [&](const QString &r) {
        reason = r;
        ++failures;
    });
    link.port.SetWsAddress(LocalAddress(ClosedPort()));
    link.port.SetOpen(true);
    ASSERT_TRUE(WaitFor([&] { return failures > 0; }));
    // Settle shows ConnectFailed is not raised a second time.
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(link.port.Open());
    EXPECT_FALSE(link.port.Connecting());
    // The port never opened, so no OpenChanged report is made, and writing is refused.
    EXPECT_TRUE(link.openChanges.isEmpty());
    EXPECT_THROW(link.port.PutString("x"_b), TPortError);
}

TEST(WinsockClient, UnusableAddressFailsAfterSetOpenReturns)
{
    Link link;
    QString reason;
    QObject::connect(&link.port, &TApdWinsockPort::ConnectFailed,
                     [&](const QString &r) { reason = r; });
    // Port 99999 is above the 65535 range of a TCP port.
    link.port.SetWsAddress(u"host:99999"_s);
    link.port.SetOpen(true);
    // Nothing is reported during SetOpen itself; the failure comes later from the event loop.
    EXPECT_TRUE(reason.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !reason.isEmpty(); }));
    EXPECT_FALSE(link.port.Open());
}

TEST(WinsockClient, ClosingBeforeTheOutcomeSilencesIt)
{
    Link link;
    int failures = 0;
    QObject::connect(&link.port, &TApdWinsockPort::ConnectFailed, [&] { ++failures; });
    link.port.SetWsAddress(u""_s);
    link.port.SetOpen(true);
    // Closing straight after opening must stop a pending failure report from reaching the caller.
    link.port.SetOpen(false);
    Settle(50);
    EXPECT_EQ(failures, 0);
}

TEST(WinsockClient, AddressPortOverridesWsPortAlsoForIpv6)
{
    QTcpServer peerServer;
    if (!peerServer.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "no IPv6 loopback here";
    Link link;
    // The port in the address must win over WsPort 23; the bracketed form separates an IPv6
    // address from its port.
    link.port.SetWsPort(23);
    link.port.SetWsAddress(u"[::1]:%1"_s.arg(peerServer.serverPort()));
    link.port.SetOpen(true);
    EXPECT_TRUE(WaitFor([&] { return link.port.Open(); }));
}

TEST(WinsockClient, PeerClosingClosesThePortAndKeepsItsLastData)
{
    Link link;
    ASSERT_NO_FATAL_FAILURE(link.Connect(TRole::Client));
    link.PeerSend("bye"_b);
    link.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !link.port.Open(); }));
    // The bytes sent just before the disconnect are delivered before the port closes.
    EXPECT_EQ(link.portReceived, "bye"_b);
    ASSERT_EQ(link.openChanges.size(), 2);
    EXPECT_FALSE(link.openChanges[1].first);
    // The closing report carries a non-empty reason.
    EXPECT_FALSE(link.openChanges[1].second.isEmpty());
    EXPECT_EQ(link.port.OutBuffFree(), TApdCustomComPort::OutBuffSize);
}

TEST(WinsockServer, SecondClientIsClosedAtOnceWhileTheFirstWorks)
{
    Link link;
    ASSERT_NO_FATAL_FAILURE(link.Connect(TRole::Server));
    QTcpSocket second;
    bool secondClosed = false;
    QObject::connect(&second, &QTcpSocket::disconnected, [&] { secondClosed = true; });
    second.connectToHost(QHostAddress::LocalHost, link.port.ListenPort());
    // The second client is closed by the port; its state going to unconnected also ends the wait.
    ASSERT_TRUE(WaitFor(
        [&] { return secondClosed || second.state() == QAbstractSocket::UnconnectedState; }));

    link.PeerSend("first"_b);
    link.port.PutString("still here"_b);
    ASSERT_TRUE(WaitFor(
        [&] { return link.portReceived == "first"_b && link.peerReceived == "still here"_b; }));
    // The first client keeps working and stays the connected peer.
    EXPECT_TRUE(link.port.PeerConnected());
}

TEST(WinsockServer, ListensOnWhenThePeerLeaves)
{
    Link link;
    ASSERT_NO_FATAL_FAILURE(link.Connect(TRole::Server));
    QString leaveReason;
    QObject::connect(&link.port, &TApdWinsockPort::PeerClosed,
                     [&](const QString &r) { leaveReason = r; });
    link.peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !leaveReason.isEmpty(); }));
    // In server mode a leaving peer does not close the port: it keeps listening, but writing with
    // no client throws.
    EXPECT_TRUE(link.port.Open());
    EXPECT_FALSE(link.port.PeerConnected());
    EXPECT_THROW(link.port.PutString("to nobody"_b), TPortError);

    auto *next = new QTcpSocket;
    next->connectToHost(QHostAddress::LocalHost, link.port.ListenPort());
    link.AdoptPeer(next);
    ASSERT_TRUE(WaitFor([&] { return link.port.PeerConnected(); }));
    link.port.PutString("hello again"_b);
    link.PeerSend("hi"_b);
    ASSERT_TRUE(WaitFor(
        [&] { return link.peerReceived == "hello again"_b && link.portReceived == "hi"_b; }));
    // Only the opening report exists, so neither the leave nor the new client changed the open
    // state.
    ASSERT_EQ(link.openChanges.size(), 1) << "the port stayed open throughout";
}

TEST(WinsockServer, PutStringWithoutAClientIsRefused)
{
    TApdWinsockPort port;
    port.SetWsMode(TWsMode::wsServer);
    port.SetWsPort(0);
    port.SetOpen(true);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.OutBuffFree(), TApdCustomComPort::OutBuffSize);
    try {
        port.PutString("lost?"_b);
        FAIL() << "expected a refusal";
    } catch (const TPortError &error) {
        EXPECT_EQ(error.message(), u"No client connected"_s);
    }
}

TEST(WinsockServer, PortInUseThrowsWithTheReason)
{
    QTcpServer blocker;
    // Listening on any address blocks the chosen port for the server below.
    ASSERT_TRUE(blocker.listen(QHostAddress::Any, 0));
    Link link;
    link.port.SetWsMode(TWsMode::wsServer);
    link.port.SetWsPort(blocker.serverPort());
    try {
        // Unlike client mode, a server that cannot listen throws from SetOpen itself.
        link.port.SetOpen(true);
        FAIL() << "expected TPortError";
    } catch (const TPortError &error) {
        EXPECT_TRUE(error.message().contains(QString::number(blocker.serverPort())));
        EXPECT_STRNE(error.what(), "");
    }
    EXPECT_FALSE(link.port.Open());
    EXPECT_TRUE(link.openChanges.isEmpty());
}

TEST(WinsockServer, ClosingEndsThePeerAndStopsListening)
{
    Link link;
    ASSERT_NO_FATAL_FAILURE(link.Connect(TRole::Server));
    const quint16 listenPort = link.port.ListenPort();
    link.port.PutString("last words"_b);
    link.port.SetOpen(false);
    EXPECT_FALSE(link.port.Open());
    // Closing reports itself synchronously, and the queued "last words" still reach the peer
    // before it is disconnected.
    ASSERT_EQ(link.openChanges.size(), 2);
    EXPECT_FALSE(link.openChanges[1].first);
    ASSERT_TRUE(WaitFor([&] { return link.peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(link.peerReceived, "last words"_b);

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, listenPort);
    // Blocks up to two seconds for a connection that must not be accepted.
    EXPECT_FALSE(late.waitForConnected(2000)) << "nobody listens any more";
}

} // namespace

namespace {

// A plain socket in a thread of its own that asks "IAC DO ECHO" over and over and never
// reads a byte: it blocks in send() as a real hostile peer would.
class TFloodingPeer
{
public:
    explicit TFloodingPeer(quint16 port)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small receive buffer on the peer makes the port's answers back up quickly.
        const int small = 4096;
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // A 20-second send timeout lets a blocked send give up if nothing drains the connection.
        const timeval timeout{20, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = ::connect(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address)
            == 0;
        // The peer's own port, so the test can check that the disconnect reason names this peer.
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&local), &length);
        FLocalPort = ntohs(local.sin_port);
        // The connect above is blocking, so flooding starts only after it has finished or failed.
        FThread = std::thread([this] { Flood(); });
    }
    ~TFloodingPeer()
    {
        // shutdown wakes a send blocked in the flooding thread, so join can return; the socket is
        // closed only after the thread is done.
        FStop = true;
        ::shutdown(FSocket, SHUT_RDWR);
        FThread.join();
        ::close(FSocket);
    }
    bool Connected() const { return FConnected; }
    quint16 LocalPort() const { return FLocalPort; }
    qint64 Sent() const { return FSent; }

private:
    void Flood()
    {
        QByteArray requests;
        // Each send offers 10000 IAC DO ECHO requests, 30000 bytes.
        for (int i = 0; i < 10000; ++i)
            requests += Bytes({IAC, DO, ECHO});
        // 64 MB at most, far beyond any bound the port should keep.
        while (!FStop && FSent < 64LL * 1024 * 1024) {
            const ssize_t n = ::send(FSocket, requests.constData(), size_t(requests.size()),
                                     MSG_NOSIGNAL);
            // A failed send, a timeout or a closed connection ends the flood.
            if (n <= 0)
                return;
            FSent += n;
        }
    }

    int FSocket = -1;
    bool FConnected = false;
    quint16 FLocalPort = 0;
    std::atomic<bool> FStop{false};
    // Atomic because the main thread reads the count for the failure message while the flood
    // thread adds to it.
    std::atomic<qint64> FSent{0};
    std::thread FThread;
};

} // namespace

TEST(WinsockServer, PeerThatAsksWithoutReadingIsDisconnectedByName)
{
    TApdWinsockPort port;
    port.SetWsMode(TWsMode::wsServer);
    port.SetWsPort(0);
    port.SetOpen(true);
    QString reason;
    QObject::connect(&port, &TApdWinsockPort::PeerClosed,
                     [&](const QString &why) { reason = why; });
    TFloodingPeer peer(port.ListenPort());
    ASSERT_TRUE(peer.Connected());
    // Up to a minute for the port to end the connection; on timeout the message shows how much was
    // sent and queued.
    ASSERT_TRUE(WaitFor([&] { return !reason.isEmpty(); }, 60000))
        << "still connected after " << peer.Sent() << " bytes of requests, " << port.PendingOut()
        << " bytes of answers queued";
    EXPECT_TRUE(reason.contains(u"127.0.0.1:%1"_s.arg(peer.LocalPort()))) << reason.toStdString();
    // The reason names the peer's address and the option requests it sent.
    EXPECT_TRUE(reason.contains(u"option requests"_s)) << reason.toStdString();
    EXPECT_FALSE(port.PeerConnected());
    EXPECT_TRUE(port.Open()) << "the server listens on";
    // The port stays open and listening, and the answers queued for the dropped client are
    // discarded.
    EXPECT_EQ(port.PendingOut(), 0);
}
