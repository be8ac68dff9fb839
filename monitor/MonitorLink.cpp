#include "monitor/MonitorLink.h"

#include "core/IniFile.h"
#include "ports/PortAvailability.h"
#include "ports/PortError.h"
#include "ports/PortMap.h"
#include "ports/RemoteComPort.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString ReopenKey = u"Reopen on return"_s;

QString ErrorText(const std::exception &e)
{
    if (const auto *portError = dynamic_cast<const TPortError *>(&e))
        return portError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TMonitorLink::TMonitorLink(const QString &sectionName, const QString &iniFileName, QObject *parent)
    : QObject(parent),
      FSectionName(sectionName)
{
    portCom = new TApdComPort(this);
    portCom->setObjectName(u"portCom"_s);
    portSock = new TApdWinsockPort(this);
    portSock->setObjectName(u"portSock"_s);
    apdLights = new TApdSLController(this);
    apdLights->setObjectName(u"apdLights"_s);
    SetIniFileName(iniFileName);

    FDrainTimer = new QTimer(this);
    FDrainTimer->setSingleShot(true);
    FDrainTimer->setTimerType(Qt::PreciseTimer);
    connect(FDrainTimer, &QTimer::timeout, this, &TMonitorLink::DrainReceived);

    // Only a look at the file system while the device is away: no open, no busy loop.
    FReturnTimer = new QTimer(this);
    FReturnTimer->setInterval(ReturnPollMs);
    connect(FReturnTimer, &QTimer::timeout, this, &TMonitorLink::CheckReturn);

    ConnectComPort();
    connect(portSock, &TApdCustomComPort::TriggerAvail, this, [this] { TriggerAvail(portSock); });
    connect(portSock, &TApdCustomComPort::OpenChanged, this, &TMonitorLink::PortStateChanged);
}

void TMonitorLink::ConnectComPort()
{
    TApdComPort *port = portCom;
    connect(port, &TApdCustomComPort::TriggerAvail, this, [this, port] { TriggerAvail(port); });
    // A device or peer that goes away closes its port by itself.
    connect(port, &TApdCustomComPort::OpenChanged, this, &TMonitorLink::ComOpenChanged);
    if (auto *remote = qobject_cast<TRemoteComPort *>(port)) {
        connect(remote, &TRemoteComPort::StatusChanged, this, [this] {
            if (portCom->Open())
                Q_EMIT PortNumberShown(QString::number(FPortNum), PortDetail());
        });
    }
}

void TMonitorLink::UsePortKindFor(int n)
{
    const bool remote = n > 0 && TPortMap(FIniFileName).IsRemote(n);
    if (remote == (qobject_cast<TRemoteComPort *>(portCom) != nullptr))
        return;
    TApdComPort *old = portCom;
    TApdComPort *port = remote ? new TRemoteComPort(this) : new TApdComPort(this);
    port->setObjectName(u"portCom"_s);
    port->SetIniFileName(old->IniFileName());
    port->SetLogName(old->LogName());
    // Closed, the setters only keep the values for the next open.
    port->SetBaud(old->Baud());
    port->SetDataBits(old->DataBits());
    port->SetParity(old->Parity());
    port->SetStopBits(old->StopBits());
    old->disconnect(this);
    old->setObjectName({});
    portCom = port;
    ConnectComPort();
    Q_EMIT ComPortReplaced();
    old->deleteLater();
}

// The label's tool tip: the device, and for a remote port how far the server controls the line.
QString TMonitorLink::PortDetail() const
{
    const QString device = portCom->DevicePath();
    const auto *remote = qobject_cast<const TRemoteComPort *>(portCom);
    if (!remote || !remote->Open())
        return device;
    if (!remote->StatusText().isEmpty())
        return device + u"\n"_s + remote->StatusText();
    return device + u"\nRFC 2217: the server controls the line"_s;
}

int TMonitorLink::AddRemotePort(const QString &address)
{
    const QString url = TPortMap::RemoteScheme + u"://"_s + address.trimmed();
    if (!TPortMap::ParseRemote(url))
        throw TPortError(u"Not a remote port address: %1 (host:port)"_s.arg(address));
    TPortMap map(FIniFileName);
    map.Refresh();
    const QList<int> taken = map.ComNumbers();
    // A server already in the map keeps its number.
    for (const int n : taken) {
        if (map.RemoteAddress(n) == TPortMap::ParseRemote(url))
            return n;
    }
    int number = 1;
    while (taken.contains(number))
        ++number;
    if (number > TPortMap::MaxComNumber)
        throw TPortError(u"No free COM number for %1"_s.arg(url));
    if (FIniFileName.isEmpty())
        throw TPortError(u"No settings file to keep %1 in"_s.arg(url));
    TIniFile(FIniFileName).WriteString(TPortMap::Section, u"COM"_s + QString::number(number), url);
    return number;
}

TMonitorLink::~TMonitorLink()
{
    // The lights watch the ports: they go first, and no port event reaches this link any more.
    FShutDown = true;
    portCom->disconnect(this);
    portSock->disconnect(this);
    delete apdLights;
    delete portCom;
    delete portSock;
}

void TMonitorLink::SetIniFileName(const QString &iniFileName)
{
    FIniFileName = iniFileName;
    if (!FIniFileName.isEmpty())
        portCom->SetIniFileName(FIniFileName);
    FReopenOnReturn = ReadSetting(ReopenKey, 1) != 0;
}

int TMonitorLink::ReadSetting(const QString &key, int defaultValue) const
{
    if (FIniFileName.isEmpty())
        return defaultValue;
    return TIniFile(FIniFileName).ReadInteger(FSectionName, key, defaultValue);
}

void TMonitorLink::WriteSetting(const QString &key, int value)
{
    if (FIniFileName.isEmpty())
        return;
    TIniFile ini(FIniFileName);
    // Loading the line settings puts every stored value back through its setter. Each write
    // replaces the file and waits for the disk, so a value the file already holds, as that
    // very text, is left alone; a file that could not be written is still tried, for its
    // failure to be reported as before.
    const QString text = QString::number(value);
    if (ini.ReadString(FSectionName, key, {}) == text) {
        const QFileInfo file(FIniFileName);
        if (file.isFile() && file.isWritable() && QFileInfo(file.canonicalPath()).isWritable())
            return;
    }
    ini.WriteString(FSectionName, key, text);
}

// ---------------------------------------------------------------------------------------------
// Ports and line settings

TApdCustomComPort *TMonitorLink::ActivePort() const
{
    if (FSerialMode)
        return portCom;
    return portSock;
}

bool TMonitorLink::Connected() const
{
    return ActivePort()->Open();
}

void TMonitorLink::SetPortNumber(int n)
{
    StopWaiting();
    FPortNum = n;
    ReopenPort();
    WriteSetting(u"Port num"_s, FPortNum);
}

void TMonitorLink::ReopenPort()
{
    StopWaiting();
    apdLights->SetMonitoring(false);
    Q_EMIT PortNumberShown(u"X"_s, {});
    portCom->SetOpen(false);
    portCom->SetComNumber(0);
    if (FPortNum > 0) {
        QString failure;
        try {
            UsePortKindFor(FPortNum);
            portCom->SetComNumber(FPortNum);
            portCom->SetOpen(true);
            Q_EMIT PortNumberShown(QString::number(FPortNum), PortDetail());
        } catch (const std::exception &e) {
            failure = ErrorText(e);
        }
        if (!failure.isNull()) {
            // A port that will not open is dropped without a message; the reason stays at hand.
            try {
                SetPortNumber(0);
            } catch (...) {
                Q_EMIT PortNumberShown(u"X"_s, failure);
                throw;
            }
            Q_EMIT PortNumberShown(u"X"_s, failure);
            return;
        }
    }
    Q_EMIT PortStateChanged();
}

void TMonitorLink::ClosePort()
{
    StopWaiting();
    portCom->SetOpen(false);
    Q_EMIT PortStateChanged();
}

void TMonitorLink::SetBaudRate(int n)
{
    Q_EMIT LineSettingShown(u"Baud rate"_s, n);
    portCom->SetBaud(n);
    WriteSetting(u"Baud rate"_s, n);
}

void TMonitorLink::SetDataBits(int n)
{
    portCom->SetDataBits(n);
    Q_EMIT LineSettingShown(u"Data bits"_s, n);
    WriteSetting(u"Data bits"_s, n);
}

void TMonitorLink::SetParity(int n)
{
    if (n >= 0 && n <= 4) {
        portCom->SetParity(TParity(n));
        Q_EMIT LineSettingShown(u"Parity"_s, n);
    }
    WriteSetting(u"Parity"_s, n);
}

void TMonitorLink::SetStopBits(int n)
{
    portCom->SetStopBits(n);
    Q_EMIT LineSettingShown(u"Stop bits"_s, n);
    WriteSetting(u"Stop bits"_s, n);
}

void TMonitorLink::LoadLineSettings(const std::function<void(const std::exception &)> &failed)
{
    portSock->SetWsPort(quint16(ReadSetting(u"Tcp port"_s, 23)));
    const auto step = [&failed](const std::function<void()> &apply) {
        try {
            apply();
        } catch (const std::exception &e) {
            failed(e);
        }
    };
    step([this] { SetPortNumber(ReadSetting(u"Port num"_s, 0)); });
    step([this] { SetBaudRate(ReadSetting(u"Baud rate"_s, 115200)); });
    step([this] { SetDataBits(ReadSetting(u"Data bits"_s, 8)); });
    step([this] { SetParity(ReadSetting(u"Parity"_s, 0)); });
    step([this] { SetStopBits(ReadSetting(u"Stop bits"_s, 1)); });
}

TMonitorLink::TProbe TMonitorLink::ProbePorts()
{
    TProbe probe;
    portCom->SetOpen(false);
    try {
        SetPortNumber(0);
    } catch (...) {
        probe.FWriteFailure = std::current_exception();
    }
    // No number stays chosen: "Open" has nothing to reopen until a port is picked.
    portCom->SetComNumber(0);

    TPortMap map(FIniFileName);
    map.Refresh();
    const QList<int> numbers = map.ComNumbers();
    for (const int n : numbers) {
        const QString device = map.DevicePath(n);
        if (map.IsRemote(n)) {
            // Reached when chosen; the list does not connect.
            probe.FPorts.append({n, device, {}});
            continue;
        }
        const TPortAvailability state = CheckPortAvailability(device);
        // A device that is not plugged in now is no port to offer; the map keeps its number.
        if (state.FState == TPortState::Absent)
            continue;
        probe.FPorts.append({n, device, state.FReason});
    }
    return probe;
}

bool TMonitorLink::SendKeyBytes(const QByteArray &bytes)
{
    TApdCustomComPort *port = ActivePort();
    if (FShutDown || !port->Open())
        return true;
    try {
        port->PutString(bytes);
    } catch (const std::exception &) {
        // A server without a client, or a peer that stopped reading.
        return false;
    }
    RecordSent(bytes);
    return true;
}

void TMonitorLink::Shutdown(const std::function<void(const std::exception &)> &failed)
{
    if (FShutDown)
        return;
    FShutDown = true;
    FDrainTimer->stop();
    StopWaiting();
    portCom->disconnect(this);
    portSock->disconnect(this);
    FBacklog.Clear();
    for (TApdCustomComPort *port :
         {static_cast<TApdCustomComPort *>(portCom), static_cast<TApdCustomComPort *>(portSock)}) {
        try {
            port->SetOpen(false);
        } catch (const std::exception &e) {
            failed(e);
        }
    }
    apdLights->SetMonitoring(false);
}

// ---------------------------------------------------------------------------------------------
// Waiting for a device that went away

void TMonitorLink::SetReopenOnReturn(bool on)
{
    FReopenOnReturn = on;
    if (!on && !FAwaitedDevice.isEmpty()) {
        StopWaiting();
        Q_EMIT PortNumberShown(u"X"_s, {});
    }
    WriteSetting(ReopenKey, on ? 1 : 0);
}

void TMonitorLink::ComOpenChanged(bool open, const QString &reason)
{
    // Only a port that closed by itself is waited for; the program's own closes give no reason.
    if (!open && !reason.isEmpty() && !FShutDown && FReopenOnReturn && FPortNum != 0) {
        const QString device = portCom->DevicePath();
        if (!device.isEmpty() && !TPortMap::NamesRemote(device)) {
            FAwaitedDevice = device;
            ShowWaiting(reason);
            FReturnTimer->start();
        }
    }
    // A remote port that lost its server keeps its number, to be opened again; why it closed is
    // on the label.
    if (!open && !reason.isEmpty() && FAwaitedDevice.isEmpty() && FPortNum != 0)
        Q_EMIT PortNumberShown(QString::number(FPortNum), portCom->DevicePath() + u"\n"_s + reason);
    // The frame's state follows with the wait already known.
    Q_EMIT PortStateChanged();
}

void TMonitorLink::StopWaiting()
{
    FReturnTimer->stop();
    if (FAwaitedDevice.isEmpty())
        return;
    FAwaitedDevice.clear();
    if (!FShutDown)
        Q_EMIT PortStateChanged();
}

void TMonitorLink::ShowWaiting(const QString &why)
{
    Q_EMIT PortNumberShown(
        u"wait"_s,
        u"Waiting for %1 to return; COM%2 reopens with the same settings when it is back (%3)"_s
            .arg(FAwaitedDevice)
            .arg(FPortNum)
            .arg(why));
}

void TMonitorLink::CheckReturn()
{
    if (FAwaitedDevice.isEmpty() || FShutDown) {
        StopWaiting();
        return;
    }
    if (!QFileInfo::exists(FAwaitedDevice))
        return;
    // Back, but perhaps not yet given its group, or taken by another program meanwhile.
    const TPortAvailability state = CheckPortAvailability(FAwaitedDevice);
    if (!state.Usable()) {
        ShowWaiting(state.FReason);
        return;
    }
    try {
        portCom->SetComNumber(FPortNum);
        portCom->SetOpen(true);
    } catch (const std::exception &e) {
        ShowWaiting(ErrorText(e));
        return;
    }
    StopWaiting();
    Q_EMIT PortNumberShown(QString::number(FPortNum), portCom->DevicePath());
}

// ---------------------------------------------------------------------------------------------
// Receiving

void TMonitorLink::TriggerAvail(TApdCustomComPort *port)
{
    if (FShutDown)
        return;
    const QByteArray data = port->ReadAll();
    if (data.isEmpty())
        return;
    FReceivedBytes += data.size();
    const qint64 arrivedMs = QDateTime::currentMSecsSinceEpoch();
    FRecord.AppendReceived(data, arrivedMs);
    Capture->AddReceived(data, arrivedMs);
    FBacklog.Append(data);
    if (FBacklog.Pending() > ReceiveBacklogLimit)
        SkipBacklog();
    if (FBacklog.Pending() >= ReceiveSliceBytes)
        FDrainTimer->start(0); // a slice is ready: no reason to gather longer
    else if (!FDrainTimer->isActive())
        FDrainTimer->start(ReceiveGatherMs);
}

void TMonitorLink::DrainReceived()
{
    if (FShutDown)
        return;
    QElapsedTimer turn;
    turn.start();
    while (!FBacklog.IsEmpty() && turn.elapsed() < ReceiveTurnMs)
        Q_EMIT DataReady(FBacklog.Take(ReceiveSliceBytes));
    // The rest waits for the next turn, after the input events that came meanwhile.
    if (!FBacklog.IsEmpty())
        FDrainTimer->start(0);
}

void TMonitorLink::FlushReceived()
{
    while (!FBacklog.IsEmpty())
        Q_EMIT DataReady(FBacklog.Take(ReceiveSliceBytes));
}

void TMonitorLink::ClearReceived()
{
    FBacklog.Clear();
}

// The views fall behind a peer that sends faster than they can draw: the oldest waiting bytes
// are left out, so that the views show the newest data.
void TMonitorLink::SkipBacklog()
{
    const qsizetype excess = FBacklog.Pending() - 4 * ReceiveSliceBytes;
    const TSkipPlan plan = PlanSkip ? PlanSkip(excess) : TSkipPlan{excess, 0};
    if (plan.FCount <= 0)
        return;
    const QByteArray head = FBacklog.Drop(plan.FCount, plan.FKeepHead);
    FSkippedBytes += plan.FCount;
    Q_EMIT Skipped(plan.FCount, head);
}

// ---------------------------------------------------------------------------------------------
// Record of the line

void TMonitorLink::RecordSent(const QByteArray &bytes)
{
    const qint64 sentMs = QDateTime::currentMSecsSinceEpoch();
    FRecord.AppendSent(bytes, sentMs);
    Capture->AddSent(bytes, sentMs);
}
