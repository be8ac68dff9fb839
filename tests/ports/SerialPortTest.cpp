/*
 * Tests TApdComPort against the socat pty pair that SerialFixture lists as COM1. The tests cover
 * opening, line settings, refused values and refused opens, every byte value in both directions, a
 * hung-up peer, the outgoing queue, reads, modem lines and the activity log. DeviceTermios checks
 * what actually reached the driver by opening the device a second time, apart from the port.
 * ExpectBytesBothWays gathers input through TriggerAvail and ReadAll and reads output at the peer.
 * Each test builds its own port after the fixture's SetUp, which writes the ini and makes the
 * temporary home the current directory.
 */
#include "ports/SerialPort.h"

#include "ports/PortError.h"
#include "tests/ports/SerialFixture.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The line settings the device has now, read through a second descriptor; nothing when the
// device keeps out a second opener (exclusive mode binds everyone but root).
std::optional<termios> DeviceTermios(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the pty from becoming
    // the test process's controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    termios tio{};
    // The descriptor is closed whether or not tcgetattr worked, so a failed read leaves nothing
    // open.
    const bool ok = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    return ok ? std::optional<termios>(tio) : std::nullopt;
}

// baud is the number handed to the port, and speed is the termios constant the driver should then
// hold. Any stopBits other than 1 (2 or 5 in these tables) should show up as CSTOPB.
struct LineCase
{
    int baud;
    speed_t speed;
    int dataBits;
    TParity parity;
    int stopBits;
};

// Uses ADD_FAILURE and EXPECT, not ASSERT, so a caller looping over several lines goes on to the
// next one.
void ExpectLine(const QString &device, const LineCase &line)
{
    const std::optional<termios> tio = DeviceTermios(device);
    if (!tio) {
        ADD_FAILURE() << "cannot read the device's settings: " << std::strerror(errno);
        return;
    }
    // cfgetospeed and cfgetispeed return B-constants, not baud numbers, which is why the test
    // compares them with line.speed.
    EXPECT_EQ(::cfgetospeed(&*tio), line.speed);
    EXPECT_EQ(::cfgetispeed(&*tio), line.speed);
    // A pty keeps 8 bits without parity whatever is asked (it has no framing to change), so
    // data bits and parity are not visible here.
    // 1.5 is the long stop setting, as 2 is.
    EXPECT_EQ((tio->c_cflag & CSTOPB) != 0, line.stopBits != 1);
    // Neither RTS/CTS nor XON/XOFF flow control may be on, or the all-bytes transfer could stall
    // or lose 0x11 and 0x13.
    EXPECT_EQ(tio->c_cflag & CRTSCTS, tcflag_t(0));
    EXPECT_EQ(tio->c_iflag & (IXON | IXOFF), tcflag_t(0));
}

// Every byte value from the peer through the port, and from the port to the peer.
void ExpectBytesBothWays(TApdComPort &port, PtyPeer &peer)
{
    // 512 bytes: each value from 0 to 255 twice, so NUL, 0x11, 0x13 and 0xff must all pass
    // untouched.
    const QByteArray bytes = AllByteValues() + AllByteValues();
    QByteArray received;
    // Input may come in several TriggerAvail rounds, so each one appends. The connection is
    // dropped afterwards because the lambda refers to this call's local `received`.
    const auto connection = QObject::connect(&port, &TApdComPort::TriggerAvail, &port,
                                             [&] { received += port.ReadAll(); });
    ASSERT_TRUE(peer.write(bytes));
    // Waits only for the count. The exact comparison after it catches bytes that were changed,
    // reordered or added.
    EXPECT_TRUE(WaitFor([&] { return received.size() >= bytes.size(); }));
    QObject::disconnect(connection);
    EXPECT_EQ(received, bytes);

    port.PutString(bytes);
    EXPECT_EQ(peer.read(int(bytes.size())), bytes);
}

// User plus system CPU time of this process in seconds. For example, 1 s with 250000 µs gives
// 1.25.
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class SerialPortTest : public SerialFixture
{
protected:
    // Opening goes through the fixture's ini file, so COM1 resolves to pty.deviceA().
    void OpenCom1(TApdComPort &port)
    {
        port.SetIniFileName(IniFile());
        port.SetComNumber(1);
        port.SetOpen(true);
        ASSERT_TRUE(port.Open());
    }
};

TEST_F(SerialPortTest, OpensWithTheDefaultLineAndNoFlowControl)
{
    TApdComPort port;
    // The log is made before opening, so it catches the single OpenChanged(true).
    SignalLog<bool, const QString &> opened(&port, &TApdComPort::OpenChanged);
    OpenCom1(port);
    EXPECT_EQ(port.DevicePath(), pty.deviceA());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(std::get<0>(opened.at(0)));
    ExpectLine(pty.deviceA(), {19200, B19200, 8, TParity::pNone, 1});
}

