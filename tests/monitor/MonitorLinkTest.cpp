/*
 * Exercises TMonitorLink against a real pty pair, a localhost TCP peer and an ini file in a
 * temporary home. The fixture writes a [ports] section naming one pty end COM7, and MakeLink
 * builds a link that reads and writes that file under a chosen section. Each test sets a port
 * number or socket mode, drives bytes through the peer, and checks the link's signals, counters
 * and stored settings. Later tests cover listing ports without opening them, waiting for a
 * vanished device to return, and storing remote ports. WaitFor spins the event loop, so signals
 * and timers fire while a test waits.
 */
#include "monitor/MonitorLink.h"

#include "ports/PortAvailability.h"
#include "ports/PortMap.h"
#include "ports/SerialPort.h"
#include "ports/WinsockPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Byte i of the flood; 251 is prime, so a lost or repeated stretch of any length that is not a
// multiple of it breaks the sequence.
char FloodByte(qint64 i)
{
    // The result lies in 0..250 and is only ever compared with FloodByte again, so the signedness
    // of char does not matter; for example, i = 253 gives 2.
    return char(i % 251);
}

// A settings file in a program directory of its own, naming one end of a pty pair COM7; the
// test holds the other end.
class MonitorLinkFixture : public testing::Test
{
protected:
    // Runs before each test, and the looped tests call it again to reset the file. Opening
    // WriteOnly truncates, so after each call the file holds only the [ports] section.
    void SetUp() override
    {
        // The pty must exist before its device path can be written as COM7.
        ASSERT_TRUE(pty.isReady());
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // deviceA is the end the link opens as COM7; tests open deviceB through PtyPeer to play
        // the device.
        file.write("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\n");
    }

    // Every link in a test uses this one file, so values stored by one link are seen by the next.
    QString IniFile() const { return home.file(u"Tolvane.ini"_s); }
    // comport0 is the default section; tests build a comport1 link to stand for the other monitor.
    std::unique_ptr<TMonitorLink> MakeLink(const QString &section = u"comport0"_s)
    {
        return std::make_unique<TMonitorLink>(section, IniFile());
    }

    TempHome home;
    PtyPair pty;
};

using MonitorLink = MonitorLinkFixture;

TEST_F(MonitorLink, SerialPortOpensDeliversAndCloses)
{
    auto link = MakeLink();
    QSignalSpy states(link.get(), &TMonitorLink::PortStateChanged);
    QSignalSpy shown(link.get(), &TMonitorLink::PortNumberShown);
    // The test expects this call alone to open the port mapped as COM7.
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    EXPECT_TRUE(link->Connected());
    EXPECT_EQ(link->ActivePort(), link->portCom);
    EXPECT_FALSE(states.isEmpty());
    ASSERT_FALSE(shown.isEmpty());
    // The first argument of PortNumberShown is the text shown for the chosen port.
    EXPECT_EQ(shown.last().at(0).toString(), u"7"_s);

    QByteArray received;
    QObject::connect(link.get(), &TMonitorLink::DataReady, link.get(),
                     [&](const QByteArray &data) { received += data; });
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    // The _ba literal keeps the embedded NUL, making 7 bytes, so NUL and 0xff must pass through
    // unchanged.
    ASSERT_TRUE(peer.write("hello\x00\xff"_ba));
    ASSERT_TRUE(WaitFor([&] { return received.size() >= 7; }));
    EXPECT_EQ(received, "hello\x00\xff"_ba);
    // ReceivedBytes counts bytes taken from the port; ReceivePending counts those not yet handed
    // to DataReady.
    EXPECT_EQ(link->ReceivedBytes(), 7);
    EXPECT_EQ(link->ReceivePending(), 0);

    link->ClosePort();
    EXPECT_FALSE(link->portCom->Open());
    EXPECT_FALSE(link->Connected());
    EXPECT_EQ(link->PortNumber(), 7) << "closing keeps the number for Open";
    // Reopens using the number 7 that ClosePort kept.
    link->ReopenPort();
    EXPECT_TRUE(link->portCom->Open());
}

