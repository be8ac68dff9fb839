#include "ports/RemoteComPort.h"

#include "ports/PortError.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned char ComPort = TComPortOption::Option;

// Every modem line and its change; the line errors and breaks.
constexpr quint32 ModemStateMask = 0xFF;
constexpr quint32 LineStateMask = TComPortOption::LineBreak | TComPortOption::LineErrors;

QList<TTelnetCodec::TOption> AgreedOptions()
{
    // 8-bit data both ways; the line is this side's to control. Everything else is refused.
    return {{TTelnetCodec::OptionBinary, true, true}, {ComPort, true, false}};
}

QString StopText(int stopBits)
{
    // Stop size value 5 means one and a half stop bits, so 5 reads "1.5" and 2 reads "2".
    return stopBits == 5 ? u"1.5"_s : QString::number(stopBits);
}

QString ParityName(TParity parity)
{
    static const QString Names[] = {u"none"_s, u"odd"_s, u"even"_s, u"mark"_s, u"space"_s};
    // Only called after ParityValue has accepted the parity, so the index is 0 to 4, in the same
    // order as ParityValue's table.
    return Names[int(parity)];
}

} // namespace

TRemoteComPort::TRemoteComPort(QObject *parent)
    : TApdComPort(parent),
      FSocket(new QTcpSocket(this)),
      FCodec(AgreedOptions())
{
    connect(FSocket, &QTcpSocket::readyRead, this, &TRemoteComPort::OnReadyRead);
    connect(FSocket, &QTcpSocket::errorOccurred, this, &TRemoteComPort::OnSocketError);
    connect(FSocket, &QTcpSocket::disconnected, this, &TRemoteComPort::OnDisconnected);
    // Connecting quits a running wait, so OpenConnection sees the connected state without waiting
    // out its timer.
    connect(FSocket, &QTcpSocket::connected, this, &TRemoteComPort::Wake);
    connect(FSocket, &QTcpSocket::bytesWritten, this, [this](qint64 count) {
        // FOpen is false during the handshake, so negotiation writes made while opening raise no
        // DataWritten.
        if (FOpen)
            emit DataWritten(count);
    });
}

TRemoteComPort::~TRemoteComPort()
{
    // No signals from a port being destroyed: its watchers may be going too.
    FSocket->disconnect(this);
    // The log is still written, but OpenChanged is not emitted, since the signals were cut above.
    if (FOpen) {
        FOpen = false;
        FSocket->abort();
        FLog.AddEvent(u"Close COM"_s + QString::number(ComNumber()));
        FLog.WriteTo(LogName());
    }
}

TRemoteAddress TRemoteComPort::Address() const
{
    // While open, the address actually connected to; otherwise the one the ini file names now, or
    // an empty address when the key is not a well-formed remote one.
    if (FOpen)
        return FAddress;
    return TPortMap::ParseRemote(DevicePath()).value_or(TRemoteAddress());
}

QString TRemoteComPort::PortName() const
{
    const QString path = DevicePath();
    const QString name = u"COM"_s + QString::number(ComNumber());
    return path.isEmpty() ? name : u"%1 (%2)"_s.arg(name, path);
}

void TRemoteComPort::SetComNumber(int comNumber)
{
    if (comNumber == ComNumber())
        return;
    const bool reopen = FOpen;
    // Checks the range before anything closes.
    if (comNumber < 0 || comNumber > MaxComNumber)
        TApdComPort::SetComNumber(comNumber);
    // The old connection closes before the number changes, so the close is logged under the old
    // name.
    if (FOpen)
        CloseConnection(QString());
    TApdComPort::SetComNumber(comNumber);
    // Reopens under the new number; 0 leaves the port closed, and a failed open throws with the
    // port closed.
    if (reopen && comNumber != 0)
        OpenConnection();
}

void TRemoteComPort::SetOpen(bool open)
{
    if (open == FOpen)
        return;
    if (open)
        OpenConnection();
    else
        CloseConnection(QString());
}

