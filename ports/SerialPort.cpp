#include "ports/SerialPort.h"

#include "ports/PortAvailability.h"
#include "ports/PortError.h"

#include <QFileInfo>

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#if defined(__linux__)
#include <linux/serial.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A refresh lists the system's devices; probing fifty numbers in a row needs it once.
constexpr qint64 RefreshIntervalMs = 1000;

QSerialPort::Parity ToQtParity(TParity parity)
{
    switch (parity) {
    case TParity::pOdd:
        return QSerialPort::OddParity;
    case TParity::pEven:
        return QSerialPort::EvenParity;
    case TParity::pMark:
        return QSerialPort::MarkParity;
    case TParity::pSpace:
        return QSerialPort::SpaceParity;
    case TParity::pNone:
        break;
    }
    return QSerialPort::NoParity;
}

// Termios has no one-and-a-half: CSTOPB gives it with 5 data bits and two stop bits otherwise,
// which is what the UART does with the longer stop setting.
QSerialPort::StopBits ToQtStopBits(int stopBits)
{
    return stopBits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
}

QString ParityName(TParity parity)
{
    static const QString Names[] = {u"none"_s, u"odd"_s, u"even"_s, u"mark"_s, u"space"_s};
    return Names[int(parity)];
}

// Unix 98 pty slaves: no line, no framing. Their driver keeps 8 bits without parity whatever is
// asked, and the bytes pass unchanged in any case.
bool IsPty(int fd)
{
    struct stat info
    {};
    return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136
        && major(info.st_rdev) <= 143;
}

// What the device did not take of the frame it was asked for; empty if it took it all.
QString RefusedFrame(int fd, int dataBits, TParity parity)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return {};
    static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    if ((tio.c_cflag & CSIZE) != Sizes[dataBits - 5])
        return u"%1 data bits"_s.arg(dataBits);
    const bool enabled = parity != TParity::pNone;
    const bool odd = parity == TParity::pOdd || parity == TParity::pMark;
    const bool stick = parity == TParity::pMark || parity == TParity::pSpace;
    if (((tio.c_cflag & PARENB) != 0) != enabled
        || (enabled
            && (((tio.c_cflag & PARODD) != 0) != odd || ((tio.c_cflag & CMSPAR) != 0) != stick)))
        return u"parity %1"_s.arg(ParityName(parity));
    return {};
}

// A read that finds a hung-up line may leave errno from some earlier call; poll tells for sure.
bool HungUp(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

QString LineText(int baud, int dataBits, TParity parity, int stopBits)
{
    static constexpr char ParityLetters[] = "NOEMS";
    return u"%1 %2%3%4"_s.arg(baud)
        .arg(dataBits)
        .arg(QLatin1Char(ParityLetters[int(parity)]))
        .arg(stopBits == 5 ? u"1.5"_s : QString::number(stopBits));
}

} // namespace

TApdComPort::TApdComPort(QObject *parent)
    : TApdCustomComPort(parent),
      FSerial(new QSerialPort(this)),
      FMap(std::make_unique<TPortMap>(QString()))
{
    connect(FSerial, &QSerialPort::readyRead, this, &TApdComPort::OnReadyRead);
    connect(FSerial, &QSerialPort::bytesWritten, this, &TApdComPort::OnBytesWritten);
    connect(FSerial, &QSerialPort::errorOccurred, this, &TApdComPort::OnError);
}

TApdComPort::~TApdComPort()
{
    // No signals from a port being destroyed: its watchers may be going too.
    if (FOpen) {
        FOpen = false;
        FSerial->close();
        FLog.AddEvent(u"Close COM"_s + QString::number(FComNumber));
        FLog.WriteTo(FLogName);
    }
}

void TApdComPort::SetIniFileName(const QString &iniFileName)
{
    FMap = std::make_unique<TPortMap>(iniFileName);
    FSinceRefresh.invalidate();
}

QString TApdComPort::IniFileName() const
{
    return FMap->IniFileName();
}