TEST_F(MonitorLink, PortThatWillNotOpenIsDroppedWithItsReason)
{
    auto link = MakeLink();
    QSignalSpy shown(link.get(), &TMonitorLink::PortNumberShown);
    // The ini written by SetUp maps no COM9.
    link->SetPortNumber(9); // not in the map
    EXPECT_FALSE(link->portCom->Open());
    // A failed open resets the number to 0, shows "X" with a non-empty reason as the second
    // argument, and stores 0 as Port num.
    EXPECT_EQ(link->PortNumber(), 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).toString(), u"X"_s);
    EXPECT_FALSE(shown.last().at(1).toString().isEmpty());
    EXPECT_EQ(link->ReadSetting(u"Port num"_s, -1), 0);
}

TEST_F(MonitorLink, WaitingBytesAreGatheredAndFlushedInOrder)
{
    auto link = MakeLink();
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    QList<QByteArray> chunks;
    QObject::connect(link.get(), &TMonitorLink::DataReady, link.get(),
                     [&](const QByteArray &data) { chunks.append(data); });
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.write("abc"_ba));
    // Bytes can be counted as received before the gathering timer has emitted them.
    ASSERT_TRUE(WaitFor([&] { return link->ReceivedBytes() == 3; }));
    // Taken from the port, not yet shown: a flush shows it now, once.
    if (chunks.isEmpty()) {
        EXPECT_EQ(link->ReceivePending(), 3);
        link->FlushReceived();
    }
    EXPECT_EQ(chunks, QList<QByteArray>{"abc"_ba});
    // With nothing waiting, a second flush must emit no chunk.
    link->FlushReceived();
    EXPECT_EQ(chunks.size(), 1);

    // Cleared right as they are taken from the port, before their gathering time is up.
    QObject::connect(link->portCom, &TApdCustomComPort::TriggerAvail, link.get(),
                     [&] { link->ClearReceived(); });
    ASSERT_TRUE(peer.write("def"_ba));
    ASSERT_TRUE(WaitFor([&] { return link->ReceivedBytes() == 6; }));
    EXPECT_EQ(link->ReceivePending(), 0);
    // Three gather periods give the timer ample chances to fire if anything were still waiting.
    QTest::qWait(3 * TMonitorLink::ReceiveGatherMs);
    EXPECT_EQ(chunks.size(), 1) << "cleared bytes are never shown";
}

// A peer floods faster than the views take the bytes: the oldest waiting bytes are left out
// as the plan shapes them, and every byte is either shown or counted as skipped, in order.
TEST(MonitorLinkTcp, FloodIsSkippedAsPlannedAndEveryByteAccountedFor)
{
    // No ini path is given, so only the socket side is used here.
    TMonitorLink link(u"comport0"_s);
    // Leaving serial mode makes portSock the active port.
    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    // Port 0 lets the system pick a free port; ListenPort reports the one actually used.
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    ASSERT_TRUE(link.portSock->Open());
    EXPECT_EQ(link.ActivePort(), link.portSock);

    QList<qsizetype> excesses;
    // PlanSkip receives the excess of waiting bytes. This plan skips the excess rounded down to a
    // multiple of 16 and keeps a 10-byte head; for example, an excess of 1000 skips 992 bytes.
    link.PlanSkip = [&](qsizetype excess) {
        excesses.append(excess);
        return TMonitorLink::TSkipPlan{excess - excess % 16, 10};
    };
    qint64 next = 0; // index of the next byte expected
    bool inOrder = true;
    qint64 skipped = 0;
    QObject::connect(
        &link, &TMonitorLink::Skipped, &link, [&](qint64 bytes, const QByteArray &head) {
            // The head starts the skipped stretch, so its first byte must be the next expected
            // one; next then jumps past the whole stretch.
            inOrder = inOrder && bytes % 16 == 0 && head.size() == 10 && head[0] == FloodByte(next);
            next += bytes;
            skipped += bytes;
        });
    QObject::connect(&link, &TMonitorLink::DataReady, &link, [&](const QByteArray &data) {
        for (const char c : data)
            inOrder = inOrder && c == FloodByte(next++);
        // Sleeping in the slot blocks the event loop, so bytes pile up faster than they are shown
        // and force skips.
        QThread::msleep(20); // a slow view
    });

    // 6 * 1024 * 1024 = 6291456 bytes, enough to overrun the slow view.
    constexpr qint64 Total = 6 * 1024 * 1024;
    QByteArray flood(Total, Qt::Uninitialized);
    for (qint64 i = 0; i < Total; ++i)
        flood[i] = FloodByte(i);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    peer.write(flood);

    // Allows up to 60 s, since every DataReady call sleeps 20 ms.
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedBytes() == Total; }, 60000))
        << link.ReceivedBytes();
    // Emits whatever is still waiting, so shown plus skipped can reach Total.
    link.FlushReceived();
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(excesses.isEmpty());
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(link.ReceiveSkippedBytes(), skipped);
    // next equals Total only if shown and skipped bytes together cover every byte exactly once.
    EXPECT_EQ(next, Total);
    EXPECT_EQ(link.ReceivePending(), 0);
}