TEST_F(SerialPortTest, CarriesEveryByteUnchangedAsTheLineChangesWhileOpen)
{
    // The table ends on 19200 8N1, so the port finishes on its defaults after every other
    // combination has been applied while open.
    static const LineCase lines[] = {
        {9600, B9600, 8, TParity::pNone, 1},  {115200, B115200, 7, TParity::pEven, 2},
        {57600, B57600, 8, TParity::pOdd, 5}, {300, B300, 5, TParity::pMark, 5},
        {1200, B1200, 6, TParity::pSpace, 2}, {19200, B19200, 8, TParity::pNone, 1},
    };
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    // Made after the open, so it counts only closes or reopens caused by the setting changes; it
    // must stay at zero.
    SignalLog<bool, const QString &> openChanged(&port, &TApdComPort::OpenChanged);
    for (const LineCase &line : lines) {
        SCOPED_TRACE(testing::Message() << line.baud << ' ' << line.dataBits << ' '
                                        << int(line.parity) << ' ' << line.stopBits);
        port.SetBaud(line.baud);
        port.SetDataBits(line.dataBits);
        port.SetParity(line.parity);
        port.SetStopBits(line.stopBits);
        EXPECT_EQ(port.Baud(), line.baud);
        EXPECT_EQ(port.DataBits(), line.dataBits);
        EXPECT_EQ(port.Parity(), line.parity);
        EXPECT_EQ(port.StopBits(), line.stopBits);
        ExpectLine(pty.deviceA(), line);
        ExpectBytesBothWays(port, peer);
    }
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(openChanged.count(), 0);
}

TEST_F(SerialPortTest, SettingsMadeWhileClosedApplyAtOpen)
{
    TApdComPort port;
    // Set while closed; these must be kept and written to the device at open.
    port.SetBaud(57600);
    port.SetDataBits(7);
    port.SetParity(TParity::pOdd);
    port.SetStopBits(2);
    OpenCom1(port);
    ExpectLine(pty.deviceA(), {57600, B57600, 7, TParity::pOdd, 2});
}

TEST_F(SerialPortTest, ValuesOutsideTheirRangeAreRefusedAndChangeNothing)
{
    TApdComPort port;
    OpenCom1(port);
    // The accepted ranges these edges show: baud above 0, data bits 5 to 8, stop bits 1, 2 or 5,
    // and port numbers 0 to 50.
    EXPECT_THROW(port.SetBaud(0), TPortError);
    EXPECT_THROW(port.SetDataBits(9), TPortError);
    EXPECT_THROW(port.SetDataBits(4), TPortError);
    EXPECT_THROW(port.SetStopBits(3), TPortError);
    EXPECT_THROW(port.SetStopBits(0), TPortError);
    EXPECT_THROW(port.SetComNumber(51), TPortError);
    EXPECT_THROW(port.SetComNumber(-1), TPortError);
    // Each refusal leaves the earlier value in place, and the driver still holds 19200 8N1.
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(port.DataBits(), 8);
    EXPECT_EQ(port.StopBits(), 1);
    EXPECT_EQ(port.ComNumber(), 1);
    EXPECT_TRUE(port.Open());
    ExpectLine(pty.deviceA(), {19200, B19200, 8, TParity::pNone, 1});
}

struct OpenFailureCase
{
    const char *name;
    int comNumber;
    // Matched as a case-insensitive substring of the thrown message.
    const char *mustMention;
};

TEST_F(SerialPortTest, OpenFailuresSayWhy)
{
    // COM1 is the real pty, COM2 names a file that does not exist, and COM7 is listed with an
    // empty value.
    WriteIni({{1, pty.deviceA()}, {2, home.file(QStringLiteral("no-such-tty"))}, {7, QString()}});
    const OpenFailureCase cases[] = {
        {"no number chosen", 0, "port number 0"},
        {"number held back by an empty key", 7, "COM7 names no device"},
        {"number no key and no listed device has", 50, "COM50 names no device"},
        {"device does not exist", 2, std::strerror(ENOENT)},
    };
    for (const OpenFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        TApdComPort port;
        port.SetIniFileName(IniFile());
        port.SetComNumber(c.comNumber);
        SignalLog<bool, const QString &> openChanged(&port, &TApdComPort::OpenChanged);
        try {
            // SetOpen(true) must throw. Returning normally is recorded as a failure.
            port.SetOpen(true);
            ADD_FAILURE() << "opened";
        } catch (const TPortError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mustMention), Qt::CaseInsensitive))
                << e.what();
        }
        // A refused open leaves the port closed and emits no OpenChanged.
        EXPECT_FALSE(port.Open());
        EXPECT_EQ(openChanged.count(), 0);
    }
}