void TApdComPort::SetComNumber(int comNumber)
{
    if (comNumber < 0 || comNumber > MaxComNumber)
        throw TPortError(u"Invalid port number %1 (0 to %2)"_s.arg(comNumber).arg(MaxComNumber));
    if (comNumber == FComNumber)
        return;
    const bool reopen = FOpen;
    if (FOpen)
        CloseDevice(QString());
    FComNumber = comNumber;
    if (reopen && comNumber != 0)
        OpenDevice();
}

QString TApdComPort::DevicePath() const
{
    return FOpen ? FOpenPath : FMap->DevicePath(FComNumber);
}

QString TApdComPort::PortName() const
{
    const QString path = DevicePath();
    const QString name = u"COM"_s + QString::number(FComNumber);
    return path.isEmpty() ? name : u"%1 (%2)"_s.arg(name, path);
}

void TApdComPort::ThrowRejected(const QString &what)
{
    throw TPortError(u"%1 rejected %2: %3"_s.arg(PortName(), what, FSerial->errorString()));
}

void TApdComPort::SetBaud(int baud)
{
    if (baud <= 0)
        throw TPortError(u"Invalid baud rate %1"_s.arg(baud));
    if (FOpen) {
        FSerial->clearError();
        if (!FSerial->setBaudRate(baud))
            ThrowRejected(u"baud rate %1"_s.arg(baud));
        FLog.AddEvent(u"Baud %1"_s.arg(baud));
    }
    FBaud = baud;
}

void TApdComPort::SetDataBits(int dataBits)
{
    if (dataBits < 5 || dataBits > 8)
        throw TPortError(u"Invalid data bits %1 (5 to 8)"_s.arg(dataBits));
    if (FOpen) {
        FSerial->clearError();
        if (!FSerial->setDataBits(QSerialPort::DataBits(dataBits)) && !FIsPty)
            ThrowRejected(u"%1 data bits"_s.arg(dataBits));
        FLog.AddEvent(u"Data bits %1"_s.arg(dataBits));
    }
    FDataBits = dataBits;
}

void TApdComPort::SetParity(TParity parity)
{
    if (int(parity) < int(TParity::pNone) || int(parity) > int(TParity::pSpace))
        throw TPortError(u"Invalid parity %1"_s.arg(int(parity)));
    if (FOpen) {
        FSerial->clearError();
        if (!FSerial->setParity(ToQtParity(parity)) && !FIsPty)
            ThrowRejected(u"parity %1"_s.arg(ParityName(parity)));
        FLog.AddEvent(u"Parity %1"_s.arg(ParityName(parity)));
    }
    FParity = parity;
}

void TApdComPort::SetStopBits(int stopBits)
{
    if (stopBits != 1 && stopBits != 2 && stopBits != 5)
        throw TPortError(u"Invalid stop bits %1 (1, 2, or 5 for one and a half)"_s.arg(stopBits));
    if (FOpen) {
        FSerial->clearError();
        if (!FSerial->setStopBits(ToQtStopBits(stopBits)))
            ThrowRejected(
                u"stop bits %1"_s.arg(stopBits == 5 ? u"1.5"_s : QString::number(stopBits)));
        FLog.AddEvent(u"Stop bits %1"_s.arg(stopBits));
    }
    FStopBits = stopBits;
}

void TApdComPort::SetOpen(bool open)
{
    if (open == FOpen)
        return;
    if (open)
        OpenDevice();
    else
        CloseDevice(QString());
}

