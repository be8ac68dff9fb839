#include "ports/RemoteComPort.h"

#include "ports/PortError.h"
#include "tests/ports/Ser2netServer.h"
#include "tests/ports/SerialFixture.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using TCommand = TComPortOption::TCommand;

// Each int is cut to one char, so 255 becomes the byte 0xFF. A C string literal would stop at the
// first NUL, which rules it out for these payloads.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// Returns the TPortError message, or an empty string when action throws none. Any other exception
// passes through.
QString Message(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TPortError &error) {
        return error.message();
    }
    return {};
}

// The termios of a device as another holder of it sees them.
std::optional<termios> Termios(const QString &device)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK keeps
    // the open from waiting.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    termios tio{};
    const bool ok = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    // The fd is closed on both paths, and any failure gives nullopt.
    return ok ? std::optional<termios>(tio) : std::nullopt;
}

// A TRemoteComPort on COM9 mapped to a server, with the ini file in a fresh TOLVANE_HOME.
class RemoteFixture : public ::testing::Test
{
protected:
    // Rewrites the whole ini with COM1 as a local device and COM9 set to value. It then replaces
    // port with a new TRemoteComPort, destroying any earlier one. The log goes into home, where a
    // later test looks for APRO.LOG.
    void MapCom9(const QString &value)
    {
        QFile file(home.file(QStringLiteral("Tolvane.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QByteArray("[ports]\nCOM1=/dev/ttyS0\nCOM9=").append(value.toUtf8()).append('\n'));
        file.close();
        port = std::make_unique<TRemoteComPort>();
        port->SetIniFileName(home.file(QStringLiteral("Tolvane.ini")));
        port->SetLogName(home.file(QStringLiteral("APRO.LOG")));
        port->SetComNumber(9);
    }

    TempHome home;
    std::unique_ptr<TRemoteComPort> port;
};

// ser2net serving the first end of a pty pair; the test holds the second end.
class RemoteComPortTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, when the server program cannot be found.
        if (Ser2netServer::Program().isEmpty())
            GTEST_SKIP() << "ser2net is not installed";
        ASSERT_TRUE(pty.isReady()) << "socat did not make the pty pair";
        server = std::make_unique<Ser2netServer>(pty.deviceA());
        ASSERT_TRUE(server->IsRunning()) << "ser2net did not start";
        MapCom9(server->Url());
    }

    // Members are destroyed in reverse order of declaration, which would destroy server before the
    // base class's port. Resetting port first lets it close while the server still runs.
    void TearDown() override
    {
        port.reset();
        server.reset();
    }

    PtyPair pty;
    std::unique_ptr<Ser2netServer> server;
};

TEST_F(RemoteComPortTest, EveryByteValuePassesBothWays)
{
    ASSERT_NO_THROW(port->SetOpen(true));
    ASSERT_TRUE(port->Open());
    EXPECT_TRUE(port->LineControl());
    EXPECT_TRUE(port->StatusText().isEmpty());
    EXPECT_EQ(port->Address(), (TRemoteAddress{QStringLiteral("127.0.0.1"), server->Port()}));

    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    // 0xFF runs, CR NUL and CR LF: bytes a telnet port would change.
    const QByteArray data = AllByteValues() + Bytes({255, 255, 255, '\r', 0, '\r', '\n', '\r'});
    port->PutString(data);
    // The bytes are compared as hex so that a failure prints readably.
    EXPECT_EQ(peer.read(int(data.size())).toHex(), data.toHex());

    SignalLog<int> avail(port.get(), &TApdCustomComPort::TriggerAvail);
    QByteArray received;
    QObject::connect(port.get(), &TApdCustomComPort::DataArrived,
                     [&received](const QByteArray &bytes) { received += bytes; });
    ASSERT_TRUE(peer.write(data));
    ASSERT_TRUE(WaitFor([&] { return received.size() >= data.size(); }));
    EXPECT_EQ(received.toHex(), data.toHex());
    EXPECT_GT(avail.count(), 0);
    // Bytes seen through DataArrived remain readable through ReadAll. After ReadAll, nothing is
    // left and CharReady is false.
    EXPECT_EQ(port->ReadAll().toHex(), data.toHex());
    EXPECT_FALSE(port->CharReady());
    // A free buffer of full size means everything sent has left the output buffer.
    EXPECT_EQ(port->OutBuffFree(), TApdCustomComPort::OutBuffSize);
}

TEST_F(RemoteComPortTest, LineSettingsReachThePtyThatSer2netHolds)
{
    // Set while closed: sent on open.
    port->SetBaud(4800);
    ASSERT_NO_THROW(port->SetOpen(true));
    // The termios of deviceA, the end the server holds, show what the server applied.
    auto tio = Termios(pty.deviceA());
    ASSERT_TRUE(tio.has_value());
    EXPECT_EQ(::cfgetospeed(&*tio), speed_t(B4800));
    EXPECT_EQ(tio->c_cflag & CSTOPB, 0u);

    // Changed while open: applied at once.
    ASSERT_NO_THROW(port->SetBaud(115200));
    ASSERT_NO_THROW(port->SetStopBits(2));
    ASSERT_NO_THROW(port->SetParity(TParity::pEven));
    ASSERT_NO_THROW(port->SetDataBits(7));
    tio = Termios(pty.deviceA());
    ASSERT_TRUE(tio.has_value());
    EXPECT_EQ(::cfgetospeed(&*tio), speed_t(B115200));
    // CSTOPB set means two stop bits reached the pty.
    EXPECT_NE(tio->c_cflag & CSTOPB, 0u);
    // The pty driver itself keeps 8 bits without parity whatever ser2net asks; ser2net
    // confirms what it asked, so the port keeps the values.
    EXPECT_EQ(port->Baud(), 115200);
    EXPECT_EQ(port->StopBits(), 2);
    EXPECT_EQ(port->Parity(), TParity::pEven);
    EXPECT_EQ(port->DataBits(), 7);
    EXPECT_TRUE(port->LogText().contains("baud rate 115200"));
}

TEST_F(RemoteComPortTest, ASettingTheServerLeavesUnansweredThrowsAndIsNotKept)
{
    ASSERT_NO_THROW(port->SetOpen(true));
    // ser2net gives no answer to one and a half stop bits.
    const QString error = Message([&] { port->SetStopBits(5); });
    EXPECT_TRUE(error.contains(QStringLiteral("rejected stop bits 1.5"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("COM9"))) << error.toStdString();
    // SetStopBits takes 5 to mean one and a half. The refused value is not kept, so the port
    // reports 1 and stays open.
    EXPECT_EQ(port->StopBits(), 1);
    EXPECT_TRUE(port->Open());
}

TEST_F(RemoteComPortTest, Ser2netStoppedClosesThePortAndItOpensAgainOnceBack)
{
    ASSERT_NO_THROW(port->SetOpen(true));
    SignalLog<bool, QString> changes(port.get(), &TApdCustomComPort::OpenChanged);
    server->Stop();
    ASSERT_TRUE(WaitFor([&] { return !port->Open(); }));
    // The loss must be reported exactly once, through OpenChanged, with a reason naming the
    // address.
    ASSERT_EQ(changes.count(), 1);
    const QString reason = std::get<1>(changes.at(0));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server->Port());
    EXPECT_TRUE(reason.contains(where)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("lost"))) << reason.toStdString();