TEST(MonitorLinkTcp, PlanThatLeavesNothingOutSkipsNothing)
{
    TMonitorLink link(u"comport0"_s);
    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    // A plan of zero bytes and a zero head: the link must then keep every byte however much waits.
    link.PlanSkip = [](qsizetype) { return TMonitorLink::TSkipPlan{0, 0}; };
    QSignalSpy skips(&link, &TMonitorLink::Skipped);
    qint64 shown = 0;
    QObject::connect(&link, &TMonitorLink::DataReady, &link, [&](const QByteArray &data) {
        shown += data.size();
        QThread::msleep(20);
    });
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    // 2 MiB of 'x'; content is not checked, only the count shown.
    peer.write(QByteArray(2 * 1024 * 1024, 'x'));
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedBytes() == 2 * 1024 * 1024; }, 60000));
    link.FlushReceived();
    EXPECT_TRUE(skips.isEmpty());
    EXPECT_EQ(link.ReceiveSkippedBytes(), 0);
    EXPECT_EQ(shown, 2 * 1024 * 1024);
}

TEST(MonitorLinkTcp, KeysGoToTheActivePortOnlyWhileItIsOpen)
{
    // The comport1 section with no ini path; serial mode is the starting mode here.
    TMonitorLink link(u"comport1"_s);
    // Serial mode with the serial port closed: nothing to send to, and no complaint.
    EXPECT_TRUE(link.SendKeyBytes("a"_ba));

    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    QTcpSocket peer;
    QByteArray peerReceived;
    // Gathers what the link writes to the TCP peer.
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { peerReceived += peer.readAll(); });
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    EXPECT_TRUE(link.SendKeyBytes("hi\r"_ba));
    // A lone CR is padded with NUL on the telnet wire.
    ASSERT_TRUE(WaitFor([&] { return peerReceived.size() >= 4; }));
    // Four bytes: the NUL follows the CR.
    EXPECT_EQ(peerReceived, "hi\r\0"_ba);

    // The handler receives errors raised during shutdown; here they are ignored.
    link.Shutdown([](const std::exception &) {});
    EXPECT_FALSE(link.portSock->Open());
    EXPECT_TRUE(link.IsShutDown());
    // After shutdown, sending still reports success.
    EXPECT_TRUE(link.SendKeyBytes("x"_ba));
}