void TApdComPort::OpenDevice()
{
    if (FComNumber == 0)
        throw TPortError(u"No serial port chosen (port number 0)"_s);

    QString path = FMap->DevicePath(FComNumber);
    if (path.isEmpty()
        && (!FSinceRefresh.isValid() || FSinceRefresh.elapsed() >= RefreshIntervalMs)) {
        FMap->Refresh();
        FSinceRefresh.start();
        path = FMap->DevicePath(FComNumber);
    }
    const QString name = u"COM"_s + QString::number(FComNumber);
    if (path.isEmpty()) {
        if (FMap->IniFileName().isEmpty())
            throw TPortError(u"%1 names no device: no serial device has this number"_s.arg(name));
        throw TPortError(u"%1 names no device: no serial device has this number "
                         "(the section [ports] of %2 may name one, e.g. %1=/dev/ttyUSB0)"_s.arg(
                             name, FMap->IniFileName()));
    }

    // Opened by its real node: the lock file is named after it, the same for every link to it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    FSerial->setPortName(canonical.isEmpty() ? path : canonical);
    FSerial->setBaudRate(FBaud);
    FSerial->setDataBits(QSerialPort::DataBits(FDataBits));
    FSerial->setParity(ToQtParity(FParity));
    FSerial->setStopBits(ToQtStopBits(FStopBits));
    FSerial->setFlowControl(QSerialPort::NoFlowControl);
    FSerial->clearError();
    if (!FSerial->open(QIODevice::ReadWrite)) {
        // Qt's own text names neither the device nor the cure; the check says who holds it or
        // which group may use it.
        const TPortAvailability why = CheckPortAvailability(path);
        const QString reason = why.Usable() ? u"%1: %2"_s.arg(path, FSerial->errorString())
                                            : why.FReason;
        FLog.AddEvent(u"Open %1 failed: %2"_s.arg(name, reason));
        throw TPortError(u"%1: %2"_s.arg(name, reason));
    }
    // Qt's lock file goes stale after a while and does not bind root; an advisory lock on the
    // open device keeps a second holder out for as long as this one has it.
    if (::flock(int(FSerial->handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        FSerial->close();
        const TPortAvailability why = CheckPortAvailability(path);
        const QString reason = why.FHolderPid != 0
            ? why.FReason
            : u"%1: in use (locked by another holder)"_s.arg(path);
        FLog.AddEvent(u"Open %1 failed: %2"_s.arg(name, reason));
        throw TPortError(u"%1: %2"_s.arg(name, reason));
    }
    FIsPty = IsPty(int(FSerial->handle()));
    if (!FIsPty) {
        // The device may quietly keep a frame it cannot do; opened so, every byte would be garbled.
        const QString refused = RefusedFrame(int(FSerial->handle()), FDataBits, FParity);
        if (!refused.isEmpty()) {
            FSerial->close();
            FLog.AddEvent(u"Open %1 %2 failed: %3 refused"_s.arg(name, path, refused));
            throw TPortError(u"%1 (%2) rejected %3"_s.arg(name, path, refused));
        }
    }
    // Devices without modem lines (ptys) refuse these; that is no reason not to use them.
    FSerial->setDataTerminalReady(true);
    FSerial->setRequestToSend(true);
    FSerial->clearError();

    FInput.Clear();
    FModemLinesUnsupported = false;
    FCountersUnsupported = false;
    FHaveCounterBase = false;
    FClosePending = false;
    FOpenPath = path;
    FOpen = true;
    UpdateCounters();
    FLog.AddEvent(
        u"Open %1 %2 %3"_s.arg(name, path, LineText(FBaud, FDataBits, FParity, FStopBits)));
    emit OpenChanged(true, QString());
}

void TApdComPort::CloseDevice(const QString &reason)
{
    if (!FOpen)
        return;
    const QString name = PortName();
    FOpen = false;
    FClosePending = false;
    const qint64 dropped = FSerial->bytesToWrite();
    FSerial->close();
    FInput.Clear();
    FOpenPath.clear();
    QString event = reason.isEmpty() ? u"Close "_s + name : u"Close, "_s + reason;
    if (dropped > 0)
        event += u" (%1 bytes unsent)"_s.arg(dropped);
    FLog.AddEvent(event);
    FLog.WriteTo(FLogName); // the log is a help, not a duty: a failure to write is ignored
    emit OpenChanged(false, reason);
}

void TApdComPort::OnError(QSerialPort::SerialPortError error)
{
    if (!FOpen || FClosePending)
        return;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
        // The device went away (unplugged, pty peer closed). The close waits for the event
        // loop: this runs inside the serial port's own notifier.
        FClosePending = true;
        FCloseReason = HungUp(int(FSerial->handle()))
            ? u"the device hung up (removed, or its other end closed)"_s
            : FSerial->errorString();
        QMetaObject::invokeMethod(this, &TApdComPort::CloseAfterError, Qt::QueuedConnection);
        break;
    default:
        // Unsupported requests (modem lines of a pty) and the like leave the port usable.
        break;
    }
}

void TApdComPort::CloseAfterError()
{
    if (!FOpen || !FClosePending)
        return;
    CloseDevice(u"%1: %2"_s.arg(PortName(), FCloseReason));
}

void TApdComPort::OnReadyRead()
{
    const QByteArray data = FSerial->readAll();
    if (data.isEmpty() || !FOpen)
        return;
    FLog.AddData(TTraceLog::TKind::Read, data);
    FInput.Append(data);
    emit TriggerAvail(int(std::min<qsizetype>(data.size(), std::numeric_limits<int>::max())));
    emit DataArrived(data);
}

void TApdComPort::OnBytesWritten(qint64 count)
{
    if (FOpen)
        emit DataWritten(count);
}

void TApdComPort::PutString(const QByteArray &data)
{
    if (!FOpen)
        throw TPortError(u"%1 is not open"_s.arg(PortName()));
    if (PendingOut() > MaxPendingOut)
        throw TPortError(u"%1: not sent, %2 bytes still wait to go out (the device takes no data)"_s
                             .arg(PortName())
                             .arg(PendingOut()));
    if (data.isEmpty())
        return;
    FLog.AddData(TTraceLog::TKind::Write, data);
    if (FSerial->write(data) != data.size())
        throw TPortError(u"%1: %2"_s.arg(PortName(), FSerial->errorString()));
}

int TApdComPort::OutBuffFree() const
{
    return int(std::max<qint64>(0, OutBuffSize - PendingOut()));
}

qint64 TApdComPort::PendingOut() const
{
    return FOpen ? FSerial->bytesToWrite() : 0;
}

bool TApdComPort::CharReady() const
{
    return FInput.Ready();
}

char TApdComPort::GetChar()
{
    const std::optional<char> c = FInput.Take();
    if (!c)
        throw TPortError(u"%1: no received byte waits"_s.arg(PortName()));
    return *c;
}

QByteArray TApdComPort::ReadAll()
{
    return FInput.TakeAll();
}

bool TApdComPort::ModemLine(QSerialPort::PinoutSignal line) const
{
    if (!FOpen || FModemLinesUnsupported || FClosePending)
        return false;
    FSerial->clearError();
    const QSerialPort::PinoutSignals lines = FSerial->pinoutSignals();
    const QSerialPort::SerialPortError error = FSerial->error();
    if (error == QSerialPort::UnsupportedOperationError)
        FModemLinesUnsupported = true;
    return error == QSerialPort::NoError && lines.testFlag(line);
}

bool TApdComPort::CTS() const
{
    return ModemLine(QSerialPort::ClearToSendSignal);
}

bool TApdComPort::DSR() const
{
    return ModemLine(QSerialPort::DataSetReadySignal);
}

bool TApdComPort::DCD() const
{
    return ModemLine(QSerialPort::DataCarrierDetectSignal);
}

bool TApdComPort::Ring() const
{
    return ModemLine(QSerialPort::RingIndicatorSignal);
}

void TApdComPort::UpdateCounters() const
{
#if defined(TIOCGICOUNT)
    if (!FOpen || FCountersUnsupported)
        return;
    serial_icounter_struct counts{};
    if (::ioctl(int(FSerial->handle()), TIOCGICOUNT, &counts) != 0) {
        FCountersUnsupported = true;
        return;
    }
    const quint64 errors = quint64(counts.frame) + quint64(counts.overrun) + quint64(counts.parity)
        + quint64(counts.buf_overrun);
    const quint64 breaks = quint64(counts.brk);
    // The driver's counters run from its own start; the port counts what happens while it
    // has the device, across sessions.
    if (FHaveCounterBase) {
        if (errors >= FLastErrorTotal)
            FLineErrors += errors - FLastErrorTotal;
        if (breaks >= FLastBreakTotal)
            FBreaks += breaks - FLastBreakTotal;
    }
    FHaveCounterBase = true;
    FLastErrorTotal = errors;
    FLastBreakTotal = breaks;
#endif
}

quint64 TApdComPort::LineErrorCount() const
{
    UpdateCounters();
    return FLineErrors;
}

quint64 TApdComPort::BreakCount() const
{
    UpdateCounters();
    return FBreaks;
}
