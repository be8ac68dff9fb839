#include "ports/SerialPort.h"

#include "ports/PortError.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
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
    struct stat info{};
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
        || (enabled && (((tio.c_cflag & PARODD) != 0) != odd || ((tio.c_cflag & CMSPAR) != 0) != stick)))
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
    : TApdCustomComPort(parent)
    , m_serial(new QSerialPort(this))
    , m_map(std::make_unique<TPortMap>(QString()))
{
    connect(m_serial, &QSerialPort::readyRead, this, &TApdComPort::OnReadyRead);
    connect(m_serial, &QSerialPort::bytesWritten, this, &TApdComPort::OnBytesWritten);
    connect(m_serial, &QSerialPort::errorOccurred, this, &TApdComPort::OnError);
}

TApdComPort::~TApdComPort()
{
    // No signals from a port being destroyed: its watchers may be going too.
    if (m_open) {
        m_open = false;
        m_serial->close();
        m_log.AddEvent(u"Close COM"_s + QString::number(m_comNumber));
        m_log.WriteTo(m_logName);
    }
}

void TApdComPort::SetIniFileName(const QString &iniFileName)
{
    m_map = std::make_unique<TPortMap>(iniFileName);
    m_sinceRefresh.invalidate();
}

QString TApdComPort::IniFileName() const
{
    return m_map->IniFileName();
}

void TApdComPort::SetComNumber(int comNumber)
{
    if (comNumber < 0 || comNumber > MaxComNumber)
        throw TPortError(u"Invalid port number %1 (0 to %2)"_s.arg(comNumber).arg(MaxComNumber));
    if (comNumber == m_comNumber)
        return;
    const bool reopen = m_open;
    if (m_open)
        CloseDevice(QString());
    m_comNumber = comNumber;
    if (reopen && comNumber != 0)
        OpenDevice();
}

QString TApdComPort::DevicePath() const
{
    return m_open ? m_openPath : m_map->DevicePath(m_comNumber);
}

QString TApdComPort::PortName() const
{
    const QString path = DevicePath();
    const QString name = u"COM"_s + QString::number(m_comNumber);
    return path.isEmpty() ? name : u"%1 (%2)"_s.arg(name, path);
}

void TApdComPort::ThrowRejected(const QString &what)
{
    throw TPortError(u"%1 rejected %2: %3"_s.arg(PortName(), what, m_serial->errorString()));
}

void TApdComPort::SetBaud(int baud)
{
    if (baud <= 0)
        throw TPortError(u"Invalid baud rate %1"_s.arg(baud));
    if (m_open) {
        m_serial->clearError();
        if (!m_serial->setBaudRate(baud))
            ThrowRejected(u"baud rate %1"_s.arg(baud));
        m_log.AddEvent(u"Baud %1"_s.arg(baud));
    }
    m_baud = baud;
}

void TApdComPort::SetDataBits(int dataBits)
{
    if (dataBits < 5 || dataBits > 8)
        throw TPortError(u"Invalid data bits %1 (5 to 8)"_s.arg(dataBits));
    if (m_open) {
        m_serial->clearError();
        if (!m_serial->setDataBits(QSerialPort::DataBits(dataBits)) && !m_isPty)
            ThrowRejected(u"%1 data bits"_s.arg(dataBits));
        m_log.AddEvent(u"Data bits %1"_s.arg(dataBits));
    }
    m_dataBits = dataBits;
}

void TApdComPort::SetParity(TParity parity)
{
    if (int(parity) < int(TParity::pNone) || int(parity) > int(TParity::pSpace))
        throw TPortError(u"Invalid parity %1"_s.arg(int(parity)));
    if (m_open) {
        m_serial->clearError();
        if (!m_serial->setParity(ToQtParity(parity)) && !m_isPty)
            ThrowRejected(u"parity %1"_s.arg(ParityName(parity)));
        m_log.AddEvent(u"Parity %1"_s.arg(ParityName(parity)));
    }
    m_parity = parity;
}

void TApdComPort::SetStopBits(int stopBits)
{
    if (stopBits != 1 && stopBits != 2 && stopBits != 5)
        throw TPortError(u"Invalid stop bits %1 (1, 2, or 5 for one and a half)"_s.arg(stopBits));
    if (m_open) {
        m_serial->clearError();
        if (!m_serial->setStopBits(ToQtStopBits(stopBits)))
            ThrowRejected(u"stop bits %1"_s.arg(stopBits == 5 ? u"1.5"_s : QString::number(stopBits)));
        m_log.AddEvent(u"Stop bits %1"_s.arg(stopBits));
    }
    m_stopBits = stopBits;
}