    // While the server is down, a new open throws a connection error and leaves the port closed.
    const QString refused = Message([&] { port->SetOpen(true); });
    EXPECT_TRUE(refused.contains(QStringLiteral("cannot connect to ") + where))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << refused.toStdString();
    EXPECT_FALSE(port->Open());

    ASSERT_TRUE(server->Start());
    // The same port object opens again after a failed open, and data reaches the pty.
    ASSERT_NO_THROW(port->SetOpen(true));
    PtyPeer peer(pty.deviceB());
    port->PutString("again");
    EXPECT_EQ(peer.read(5), "again");
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("APRO.LOG"))));
}

// A stand-in server for what ser2net on a pty cannot show: refusals, modem and line states,
// a server without COM-PORT-OPTION. `answer` gives the value answered to a line request
// (nothing: no answer).
class FakeServer : public QObject
{
public:
    // Listens on localhost on a port the system chooses. FClient keeps only the latest connection.
    // When comPort is true, the server asks the client to enable COM-PORT-OPTION as soon as it
    // connects.
    explicit FakeServer(bool comPort)
        : FCodec(
            {{TComPortOption::Option, false, comPort}, {TTelnetCodec::OptionBinary, true, true}})
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this, comPort] {
            FClient = FServer.nextPendingConnection();
            connect(FClient, &QTcpSocket::readyRead, this, &FakeServer::OnRead);
            if (comPort)
                FClient->write(Bytes({255, 253, TComPortOption::Option}));
        });
    }

    QString Url() const
    {
        return QStringLiteral("rfc2217://127.0.0.1:%1").arg(FServer.serverPort());
    }

    // Sends value as a server notification. A client must already be connected, because FClient is
    // null before.
    void Notify(TCommand command, quint8 value)
    {
        FClient->write(TTelnetCodec::Subnegotiation(
            TComPortOption::Option, TComPortOption::Encode({command, true, value, {}})));
    }

    // By default every request is answered with its own value, which means accepted.
    std::function<std::optional<quint32>(TCommand, quint32)> answer = [](TCommand, quint32 value) {
        return std::optional<quint32>(value);
    };
    QList<TComPortOption::TMessage> requests;
    QByteArray data;