void TRemoteComPort::SetBaud(int baud)
{
    // Checked before anything is sent, so an invalid value never reaches the server.
    if (baud <= 0)
        throw TPortError(u"Invalid baud rate %1"_s.arg(baud));
    // The server is asked first and the stored value changes only if SetLine returns, so a
    // rejected setting leaves the old value in place.
    if (FOpen)
        SetLine(TCommand::SetBaudRate, quint32(baud), u"baud rate %1"_s.arg(baud));
    TApdComPort::SetBaud(baud);
}

void TRemoteComPort::SetDataBits(int dataBits)
{
    if (dataBits < 5 || dataBits > 8)
        throw TPortError(u"Invalid data bits %1 (5 to 8)"_s.arg(dataBits));
    if (FOpen)
        SetLine(TCommand::SetDataSize, quint32(dataBits), u"%1 data bits"_s.arg(dataBits));
    TApdComPort::SetDataBits(dataBits);
}

void TRemoteComPort::SetParity(TParity parity)
{
    // ParityValue gives nothing for an index outside none, odd, even, mark and space.
    const auto value = TComPortOption::ParityValue(int(parity));
    if (!value)
        throw TPortError(u"Invalid parity %1"_s.arg(int(parity)));
    if (FOpen)
        SetLine(TCommand::SetParity, *value, u"parity %1"_s.arg(ParityName(parity)));
    TApdComPort::SetParity(parity);
}

void TRemoteComPort::SetStopBits(int stopBits)
{
    // StopSizeValue gives nothing for anything but 1, 2 and 5.
    const auto value = TComPortOption::StopSizeValue(stopBits);
    if (!value)
        throw TPortError(u"Invalid stop bits %1 (1, 2, or 5 for one and a half)"_s.arg(stopBits));
    if (FOpen)
        SetLine(TCommand::SetStopSize, *value, u"stop bits %1"_s.arg(StopText(stopBits)));
    TApdComPort::SetStopBits(stopBits);
}

void TRemoteComPort::SetLine(TCommand command, quint32 value, const QString &what)
{
    if (!FLineControl) {
        // A plain telnet port has no line to set; the setting is kept for the next server.
        FLog.AddEvent(u"%1 not sent: the server does not control the line"_s.arg(what));
        return;
    }
    // Ask gives one answer per request, so the first is the only one.
    const std::optional<quint32> answer = Ask({{command, value}}).constFirst();
    // Ask runs the event loop, where the connection may be lost and even closed by CloseAfterLoss,
    // so both the flag and the socket are checked.
    if (!FOpen || FSocket->state() != QAbstractSocket::ConnectedState)
        throw TPortError(
            u"%1: connection to %2:%3 lost while setting %4"_s.arg(PortName(), FAddress.FHost)
                .arg(FAddress.FPort)
                .arg(what));
    if (!answer)
        throw TPortError(u"%1 rejected %2: the server did not answer"_s.arg(PortName(), what));
    // The server echoes the value it uses; asking 250000 and getting 115200 back throws with
    // 115200 in the text.
    if (*answer != value)
        throw TPortError(
            u"%1 rejected %2: the server kept %3"_s.arg(PortName(), what).arg(*answer));
    FLog.AddEvent(what);
}