TEST_F(SerialPortTest, ADeviceHeldElsewhereIsRefusedUntilReleased)
{
    TApdComPort first;
    OpenCom1(first);
    TApdComPort second;
    second.SetIniFileName(IniFile());
    second.SetComNumber(1);
    // A second port in the same process is refused while the first holds the device. It succeeds
    // once the first has closed.
    EXPECT_THROW(second.SetOpen(true), TPortError);
    EXPECT_FALSE(second.Open());
    first.SetOpen(false);
    second.SetOpen(true);
    EXPECT_TRUE(second.Open());
    second.SetOpen(false);

    // Another program holding the device's lock.
    const int fd = ::open(QFile::encodeName(pty.deviceA()).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // LOCK_NB so the test itself never blocks. The descriptor here stands in for another program
    // that holds the flock.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    try {
        second.SetOpen(true);
        ADD_FAILURE() << "opened a locked device";
    } catch (const TPortError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.what();
    }
    EXPECT_FALSE(second.Open());
    ::close(fd);
}

TEST_F(SerialPortTest, PeerGoneClosesThePortWithAReasonAndLeavesTheCpuIdle)
{
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    SignalLog<bool, const QString &> openChanged(&port, &TApdComPort::OpenChanged);
    // Output is left queued before the hang-up, so the close must also throw it away: OutBuffFree
    // returns to OutBuffSize.
    port.PutString(QByteArray(1000, 'x'));

    // Ending socat hangs up the pty. The port must notice on its own, close, and give a reason
    // that starts with the port name.
    pty.kill();
    ASSERT_TRUE(WaitFor([&] { return !port.Open(); }));
    ASSERT_EQ(openChanged.count(), 1);
    EXPECT_FALSE(std::get<0>(openChanged.at(0)));
    const QString reason = std::get<1>(openChanged.at(0));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("COM1 ("))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("hung up"))) << reason.toStdString();
    EXPECT_THROW(port.PutString("y"), TPortError);
    EXPECT_EQ(port.OutBuffFree(), TApdCustomComPort::OutBuffSize);

    // A hung-up pty stays readable for ever; nothing may keep polling it.
    const double before = CpuSeconds();
    // One second of events must cost under half a CPU second, and no second OpenChanged may
    // appear.
    RunEvents(1000);
    EXPECT_LT(CpuSeconds() - before, 0.5);
    EXPECT_EQ(openChanged.count(), 1);
}

TEST_F(SerialPortTest, OutBuffFreeCountsBytesNotYetHandedToTheSystem)
{
    TApdComPort port;
    // A closed port reports the full 4096 free and refuses to queue.
    EXPECT_EQ(port.OutBuffFree(), 4096);
    EXPECT_THROW(port.PutString("x"), TPortError);
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    EXPECT_EQ(port.OutBuffFree(), 4096);

    QByteArray sent;
    // (i*7 + i/256) & 0xff does not repeat every 256 bytes (i=0 gives 0, i=256 gives 1), so
    // shifted or reordered data is caught.
    for (int i = 0; i < 8000; ++i)
        sent.append(char((i * 7 + i / 256) & 0xff));
    // Queued bytes wait for the event loop: nothing has reached the system yet.
    port.PutString(sent.left(3000));
    EXPECT_EQ(port.PendingOut(), 3000);
    // Free space is 4096 less what waits: 3000 queued leaves 1096. With 8000 queued the next check
    // reads 0, not a negative number.
    EXPECT_EQ(port.OutBuffFree(), 4096 - 3000);
    port.PutString(sent.mid(3000));
    EXPECT_EQ(port.OutBuffFree(), 0);

    EXPECT_EQ(peer.read(int(sent.size())), sent);
    // Once the peer has everything, the port's count drains back to the full 4096.
    EXPECT_TRUE(WaitFor([&] { return port.OutBuffFree() == 4096; }));
}

TEST_F(SerialPortTest, RefusesToQueueMoreWhileTooMuchWaits)
{
    TApdComPort port;
    OpenCom1(port);
    // A single call larger than MaxPendingOut is still queued. With that much waiting, the next
    // call is refused, and the port stays open.
    port.PutString(QByteArray(TApdCustomComPort::MaxPendingOut + 1, 'x'));
    EXPECT_THROW(port.PutString("y"), TPortError);
    EXPECT_TRUE(port.Open());
}