void TApdComPort::SetOpen(bool open)
{
    if (open == m_open)
        return;
    if (open)
        OpenDevice();
    else
        CloseDevice(QString());
}

void TApdComPort::OpenDevice()
{
    if (m_comNumber == 0)
        throw TPortError(u"No serial port chosen (port number 0)"_s);

    QString path = m_map->DevicePath(m_comNumber);
    if (path.isEmpty() && (!m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= RefreshIntervalMs)) {
        m_map->Refresh();
        m_sinceRefresh.start();
        path = m_map->DevicePath(m_comNumber);
    }
    const QString name = u"COM"_s + QString::number(m_comNumber);
    if (path.isEmpty()) {
        if (m_map->IniFileName().isEmpty())
            throw TPortError(u"%1 names no device: no serial device has this number"_s.arg(name));
        throw TPortError(u"%1 names no device: no serial device has this number "
                         "(the section [ports] of %2 may name one, e.g. %1=/dev/ttyUSB0)"_s
                             .arg(name, m_map->IniFileName()));
    }

    // Opened by its real node: the lock file is named after it, the same for every link to it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    m_serial->setPortName(canonical.isEmpty() ? path : canonical);
    m_serial->setBaudRate(m_baud);
    m_serial->setDataBits(QSerialPort::DataBits(m_dataBits));
    m_serial->setParity(ToQtParity(m_parity));
    m_serial->setStopBits(ToQtStopBits(m_stopBits));
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    m_serial->clearError();
    if (!m_serial->open(QIODevice::ReadWrite)) {
        const QString reason = m_serial->errorString();
        m_log.AddEvent(u"Open %1 %2 failed: %3"_s.arg(name, path, reason));
        throw TPortError(u"%1 (%2): %3"_s.arg(name, path, reason));
    }
    // Qt's lock file goes stale after a while and does not bind root; an advisory lock on the
    // open device keeps a second holder out for as long as this one has it.
    if (::flock(int(m_serial->handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        m_serial->close();
        m_log.AddEvent(u"Open %1 %2 failed: in use"_s.arg(name, path));
        throw TPortError(u"%1 (%2): the device is in use"_s.arg(name, path));
    }
    m_isPty = IsPty(int(m_serial->handle()));
    if (!m_isPty) {
        // The device may quietly keep a frame it cannot do; opened so, every byte would be garbled.
        const QString refused = RefusedFrame(int(m_serial->handle()), m_dataBits, m_parity);
        if (!refused.isEmpty()) {
            m_serial->close();
            m_log.AddEvent(u"Open %1 %2 failed: %3 refused"_s.arg(name, path, refused));
            throw TPortError(u"%1 (%2) rejected %3"_s.arg(name, path, refused));
        }
    }
    // Devices without modem lines (ptys) refuse these; that is no reason not to use them.
    m_serial->setDataTerminalReady(true);
    m_serial->setRequestToSend(true);
    m_serial->clearError();

    m_input.clear();
    m_inputPos = 0;
    m_modemLinesUnsupported = false;
    m_countersUnsupported = false;
    m_haveCounterBase = false;
    m_closePending = false;
    m_openPath = path;
    m_open = true;
    UpdateCounters();
    m_log.AddEvent(u"Open %1 %2 %3"_s.arg(name, path, LineText(m_baud, m_dataBits, m_parity, m_stopBits)));
    emit OpenChanged(true, QString());
}

void TApdComPort::CloseDevice(const QString &reason)
{
    if (!m_open)
        return;
    const QString name = PortName();
    m_open = false;
    m_closePending = false;
    const qint64 dropped = m_serial->bytesToWrite();
    m_serial->close();
    m_input.clear();
    m_inputPos = 0;
    m_openPath.clear();
    QString event = reason.isEmpty() ? u"Close "_s + name : u"Close, "_s + reason;
    if (dropped > 0)
        event += u" (%1 bytes unsent)"_s.arg(dropped);
    m_log.AddEvent(event);
    m_log.WriteTo(m_logName); // the log is a help, not a duty: a failure to write is ignored
    emit OpenChanged(false, reason);
}

void TApdComPort::OnError(QSerialPort::SerialPortError error)
{
    if (!m_open || m_closePending)
        return;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
        // The device went away (unplugged, pty peer closed). The close waits for the event
        // loop: this runs inside the serial port's own notifier.
        m_closePending = true;
        m_closeReason = HungUp(int(m_serial->handle()))
                            ? u"the device hung up (removed, or its other end closed)"_s
                            : m_serial->errorString();
        QMetaObject::invokeMethod(this, &TApdComPort::CloseAfterError, Qt::QueuedConnection);
        break;
    default:
        // Unsupported requests (modem lines of a pty) and the like leave the port usable.
        break;
    }
}

void TApdComPort::CloseAfterError()
{
    if (!m_open || !m_closePending)
        return;
    CloseDevice(u"%1: %2"_s.arg(PortName(), m_closeReason));
}

void TApdComPort::OnReadyRead()
{
    const QByteArray data = m_serial->readAll();
    if (data.isEmpty() || !m_open)
        return;
    m_log.AddData(TTraceLog::TKind::Read, data);
    if (m_inputPos > 0 && (m_inputPos == m_input.size() || m_inputPos > 64 * 1024)) {
        m_input.remove(0, m_inputPos);
        m_inputPos = 0;
    }
    if (m_input.isEmpty())
        m_input = data;
    else
        m_input.append(data);
    emit TriggerAvail(int(std::min<qsizetype>(data.size(), std::numeric_limits<int>::max())));
    emit DataArrived(data);
}

void TApdComPort::OnBytesWritten(qint64 count)
{
    if (m_open)
        emit DataWritten(count);
}

void TApdComPort::PutString(const QByteArray &data)
{
    if (!m_open)
        throw TPortError(u"%1 is not open"_s.arg(PortName()));
    if (PendingOut() > MaxPendingOut)
        throw TPortError(u"%1: not sent, %2 bytes still wait to go out (the device takes no data)"_s
                             .arg(PortName())
                             .arg(PendingOut()));
    if (data.isEmpty())
        return;
    m_log.AddData(TTraceLog::TKind::Write, data);
    if (m_serial->write(data) != data.size())
        throw TPortError(u"%1: %2"_s.arg(PortName(), m_serial->errorString()));
}

int TApdComPort::OutBuffFree() const
{
    return int(std::max<qint64>(0, OutBuffSize - PendingOut()));
}

qint64 TApdComPort::PendingOut() const
{
    return m_open ? m_serial->bytesToWrite() : 0;
}

bool TApdComPort::CharReady() const
{
    return m_inputPos < m_input.size();
}

char TApdComPort::GetChar()
{
    if (m_inputPos >= m_input.size())
        throw TPortError(u"%1: no received byte waits"_s.arg(PortName()));
    const char c = m_input.at(m_inputPos++);
    if (m_inputPos == m_input.size()) {
        m_input.clear();
        m_inputPos = 0;
    }
    return c;
}

QByteArray TApdComPort::ReadAll()
{
    QByteArray all = m_inputPos == 0 ? std::exchange(m_input, QByteArray()) : m_input.mid(m_inputPos);
    m_input.clear();
    m_inputPos = 0;
    return all;
}

bool TApdComPort::ModemLine(QSerialPort::PinoutSignal line) const
{
    if (!m_open || m_modemLinesUnsupported || m_closePending)
        return false;
    m_serial->clearError();
    const QSerialPort::PinoutSignals lines = m_serial->pinoutSignals();
    const QSerialPort::SerialPortError error = m_serial->error();
    if (error == QSerialPort::UnsupportedOperationError)
        m_modemLinesUnsupported = true;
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
    if (!m_open || m_countersUnsupported)
        return;
    serial_icounter_struct counts{};
    if (::ioctl(int(m_serial->handle()), TIOCGICOUNT, &counts) != 0) {
        m_countersUnsupported = true;
        return;
    }
    const quint64 errors = quint64(counts.frame) + quint64(counts.overrun) + quint64(counts.parity)
                           + quint64(counts.buf_overrun);
    const quint64 breaks = quint64(counts.brk);
    // The driver's counters run from its own start; the port counts what happens while it
    // has the device, across sessions.
    if (m_haveCounterBase) {
        if (errors >= m_lastErrorTotal)
            m_lineErrors += errors - m_lastErrorTotal;
        if (breaks >= m_lastBreakTotal)
            m_breaks += breaks - m_lastBreakTotal;
    }
    m_haveCounterBase = true;
    m_lastErrorTotal = errors;
    m_lastBreakTotal = breaks;
#endif
}

quint64 TApdComPort::LineErrorCount() const
{
    UpdateCounters();
    return m_lineErrors;
}

quint64 TApdComPort::BreakCount() const
{
    UpdateCounters();
    return m_breaks;
}