void TRemoteComPort::OpenConnection()
{
    const int number = ComNumber();
    if (number == 0)
        throw TPortError(u"No serial port chosen (port number 0)"_s);
    const QString name = u"COM"_s + QString::number(number);
    // The map is read fresh from the ini file at each open and is never refreshed here, so only
    // keys written in the file can name a server, and edits count from the next open.
    const TPortMap map(IniFileName());
    const QString path = map.DevicePath(number);
    const std::optional<TRemoteAddress> address = TPortMap::ParseRemote(path);
    // Three cases: the number names nothing, names a malformed remote address, or names a local
    // device.
    if (!address) {
        if (path.isEmpty())
            throw TPortError(u"%1 names no device (the section [ports] of %2 may name a remote "
                             "one, e.g. %1=rfc2217://host:port)"_s.arg(name, IniFileName()));
        if (TPortMap::NamesRemote(path))
            throw TPortError(
                u"%1 (%2): not a remote port address (rfc2217://host:port)"_s.arg(name, path));
        throw TPortError(u"%1 (%2) is a local serial port, not a remote one"_s.arg(name, path));
    }

    FAddress = *address;
    const QString server = u"%1:%2"_s.arg(FAddress.FHost).arg(FAddress.FPort);
    // State of any earlier connection is cleared before connecting, so stale answers, bytes or
    // modem bits cannot leak into this one.
    FCodec.Reset();
    FAnswers.clear();
    FInput.Clear();
    FHeldBack = false;
    FModemState = 0;
    FLineControl = false;
    FStatusText.clear();
    FLossPending = false;
    FLossReason.clear();
    // FOpening lets OnReadyRead process server replies during the handshake while FOpen is still
    // false.
    FOpening = true;
    // Each failure aborts the socket, logs, and returns the error for the caller to throw, so a
    // failed open leaves FOpening false and the socket unconnected.
    const auto failed = [&](const QString &reason) {
        FOpening = false;
        FSocket->abort();
        FLog.AddEvent(u"Open %1 %2 failed: %3"_s.arg(name, path, reason));
        return TPortError(u"%1 (%2): %3"_s.arg(name, path, reason));
    };

    FSocket->connectToHost(FAddress.FHost, FAddress.FPort);
    // WaitUntil also gives up when the socket falls back to unconnected, as on a refused
    // connection; with no error set, the time ran out.
    if (!WaitUntil([this] { return FSocket->state() == QAbstractSocket::ConnectedState; },
                   ConnectTimeoutMs)) {
        const QString why = FSocket->error() == QAbstractSocket::UnknownSocketError
            ? u"no answer within %1 s"_s.arg(ConnectTimeoutMs / 1000)
            : FSocket->errorString();
        throw failed(u"cannot connect to %1: %2"_s.arg(server, why));
    }
    // Low delay sends small writes at once rather than gathering them, which suits typed bytes and
    // short commands.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // COM-PORT-OPTION and the binary option are all requested in one write before waiting.
    SendRaw(FCodec.Request(ComPort, true) + FCodec.Request(TTelnetCodec::OptionBinary, true)
            + FCodec.Request(TTelnetCodec::OptionBinary, false));
    // A server that says no is only seen by its silence: the wait runs out.
    WaitUntil([this] { return FCodec.LocalEnabled(ComPort); }, AnswerTimeoutMs);
    // The connection may drop while waiting for the server's reply.
    if (FSocket->state() != QAbstractSocket::ConnectedState)
        throw failed(u"connection to %1 lost: %2"_s.arg(server, LineReason()));
    // Whether the server agreed decides whether line settings are ever sent on this connection.
    FLineControl = FCodec.LocalEnabled(ComPort);

    if (FLineControl) {
        // The masks are sent without waiting for any answer.
        Send(TCommand::SetModemStateMask, ModemStateMask);
        Send(TCommand::SetLineStateMask, LineStateMask);
        const QList<std::pair<TCommand, quint32>> line = {
            {TCommand::SetBaudRate, quint32(Baud())},
            {TCommand::SetDataSize, quint32(DataBits())},
            {TCommand::SetParity, *TComPortOption::ParityValue(int(Parity()))},
            {TCommand::SetStopSize, *TComPortOption::StopSizeValue(StopBits())}};
        // All four settings are sent together and share a single wait.
        const QList<std::optional<quint32>> answers = Ask(line);
        if (FSocket->state() != QAbstractSocket::ConnectedState)
            throw failed(u"connection to %1 lost: %2"_s.arg(server, LineReason()));
        static const QString What[] = {u"baud rate"_s, u"data bits"_s, u"parity"_s, u"stop bits"_s};
        // Answers, requests and What share one order, e.g. index 2 is the parity request, its
        // answer and "parity".
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (!answers.at(i))
                throw failed(u"%1 did not answer the %2 request"_s.arg(server, What[i]));
            if (*answers.at(i) != line.at(i).second)
                throw failed(u"the server rejected %1 %2 (kept %3)"_s.arg(What[i])
                                 .arg(line.at(i).second)
                                 .arg(*answers.at(i)));
        }
        // As a local open: no flow control, DTR and RTS on. Not waited for (see the class).
        Send(TCommand::SetControl, TComPortOption::ControlNoFlow);
        Send(TCommand::SetControl, TComPortOption::ControlDtrOn);
        Send(TCommand::SetControl, TComPortOption::ControlRtsOn);
    } else {
        FStatusText = u"%1 does not agree to COM-PORT-OPTION (RFC 2217): a plain telnet data "
                      "port, the line settings and modem lines stay as the server has them"_s.arg(
                          server);
    }

    // Only now is the port open; from here data signals and DataWritten flow.
    FOpening = false;
    FOpen = true;
    FLog.AddEvent(u"Open %1 %2 %3 %4%5%6"_s.arg(name, path)
                      .arg(Baud())
                      .arg(DataBits())
                      .arg(QLatin1Char("NOEMS"[int(Parity())]))
                      .arg(StopText(StopBits())));
    if (!FStatusText.isEmpty()) {
        FLog.AddEvent(FStatusText);
        emit StatusChanged(FStatusText);
    }
    emit OpenChanged(true, QString());
    // Data that came during the handshake waits in FInput and is announced now in one batch; FOpen
    // is checked again since a handler of the signals above may already have closed the port.
    if (FHeldBack && FOpen) {
        FHeldBack = false;
        const QByteArray early = FInput.Waiting();
        emit TriggerAvail(int(std::min<qsizetype>(early.size(), std::numeric_limits<int>::max())));
        emit DataArrived(early);
    }
}