TEST_F(SerialPortTest, ReadsByteByByteOrAllAtOnce)
{
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    SignalLog<int> avail(&port, &TApdComPort::TriggerAvail);
    SignalLog<const QByteArray &> arrived(&port, &TApdComPort::DataArrived);
    ASSERT_TRUE(peer.write("xyz"));
    // TriggerAvail carries a count, and the bytes may come in several emissions, so the counts are
    // summed up to 3.
    ASSERT_TRUE(WaitFor([&] {
        int total = 0;
        for (const auto &call : avail.calls())
            total += std::get<0>(call);
        return total >= 3;
    }));
    QByteArray fromSignals;
    for (const auto &call : arrived.calls())
        fromSignals += std::get<0>(call);
    EXPECT_EQ(fromSignals, "xyz");
    // The signals do not consume input: all three bytes are still there for GetChar and ReadAll
    // afterwards.
    ASSERT_TRUE(port.CharReady());
    EXPECT_EQ(port.GetChar(), 'x');
    EXPECT_EQ(port.ReadAll(), "yz");
    EXPECT_FALSE(port.CharReady());
    // GetChar with nothing buffered throws rather than returning a byte.
    EXPECT_THROW(port.GetChar(), TPortError);
}

TEST_F(SerialPortTest, MayBeClosedFromItsOwnDataHandler)
{
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    // Closes the port from inside its own TriggerAvail emission.
    QObject::connect(&port, &TApdComPort::TriggerAvail, &port, [&] { port.SetOpen(false); });
    ASSERT_TRUE(peer.write("hello"));
    ASSERT_TRUE(WaitFor([&] { return !port.Open(); }));
    // Lets any events still queued for the closed port run before reopening, so a late one cannot
    // undo the reopen.
    RunEvents(100);
    port.SetOpen(true);
    EXPECT_TRUE(port.Open());
}

TEST_F(SerialPortTest, AChangedNumberWhileOpenMovesToTheOtherDevice)
{
    WriteIni({{1, pty.deviceA()}, {2, pty.deviceB()}});
    TApdComPort port;
    OpenCom1(port);
    SignalLog<bool, const QString &> openChanged(&port, &TApdComPort::OpenChanged);
    // A new number while open closes and reopens on the other device, emitting false then true.
    port.SetComNumber(2);
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(port.DevicePath(), pty.deviceB());
    ASSERT_EQ(openChanged.count(), 2);
    EXPECT_FALSE(std::get<0>(openChanged.at(0)));
    EXPECT_TRUE(std::get<0>(openChanged.at(1)));
    // 0 is in range for the setter; while open it closes the port instead of throwing.
    port.SetComNumber(0);
    EXPECT_FALSE(port.Open());
}

TEST_F(SerialPortTest, ADeviceWithoutModemLinesStaysOpenAndReportsThemOff)
{
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    // Queried repeatedly, a pty without modem lines must read all-off with zero counters and must
    // not close the port.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(port.CTS());
        EXPECT_FALSE(port.DSR());
        EXPECT_FALSE(port.DCD());
        EXPECT_FALSE(port.Ring());
        EXPECT_EQ(port.LineErrorCount(), 0u);
        EXPECT_EQ(port.BreakCount(), 0u);
    }
    RunEvents(50);
    EXPECT_TRUE(port.Open());
    ExpectBytesBothWays(port, peer);
}

TEST_F(SerialPortTest, WritesTheActivityLogWhenClosing)
{
    TApdComPort port;
    OpenCom1(port);
    PtyPeer peer(pty.deviceB());
    port.PutString("ABC");
    ASSERT_EQ(peer.read(3), "ABC");
    QByteArray got;
    QObject::connect(&port, &TApdComPort::TriggerAvail, &port, [&] { got += port.ReadAll(); });
    ASSERT_TRUE(peer.write("\x01\xff"));
    ASSERT_TRUE(WaitFor([&] { return got.size() == 2; }));
    port.SetOpen(false);

    // Relative path: the fixture made the temporary home the current directory. Sent bytes are
    // logged as " W" plus hex, received bytes as " R" plus hex.
    QFile log(QStringLiteral("APRO.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("* Open COM1")) << text.constData();
    EXPECT_TRUE(text.contains(" W 41 42 43\n")) << text.constData();
    EXPECT_TRUE(text.contains(" R 01 ff\n")) << text.constData();
    EXPECT_TRUE(text.contains("* Close COM1")) << text.constData();
}

TEST_F(SerialPortTest, ALogThatCannotBeWrittenDoesNotStopTheClose)
{
    // A directory with the log's name means the log cannot be opened as a file.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("APRO.LOG")));
    TApdComPort port;
    OpenCom1(port);
    SignalLog<bool, const QString &> openChanged(&port, &TApdComPort::OpenChanged);
    port.SetOpen(false);
    EXPECT_FALSE(port.Open());
    // The close still completes and emits once, and the directory is left as it was.
    EXPECT_EQ(openChanged.count(), 1);
    EXPECT_TRUE(QFileInfo(QStringLiteral("APRO.LOG")).isDir());
}

} // namespace