private:
    // Plain bytes go to data, and codec replies are written before the option messages are
    // handled. Payloads that do not decode are dropped. Each decoded request is recorded, even a
    // SetControl, which gets no answer. Otherwise answer decides whether to reply and with which
    // value.
    void OnRead()
    {
        QByteArray answers;
        FCodec.Decode(FClient->readAll(), data, answers);
        FClient->write(answers);
        const auto subs = FCodec.TakeSubnegotiations();
        for (const auto &sub : subs) {
            const auto message = TComPortOption::Decode(sub.FData);
            if (!message)
                continue;
            requests.append(*message);
            if (message->FCommand == TCommand::SetControl)
                continue; // as ser2net for DTR and RTS on a pty
            if (const auto value = answer(message->FCommand, message->FValue))
                FClient->write(TTelnetCodec::Subnegotiation(
                    TComPortOption::Option,
                    TComPortOption::Encode({message->FCommand, true, *value, {}})));
        }
    }

    QTcpServer FServer;
    QTcpSocket *FClient = nullptr;
    TTelnetCodec FCodec;
};

using RemoteComPortFakeTest = RemoteFixture;

TEST_F(RemoteComPortFakeTest, AValueTheServerRefusesThrowsLikeALocalRefusal)
{
    FakeServer server(true);
    // Keeps 9600 for any baud but 9600 and 19200; nothing else is refused.
    server.answer = [](TCommand command, quint32 value) -> std::optional<quint32> {
        if (command == TCommand::SetBaudRate && value != 9600 && value != 19200)
            return 9600;
        return value;
    };
    MapCom9(server.Url());

    // Set while closed, so the value is sent during the open. The server answers 9600, so the open
    // throws and the port stays closed.
    port->SetBaud(300);
    const QString openError = Message([&] { port->SetOpen(true); });
    EXPECT_TRUE(openError.contains(QStringLiteral("rejected baud rate 300 (kept 9600)")))
        << openError.toStdString();
    EXPECT_FALSE(port->Open());

    port->SetBaud(9600);
    ASSERT_NO_THROW(port->SetOpen(true));
    // While open, a refused baud throws and the port keeps the server's 9600. An accepted 19200 is
    // kept.
    const QString error = Message([&] { port->SetBaud(57600); });
    EXPECT_TRUE(error.contains(QStringLiteral("rejected baud rate 57600: the server kept 9600")))
        << error.toStdString();
    EXPECT_EQ(port->Baud(), 9600);
    ASSERT_NO_THROW(port->SetBaud(19200));
    EXPECT_EQ(port->Baud(), 19200);

    // The open asked for the line as a local open has it, with DTR and RTS on and no flow control.
    QList<std::pair<TCommand, quint32>> asked;
    for (const auto &request : std::as_const(server.requests))
        asked.append({request.FCommand, request.FValue});
    EXPECT_TRUE(asked.contains(std::pair(TCommand::SetControl, TComPortOption::ControlNoFlow)));
    EXPECT_TRUE(asked.contains(std::pair(TCommand::SetControl, TComPortOption::ControlDtrOn)));
    EXPECT_TRUE(asked.contains(std::pair(TCommand::SetControl, TComPortOption::ControlRtsOn)));
    // The open asks for every modem state change to be reported, and for parity value 1, which is
    // none by the mapping that ComPortOptionTest checks.
    EXPECT_TRUE(asked.contains(std::pair(TCommand::SetModemStateMask, quint32(0xFF))));
    EXPECT_TRUE(asked.contains(std::pair(TCommand::SetParity, quint32(1))));
}