void TRemoteComPort::CloseConnection(const QString &reason)
{
    if (!FOpen)
        return;
    const QString name = PortName();
    FOpen = false;
    // Clearing the pending loss makes any CloseAfterLoss already queued do nothing.
    FLossPending = false;
    // Counted before the socket discards them, for the log line.
    const qint64 dropped = FSocket->bytesToWrite();
    // Only a close by the program on a live connection disconnects gracefully; if that does not
    // finish at once, abort drops the socket. A close after a loss aborts straight away.
    if (FSocket->state() == QAbstractSocket::ConnectedState && reason.isEmpty()) {
        FSocket->disconnectFromHost();
        if (FSocket->state() != QAbstractSocket::UnconnectedState)
            FSocket->abort();
    } else {
        FSocket->abort();
    }
    FInput.Clear();
    FModemState = 0;
    const bool hadStatus = !FStatusText.isEmpty();
    FStatusText.clear();
    // A loss reason already names the port, so only a plain close adds the name.
    QString event = reason.isEmpty() ? u"Close "_s + name : u"Close, "_s + reason;
    if (dropped > 0)
        event += u" (%1 bytes unsent)"_s.arg(dropped);
    FLog.AddEvent(event);
    FLog.WriteTo(LogName());
    // StatusChanged clears the status only if one was shown.
    if (hadStatus)
        emit StatusChanged(QString());
    emit OpenChanged(false, reason);
}

QString TRemoteComPort::LineReason() const
{
    // A disconnect that set no socket error is also read as the server closing.
    if (FSocket->error() == QAbstractSocket::RemoteHostClosedError
        || FSocket->error() == QAbstractSocket::UnknownSocketError)
        return u"the server closed the connection"_s;
    return FSocket->errorString();
}

void TRemoteComPort::OnSocketError(QAbstractSocket::SocketError)
{
    Wake();
    // errorOccurred and disconnected may both arrive for one loss; FLossPending lets only the
    // first queue a close.
    if (!FOpen || FLossPending)
        return;
    FLossPending = true;
    // The reason is captured now, while the socket's error still describes this loss.
    FLossReason = LineReason();
    // Closed from the event loop: this runs inside the socket's own notifier.
    QMetaObject::invokeMethod(this, &TRemoteComPort::CloseAfterLoss, Qt::QueuedConnection);
}