TEST_F(MonitorLink, LineSettingsAreStoredInTheSectionAndReadBack)
{
    {
        // The link lives only in this block, so its settings are in the file before the file is
        // read.
        auto link = MakeLink(u"comport1"_s);
        link->SetPortNumber(7);
        link->SetBaudRate(9600);
        link->SetDataBits(7);
        link->SetParity(2);
        link->SetStopBits(5);
    }
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[comport1]")) << text.constData();

    auto link = MakeLink(u"comport1"_s);
    QList<std::pair<QString, int>> shown;
    QObject::connect(link.get(), &TMonitorLink::LineSettingShown, link.get(),
                     [&](const QString &key, int value) {
                         shown.append({key, value});
                     });
    QStringList failures;
    // Failures are passed to the callback; the test expects none.
    link->LoadLineSettings(
        [&](const std::exception &e) { failures.append(QString::fromUtf8(e.what())); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(link->PortNumber(), 7);
    EXPECT_TRUE(link->portCom->Open());
    EXPECT_EQ(link->portCom->Baud(), 9600);
    EXPECT_EQ(link->portCom->DataBits(), 7);
    // Stored parity 2 comes back as pEven.
    EXPECT_EQ(link->portCom->Parity(), TParity::pEven);
    EXPECT_EQ(link->portCom->StopBits(), 5);
    // No socket port was stored, so the socket port stays at 23.
    EXPECT_EQ(link->portSock->WsPort(), 23);
    const QList<std::pair<QString, int>> expected = {
        {u"Baud rate"_s, 9600}, {u"Data bits"_s, 7}, {u"Parity"_s, 2}, {u"Stop bits"_s, 5}};
    // LineSettingShown fires once per line setting, in this order; the port number is not among
    // them.
    EXPECT_EQ(shown, expected);

    // Another monitor's section keeps its defaults.
    auto other = MakeLink(u"comport0"_s);
    other->LoadLineSettings([](const std::exception &) {});
    EXPECT_EQ(other->PortNumber(), 0);
    // Nothing stored under comport0, so baud stays 115200 and data bits 8.
    EXPECT_EQ(other->portCom->Baud(), 115200);
    EXPECT_EQ(other->portCom->DataBits(), 8);
}

// Loading puts every value back through its setter; the file is replaced (a new inode) only
// when that adds or changes something in it.
TEST_F(MonitorLink, LoadingStoredLineSettingsLeavesTheFileAsItIs)
{
    // A file rewritten by replacement gets a new inode, so a changed st_ino shows that the file
    // was replaced rather than left alone.
    const auto inode = [this] {
        struct stat info
        {};
        EXPECT_EQ(::stat(QFile::encodeName(IniFile()).constData(), &info), 0);
        return info.st_ino;
    };
    const auto text = [this] {
        QFile file(IniFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    struct Case
    {
        const char *name;
        bool storedBefore; // the section holds every value already
        int baud;          // changed after loading when not 0
        bool replaced;
    };
    const Case cases[] = {
        {"first start writes the defaults", false, 0, true},
        {"a later start writes nothing", true, 0, false},
        {"a change is written", true, 9600, true},
    };
    for (const Case &c : cases) {
        // Rewrites the file with only [ports], so each case starts without a stored section.
        SetUp();
        if (c.storedBefore)
            MakeLink()->LoadLineSettings([](const std::exception &) {});
        const auto before = inode();
        const QByteArray old = text();
        auto link = MakeLink();
        QStringList failures;
        link->LoadLineSettings(
            [&](const std::exception &e) { failures.append(QString::fromUtf8(e.what())); });
        if (c.baud != 0)
            link->SetBaudRate(c.baud);
        EXPECT_TRUE(failures.isEmpty()) << c.name;
        EXPECT_EQ(inode() != before, c.replaced) << c.name;
        EXPECT_EQ(text() != old, c.replaced) << c.name;
        // A baud of 0 means no change was made, so the default 115200 is expected in the file.
        const QByteArray baud = "Baud rate=" + QByteArray::number(c.baud ? c.baud : 115200);
        EXPECT_TRUE(text().contains(baud)) << c.name << "\n" << text().constData();
        EXPECT_EQ(link->portCom->Baud(), c.baud ? c.baud : 115200) << c.name;
    }
}

// The open file on the listed device, as inotify sees it: the listing must not open any.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
    {
        // Non-blocking, so Opens returns once the event queue is empty instead of waiting.
        FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FFd >= 0)
            FWatch = ::inotify_add_watch(
                FFd, QFile::encodeName(QFileInfo(path).canonicalFilePath()).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    // False if either inotify call failed, since FWatch stays -1 when FFd could not be made.
    bool isWatching() const { return FWatch >= 0; }
    // Drains every queued event; read returns -1 once the queue is empty, which ends the loop.
    int Opens() const
    {
        // The alignment makes the cast to inotify_event below well aligned.
        alignas(inotify_event) char buf[4096];
        int opens = 0;
        for (ssize_t n; (n = ::read(FFd, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buf + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                // Each record is the fixed header followed by len bytes of name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int FFd = -1;
    int FWatch = -1;
};

// Returns the probe entry for number, or a default entry when the number is not listed; the tests
// expect its FNumber to be 0.
TMonitorLink::TPortEntry EntryOf(const TMonitorLink::TProbe &probe, int number)
{
    for (const TMonitorLink::TPortEntry &entry : probe.FPorts) {
        if (entry.FNumber == number)
            return entry;
    }
    return {};
}

TEST_F(MonitorLink, ProbeListsPortsWithoutOpeningThemAndLeavesNoneChosen)
{
    auto link = MakeLink();
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    // The first probe closes the open port, as the next line checks.
    link->ProbePorts();
    EXPECT_FALSE(link->portCom->Open()) << "the chosen port is closed first";

    // The watch starts after the first probe, so only opens made by the second probe are counted.
    OpenWatch watch(pty.deviceA());
    ASSERT_TRUE(watch.isWatching());
    QSignalSpy states(link.get(), &TMonitorLink::PortStateChanged);
    const TMonitorLink::TProbe probe = link->ProbePorts();
    // Other numbers may map to devices of the machine.
    const TMonitorLink::TPortEntry seven = EntryOf(probe, 7);
    EXPECT_EQ(seven.FNumber, 7);
    EXPECT_EQ(seven.FDevice, pty.deviceA());
    EXPECT_TRUE(seven.FReason.isEmpty()) << seven.FReason.toStdString();
    EXPECT_FALSE(probe.FWriteFailure);
    EXPECT_EQ(watch.Opens(), 0) << "listing opened the device";
    EXPECT_FALSE(link->portCom->Open());
    EXPECT_EQ(link->portCom->ComNumber(), 0);
    EXPECT_EQ(link->PortNumber(), 0);
    EXPECT_EQ(link->ReadSetting(u"Port num"_s, -1), 0);
    // Exactly one state change, which shows the second probe does not touch the already closed
    // port.
    EXPECT_EQ(states.size(), 1) << "the listing leaves the port alone after closing it";
}

// Ports held by the other monitor or by another program are listed with the holder, unopened;
// a device that is not there is left out, a remote port is listed without a connection.
TEST_F(MonitorLink, ProbeTellsWhoHoldsAPort)
{
    // A second pty, mapped as COM8, that another process will hold.
    PtyPair second;
    ASSERT_TRUE(second.isReady());
    QTcpServer server;
    // The server stands behind the remote COM10; the probe must not connect to it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\nCOM8=" + second.deviceA().toUtf8()
               + "\nCOM9=/dev/tolvane-no-such-device\nCOM10=rfc2217://127.0.0.1:"
               + QByteArray::number(server.serverPort()) + "\n");
    file.close();

    auto left = MakeLink(u"comport0"_s);
    left->SetPortNumber(7);
    ASSERT_TRUE(left->portCom->Open());
    QProcess holder;
    // sleep's standard input is the device, so sleep holds it open while it runs.
    holder.setStandardInputFile(second.deviceA());
    holder.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(holder.waitForStarted());
    // sleep has the device open once it runs.
    ASSERT_TRUE(WaitFor([&] {
        return CheckPortAvailability(second.deviceA()).FState == TPortState::HeldElsewhere;
    }));

    OpenWatch watchHere(pty.deviceA());
    OpenWatch watchThere(second.deviceA());
    // The comport1 link probes while the comport0 link holds COM7.
    auto right = MakeLink(u"comport1"_s);
    const TMonitorLink::TProbe probe = right->ProbePorts();
    EXPECT_EQ(watchHere.Opens() + watchThere.Opens(), 0);
    EXPECT_EQ(EntryOf(probe, 7).FReason,
              pty.deviceA() + u": in use by another monitor of this program"_s);
    EXPECT_EQ(EntryOf(probe, 8).FReason,
              second.deviceA() + u": in use by sleep (process %1)"_s.arg(holder.processId()));
    EXPECT_EQ(EntryOf(probe, 9).FNumber, 0) << "an absent device is no port to offer";
    EXPECT_TRUE(EntryOf(probe, 10).FReason.isEmpty());
    EXPECT_FALSE(server.hasPendingConnections());
    // Waits 100 ms to catch a connection that might arrive late.
    EXPECT_FALSE(server.waitForNewConnection(100));
    EXPECT_TRUE(left->portCom->Open()) << "the other monitor's port is left open";
    holder.kill();
    holder.waitForFinished();
}

// The device goes away and comes back at the same path: the link waits, without opening
// anything meanwhile, and reopens it with the settings it had.
TEST_F(MonitorLink, VanishedDeviceIsReopenedWhenItReturns)
{
    auto link = MakeLink();
    // Reopening on return is on by default.
    EXPECT_TRUE(link->ReopenOnReturn());
    link->SetPortNumber(7);
    link->SetBaudRate(1200);
    link->SetStopBits(2);
    ASSERT_TRUE(link->portCom->Open());
    QSignalSpy shown(link.get(), &TMonitorLink::PortNumberShown);

    // Removing the pty makes the open device vanish.
    pty.kill();
    ASSERT_TRUE(WaitFor([&] { return !link->portCom->Open(); }));
    EXPECT_EQ(link->AwaitedDevice(), pty.deviceA());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).toString(), u"wait"_s);
    EXPECT_TRUE(shown.last().at(1).toString().startsWith(u"Waiting for "_s + pty.deviceA()))
        << shown.last().at(1).toString().toStdString();
    EXPECT_EQ(link->PortNumber(), 7);
    // While waiting, the number and its stored value stay 7.
    EXPECT_EQ(link->ReadSetting(u"Port num"_s, -1), 7);

    ASSERT_TRUE(pty.restart());
    ASSERT_TRUE(WaitFor([&] { return link->portCom->Open(); }, 5000));
    EXPECT_TRUE(link->AwaitedDevice().isEmpty());
    EXPECT_EQ(shown.last().at(0).toString(), u"7"_s);
    EXPECT_EQ(link->portCom->Baud(), 1200);
    EXPECT_EQ(link->portCom->StopBits(), 2);
    // The new pty took the settings: a pty keeps the speed and stop bits it is given.
    const int fd = ::open(QFile::encodeName(pty.deviceA()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B1200));
    // CSTOPB set means two stop bits, matching SetStopBits(2).
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);

    QByteArray received;
    QObject::connect(link.get(), &TMonitorLink::DataReady, link.get(),
                     [&](const QByteArray &data) { received += data; });
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(peer.write("back"));
    EXPECT_TRUE(WaitFor([&] { return received == "back"; }));
    ASSERT_TRUE(link->SendKeyBytes("ok"));
    EXPECT_EQ(peer.read(2), "ok");
}

// "Close Port", the choice of another port and switching the wait off end it; the switch is
// stored in the monitor's section.
TEST_F(MonitorLink, WaitEndsWithTheUsersChoice)
{
    // Each case ends the wait in a different way; afterwards the returned device must stay closed.
    const struct
    {
        const char *name;
        std::function<void(TMonitorLink &)> end;
    } cases[] = {
        {"Close Port", [](TMonitorLink &link) { link.SetPortNumber(0); }},
        {"other port", [](TMonitorLink &link) { link.SetPortNumber(9); }},
        {"Open button off", [](TMonitorLink &link) { link.ClosePort(); }},
        {"switched off", [](TMonitorLink &link) { link.SetReopenOnReturn(false); }},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(pty.restart());
        auto link = MakeLink();
        // Turned on explicitly, since the "switched off" case stores false and later iterations
        // must start with it on.
        link->SetReopenOnReturn(true);
        link->SetPortNumber(7);
        ASSERT_TRUE(link->portCom->Open()) << c.name;
        pty.kill();
        ASSERT_TRUE(WaitFor([&] { return !link->AwaitedDevice().isEmpty(); })) << c.name;
        c.end(*link);
        EXPECT_TRUE(link->AwaitedDevice().isEmpty()) << c.name;
        ASSERT_TRUE(pty.restart());
        // Two poll periods, so a poll would have reopened the device had the wait still been
        // running.
        QTest::qWait(2 * TMonitorLink::ReturnPollMs);
        EXPECT_FALSE(link->portCom->Open()) << c.name;
    }
    // The last case stored false under comport0; comport1 keeps the default true.
    EXPECT_EQ(MakeLink()->ReopenOnReturn(), false);
    EXPECT_EQ(MakeLink(u"comport1"_s)->ReopenOnReturn(), true);

    // Switched off, a device that goes away is not waited for.
    auto link = MakeLink();
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    pty.kill();
    ASSERT_TRUE(WaitFor([&] { return !link->portCom->Open(); }));
    EXPECT_TRUE(link->AwaitedDevice().isEmpty());
}

// "Remote port…" stores the server under the lowest free number, once; a malformed address or a
// full map stores nothing.
TEST_F(MonitorLink, RemotePortTakesTheNextFreeNumberOnce)
{
    {
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // COM1 and COM3 are taken, so the new number must avoid both.
        QByteArray text = "[ports]\nCOM1=" + pty.deviceA().toUtf8() + "\nCOM3=/dev/null\n";
        file.write(text);
    }
    auto link = MakeLink();
    const int first = link->AddRemotePort(u"server.example:2001"_s);
    EXPECT_NE(first, 1);
    EXPECT_NE(first, 3);
    TPortMap map(IniFile());
    EXPECT_EQ(map.RemoteAddress(first), (TRemoteAddress{u"server.example"_s, 2001}));
    // Surrounding spaces are trimmed, and an address already mapped returns its existing number.
    EXPECT_EQ(link->AddRemotePort(u" server.example:2001 "_s), first) << "already mapped";
    const int second = link->AddRemotePort(u"[::1]:2002"_s);
    EXPECT_NE(second, first);
    // A bracketed IPv6 host is stored without its brackets.
    EXPECT_EQ(TPortMap(IniFile()).RemoteAddress(second), (TRemoteAddress{u"::1"_s, 2002}));

    const qsizetype mapped = TPortMap(IniFile()).ComNumbers().size();
    // In order: no port, port 0, no host, and an empty address; each must throw.
    for (const QString &bad : {u"server.example"_s, u"server.example:0"_s, u":2001"_s, u""_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(link->AddRemotePort(bad), std::exception);
    }
    EXPECT_EQ(TPortMap(IniFile()).ComNumbers().size(), mapped) << "nothing stored";

    // Every number taken: nothing to give.
    {
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "[ports]\n";
        // Fills every number from 1 to MaxComNumber, leaving none free.
        for (int n = 1; n <= TPortMap::MaxComNumber; ++n)
            text += "COM" + QByteArray::number(n) + "=rfc2217://h:" + QByteArray::number(n) + "\n";
        file.write(text);
    }
    EXPECT_THROW(link->AddRemotePort(u"other.example:1"_s), std::exception);
}

} // namespace