TEST_F(RemoteComPortFakeTest, ModemAndLineStatesFeedTheLights)
{
    FakeServer server(true);
    MapCom9(server.Url());
    ASSERT_NO_THROW(port->SetOpen(true));
    // CTS is off until the server reports otherwise.
    EXPECT_FALSE(port->CTS());

    server.Notify(TCommand::NotifyModemState,
                  TComPortOption::ModemCts | TComPortOption::ModemDcd | 0x01);
    ASSERT_TRUE(WaitFor([&] { return port->CTS(); }));
    EXPECT_TRUE(port->DCD());
    EXPECT_FALSE(port->DSR());
    EXPECT_FALSE(port->Ring());
    server.Notify(TCommand::NotifyModemState, TComPortOption::ModemDsr | TComPortOption::ModemRing);
    ASSERT_TRUE(WaitFor([&] { return port->DSR(); }));
    EXPECT_TRUE(port->Ring());
    // Each notification replaces the whole modem state, so CTS and DCD fall when only DSR and RING
    // are set.
    EXPECT_FALSE(port->CTS());

    server.Notify(TCommand::NotifyLineState, 0x04); // parity error
    ASSERT_TRUE(WaitFor([&] { return port->LineErrorCount() == 1; }));
    // A parity error counts as a line error, not as a break.
    EXPECT_EQ(port->BreakCount(), 0u);
    server.Notify(TCommand::NotifyLineState, 0x10 | 0x60); // break, with the holding-register bits
    ASSERT_TRUE(WaitFor([&] { return port->BreakCount() == 1; }));
    EXPECT_EQ(port->LineErrorCount(), 1u);
    server.Notify(TCommand::NotifyLineState, 0x60); // only the transmitter's bits: nothing
    // Nothing changes here, so there is nothing to wait for; RunEvents gives the port time to
    // process the notification first.
    RunEvents(50);
    EXPECT_EQ(port->LineErrorCount(), 1u);
    EXPECT_EQ(port->BreakCount(), 1u);

    port->SetOpen(false);
    EXPECT_FALSE(port->DSR()); // closed: no lines
}

TEST_F(RemoteComPortFakeTest, AServerWithoutComPortOptionLeavesAPlainDataPortSaidOnce)
{
    FakeServer server(false);
    MapCom9(server.Url());
    SignalLog<QString> status(port.get(), &TRemoteComPort::StatusChanged);
    ASSERT_NO_THROW(port->SetOpen(true));
    EXPECT_FALSE(port->LineControl());
    // A server that never asks for COM-PORT-OPTION gives exactly one status message, and the same
    // text stays in StatusText.
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(std::get<0>(status.at(0)).contains(QStringLiteral("COM-PORT-OPTION")));
    EXPECT_EQ(port->StatusText(), std::get<0>(status.at(0)));

    // Line settings are kept for later without a word to the server; data still flows.
    ASSERT_NO_THROW(port->SetBaud(57600));
    EXPECT_EQ(port->Baud(), 57600);
    port->PutString(Bytes({'a', 255, 'b'}));
    ASSERT_TRUE(WaitFor([&] { return server.data.size() >= 3; }));
    EXPECT_EQ(server.data, Bytes({'a', 255, 'b'}));
    EXPECT_TRUE(server.requests.isEmpty());
    // Neither the data nor the setting change produced a second status message.
    EXPECT_EQ(status.count(), 1);

    port->SetOpen(false);
    // Closing clears the status.
    EXPECT_TRUE(port->StatusText().isEmpty());
}

TEST_F(RemoteComPortFakeTest, NumbersThatNameNoServerSayWhy)
{
    struct TCase
    {
        const char *FValue;
        const char *FExpected;
    };
    const TCase cases[] = {
        {"rfc2217://127.0.0.1", "not a remote port address"},
        {"rfc2217://:2000", "not a remote port address"},
        {"/dev/ttyS1", "is a local serial port"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.FValue);
        MapCom9(QString::fromLatin1(c.FValue));
        const QString error = Message([&] { port->SetOpen(true); });
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.FExpected))) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("COM9"))) << error.toStdString();
        EXPECT_FALSE(port->Open());
    }
    MapCom9(QStringLiteral("rfc2217://127.0.0.1:1"));
    // The ini has no COM5 key, so the open says so under COM5's name.
    port->SetComNumber(5);
    EXPECT_TRUE(
        Message([&] { port->SetOpen(true); }).contains(QStringLiteral("COM5 names no device")));
    port->SetComNumber(0);
    EXPECT_FALSE(Message([&] { port->SetOpen(true); }).isEmpty());
    // A number past the range throws at SetComNumber itself, before any open.
    EXPECT_FALSE(Message([&] { port->SetComNumber(51); }).isEmpty());
}

} // namespace