void TRemoteComPort::OnDisconnected()
{
    Wake();
    if (!FOpen || FLossPending)
        return;
    FLossPending = true;
    FLossReason = LineReason();
    QMetaObject::invokeMethod(this, &TRemoteComPort::CloseAfterLoss, Qt::QueuedConnection);
}

void TRemoteComPort::CloseAfterLoss()
{
    // A close or reopen in the meantime clears FLossPending, so a stale queued call does nothing.
    if (!FOpen || !FLossPending)
        return;
    CloseConnection(u"%1: connection to %2:%3 lost: %4"_s.arg(PortName(), FAddress.FHost)
                        .arg(FAddress.FPort)
                        .arg(FLossReason));
}

void TRemoteComPort::OnReadyRead()
{
    const QByteArray wire = FSocket->readAll();
    // Bytes arriving neither while open nor during the handshake are read and dropped, so they
    // cannot pile up in the socket.
    if (wire.isEmpty() || (!FOpen && !FOpening))
        return;
    QByteArray data;
    QByteArray answers;
    // The codec splits the stream into data and telnet commands; its replies to negotiation are
    // sent straight away.
    FCodec.Decode(wire, data, answers);
    if (!answers.isEmpty())
        SendRaw(answers);
    const QList<TTelnetCodec::TSubnegotiation> subs = FCodec.TakeSubnegotiations();
    for (const TTelnetCodec::TSubnegotiation &sub : subs) {
        if (sub.FOption != ComPort)
            continue;
        const std::optional<TComPortOption::TMessage> message = TComPortOption::Decode(sub.FData);
        // Only messages sent by a server, with the command code plus 100, are handled; malformed
        // ones are skipped.
        if (message && message->FFromServer)
            Handle(*message);
    }
    // Subnegotiations are handled before the data, so answers are already in FAnswers when a wait
    // wakes.
    if (!data.isEmpty())
        Deliver(data);
    // Woken last, so a waiting loop checks again with everything from this read applied.
    Wake();
}

void TRemoteComPort::Deliver(const QByteArray &data)
{
    FLog.AddData(TTraceLog::TKind::Read, data);
    FInput.Append(data);
    // During the handshake bytes are kept and flagged for OpenConnection to announce once the port
    // is open.
    if (!FOpen) {
        FHeldBack = true;
        return;
    }
    // The count is capped at the largest int, since the signal carries an int.
    emit TriggerAvail(int(std::min<qsizetype>(data.size(), std::numeric_limits<int>::max())));
    emit DataArrived(data);
}

void TRemoteComPort::Handle(const TComPortOption::TMessage &message)
{
    switch (message.FCommand) {
    case TCommand::NotifyModemState:
        // Each notification replaces the whole state byte.
        FModemState = quint8(message.FValue);
        return;
    case TCommand::NotifyLineState:
        // One notification counts once however many error bits it carries; a value of 0x06 adds 1
        // to FLineErrors.
        if (message.FValue & TComPortOption::LineErrors)
            ++FLineErrors;
        if (message.FValue & TComPortOption::LineBreak)
            ++FBreaks;
        return;
    case TCommand::SetBaudRate:
    case TCommand::SetDataSize:
    case TCommand::SetParity:
    case TCommand::SetStopSize:
        // Kept for Ask; a command may collect several answers.
        FAnswers.append({message.FCommand, message.FValue});
        return;
    default:
        // Control answers, masks, purges, flow-control hints: for the log only.
        FLog.AddEvent(QString::fromLatin1(TComPortOption::Describe(message)));
        return;
    }
}

void TRemoteComPort::SendRaw(const QByteArray &wire)
{
    // Writes while unconnected are dropped without notice.
    if (FSocket->state() == QAbstractSocket::ConnectedState)
        FSocket->write(wire);
}

void TRemoteComPort::Send(TCommand command, quint32 value)
{
    SendRaw(
        TTelnetCodec::Subnegotiation(ComPort, TComPortOption::Encode({command, false, value, {}})));
}

QList<std::optional<quint32>> TRemoteComPort::Ask(
    const QList<std::pair<TCommand, quint32>> &requests)
{
    // Answers left over from earlier requests are dropped so they cannot pass for replies to
    // these.
    FAnswers.clear();
    for (const auto &[command, value] : requests)
        Send(command, value);
    const auto answered = [this](TCommand command) {
        return std::any_of(FAnswers.cbegin(), FAnswers.cend(),
                           [command](const auto &answer) { return answer.first == command; });
    };
    // Waits until each command has at least one answer, or until time runs out or the socket
    // disconnects; the result is not needed, since unanswered commands come back empty below.
    WaitUntil(
        [&] {
            return std::all_of(requests.cbegin(), requests.cend(),
                               [&](const auto &request) { return answered(request.first); });
        },
        AnswerTimeoutMs);
    QList<std::optional<quint32>> values;
    for (const auto &request : requests) {
        std::optional<quint32> value;
        // The last answer counts: a server may first report the old value.
        for (const auto &answer : std::as_const(FAnswers)) {
            if (answer.first == request.first)
                value = answer.second;
        }
        values.append(value);
    }
    FAnswers.clear();
    return values;
}

bool TRemoteComPort::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // One deadline covers the whole wait, however many times Wake restarts the loop.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // An unconnected socket can bring no more answers, so waiting longer is pointless.
        if (FSocket->state() == QAbstractSocket::UnconnectedState)
            return false;
        QEventLoop loop;
        // Waits may nest; the outer loop is saved so Wake quits the innermost one, and is restored
        // afterwards.
        QEventLoop *outer = std::exchange(FWaitLoop, &loop);
        // The timer ends the loop at the deadline at latest; the 1 ms minimum keeps a zero
        // remaining time from firing before the loop runs.
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        // Paints and timers go on; clicks and keys wait, so nothing re-enters the port.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        FWaitLoop = outer;
    }
    return true;
}

void TRemoteComPort::Wake()
{
    if (FWaitLoop)
        FWaitLoop->quit();
}

void TRemoteComPort::Purge()
{
    // Received bytes are dropped locally even when the server cannot be asked to purge.
    FInput.Clear();
    if (FOpen && FLineControl) {
        Send(TCommand::PurgeData, TComPortOption::PurgeBoth);
        FLog.AddEvent(u"Purge"_s);
    }
}

void TRemoteComPort::PutString(const QByteArray &data)
{
    if (!FOpen)
        throw TPortError(u"%1 is not open"_s.arg(PortName()));
    // The limit is checked against bytes already waiting, before adding these, so one call may
    // still take the total past it.
    if (PendingOut() > MaxPendingOut)
        throw TPortError(u"%1: not sent, %2 bytes still wait to go out (the server takes no data)"_s
                             .arg(PortName())
                             .arg(PendingOut()));
    if (data.isEmpty())
        return;
    FLog.AddData(TTraceLog::TKind::Write, data);
    // The codec adds the telnet encoding; a short write by the socket throws with its error text.
    const QByteArray wire = FCodec.EncodeData(data);
    if (FSocket->write(wire) != wire.size())
        throw TPortError(u"%1: %2"_s.arg(PortName(), FSocket->errorString()));
}

qint64 TRemoteComPort::PendingOut() const
{
    // A closed port reports nothing pending, even if the socket still holds bytes.
    return FOpen ? FSocket->bytesToWrite() : 0;
}

bool TRemoteComPort::CharReady() const
{
    return FInput.Ready();
}

char TRemoteComPort::GetChar()
{
    const std::optional<char> c = FInput.Take();
    // Reading with nothing waiting throws rather than returning a byte.
    if (!c)
        throw TPortError(u"%1: no received byte waits"_s.arg(PortName()));
    return *c;
}

QByteArray TRemoteComPort::ReadAll()
{
    // Empty when nothing waits.
    return FInput.TakeAll();
}
