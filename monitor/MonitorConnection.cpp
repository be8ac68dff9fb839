// The monitor's line settings menus and its connection control: serial or TCP, open and close,
// client or server.

#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/TerminalView.h"
#include "core/LineSettingMenus.h"
#include "monitor/LineSettingPopups.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"
#include "ports/WsAddress.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString ConnectFailedText = u"connect failed"_s;

// The server a client connects to, as "host:port".
QString ClientTarget(const TApdWinsockPort &port)
{
    const std::optional<TWsTarget> target = ParseWsAddress(port.WsAddress(), port.WsPort());
    if (!target)
        return port.WsAddress();
    const QString host = target->host.contains(u':') ? u"[%1]"_s.arg(target->host) : target->host;
    return u"%1:%2"_s.arg(host).arg(target->port);
}

QString ListeningText(const TApdWinsockPort &port)
{
    return u"listening on port %1"_s.arg(port.ListenPort());
}

} // namespace

// Called once from ConnectSignals: builds the line-setting menus and wires the port-control
// components to their handlers.
void TfrmMonitor::ConnectConnectionControl()
{
    LinePopups = new TLineSettingPopups(this);

    const std::pair<QLabel *, QMenu *> labels[] = {
        {FUi.labPortNumber, LinePopups->popComNumber}, {FUi.Label4, LinePopups->popComNumber},
        {FUi.labBaudRate, LinePopups->popBaudRate},    {FUi.Label5, LinePopups->popBaudRate},
        {FUi.labParities, LinePopups->popParity},      {FUi.Label6, LinePopups->popParity},
        {FUi.labDataBits, LinePopups->popDataBits},    {FUi.Label7, LinePopups->popDataBits},
        {FUi.labStopBits, LinePopups->popStopBits},    {FUi.Label8, LinePopups->popStopBits},
    };
    for (const auto &[label, menu] : labels)
        LinePopups->Attach(label, menu);
    connect(LinePopups, &TLineSettingPopups::LabelMouseDown, this,
            [this](QLabel *label, Qt::MouseButton button, const QPoint &pos) {
                labConfigMouseDown(label, button, pos);
            });

    // A rejected value or a failed settings write ends the handler and is reported.
    auto onPick = [this](QMenu *menu, void (TfrmMonitor::*handler)(QAction *)) {
        connect(menu, &QMenu::triggered, this, [this, handler](QAction *item) {
            if (!FShutDown)
                Guard([this, handler, item] { (this->*handler)(item); });
        });
    };
    onPick(LinePopups->popComNumber, &TfrmMonitor::mnPortNumClick);
    onPick(LinePopups->popBaudRate, &TfrmMonitor::mnBaudClick);
    onPick(LinePopups->popDataBits, &TfrmMonitor::mnDataBitClick);
    onPick(LinePopups->popParity, &TfrmMonitor::mnParityClick);
    onPick(LinePopups->popStopBits, &TfrmMonitor::mnStopBitClick);

    auto guarded = [this](void (TfrmMonitor::*handler)()) {
        return [this, handler] {
            if (!FShutDown)
                Guard([this, handler] { (this->*handler)(); });
        };
    };
    connect(FUi.btnOpen, &QAbstractButton::clicked, this, guarded(&TfrmMonitor::btnOpenClick));
    // Only the button that has just become ticked runs the handler.
    for (QRadioButton *button : {FUi.radComPort, FUi.radWinSock}) {
        connect(button, &QRadioButton::toggled, this,
                [run = guarded(&TfrmMonitor::radComPortClick)](bool ticked) {
                    if (ticked)
                        run();
                });
    }
    connect(FUi.chkServerMode, &QCheckBox::toggled, this,
            guarded(&TfrmMonitor::chkServerModeClick));
    connect(FUi.btnConnectToServer, &QAbstractButton::clicked, this,
            guarded(&TfrmMonitor::btnConnectToServerClick));

    // The client connects in the background: its outcome, and a peer coming or going, show when
    // they happen.
    connect(FLink->portSock, &TApdWinsockPort::ConnectFailed, this, [this](const QString &reason) {
        portSockConnectFailed();
        FUi.labSockMessage->setToolTip(reason);
    });
    connect(FLink->portSock, &TApdWinsockPort::Connected, this, [this] {
        ShowSockPeer();
        if (!FShutDown)
            Guard([this] { UpdatePortState(); });
    });
    connect(FLink->portSock, &TApdWinsockPort::PeerClosed, this, [this](const QString &reason) {
        ShowSockPeerLeft(reason);
        if (!FShutDown)
            Guard([this] { UpdatePortState(); });
    });
    // A client's server that goes away closes the port with a reason; the program's own closes
    // give none.
    connect(FLink->portSock, &TApdCustomComPort::OpenChanged, this,
            [this](bool open, const QString &reason) {
                if (!open && !reason.isEmpty() && FLink->portSock->WsMode() == TWsMode::wsClient)
                    ShowSockPeerLeft(reason);
            });
}

// ---------------------------------------------------------------------------------------------
// Line settings

void TfrmMonitor::labConfigMouseDown(QLabel *sender, Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton || FShutDown)
        return;
    QMenu *menu = LinePopups->MenuOf(sender);
    if (!menu)
        return;
    // A settings file that refuses the write of "Port num" is reported, but the menu still comes
    // up, so that a port can be chosen all the same.
    Guard([this] { BuildPortMenu(LinePopups->popComNumber); });
    menu->popup(sender->mapToGlobal(pos));
}

void TfrmMonitor::BuildPortMenu(QMenu *menu)
{
    const TMonitorLink::TProbe probe = FLink->ProbePorts();
    QList<TLineSettingPopups::TPortItem> ports;
    for (const TMonitorLink::TPortEntry &entry : probe.FPorts)
        ports.append({entry.FNumber, entry.FDevice, entry.FReason});
    TLineSettingPopups::SetPortItems(menu, ports, FLink->ReopenOnReturn());
    if (probe.FWriteFailure)
        std::rethrow_exception(probe.FWriteFailure);
}

void TfrmMonitor::mnPortNumClick(QAction *item)
{
    if (TLineSettingPopups::IsReopenItem(item)) {
        FLink->SetReopenOnReturn(item->isChecked());
        return;
    }
    if (TLineSettingPopups::IsRemoteItem(item)) {
        const std::optional<QString> address = AskAddress ? AskAddress(this) : std::nullopt;
        if (!address || FShutDown)
            return;
        SetPortNumber(FLink->AddRemotePort(*address));
        return;
    }
    SetPortNumber(TLineSettingPopups::Tag(item));
}

void TfrmMonitor::mnBaudClick(QAction *item)
{
    SetBaudRate(BaudRateOfCaption(item->text()));
}

void TfrmMonitor::mnDataBitClick(QAction *item)
{
    SetDataBits(TLineSettingPopups::Tag(item));
}

void TfrmMonitor::mnParityClick(QAction *item)
{
    SetParity(TLineSettingPopups::Tag(item));
}

void TfrmMonitor::mnStopBitClick(QAction *item)
{
    SetStopBits(TLineSettingPopups::Tag(item));
}

// ---------------------------------------------------------------------------------------------
// Connection control

void TfrmMonitor::btnOpenClick()
{
    // The click has already flipped the toggle.
    if (FUi.btnOpen->Down())
        ReopenPort();
    else
        ClosePort();
}

void TfrmMonitor::UseSerialPort()
{
    FLink->apdLights->SetComPort(FLink->portCom);
    FUi.pnlComState->setVisible(true);
    FUi.apdTerminal->SetComPort(FLink->portCom);
}

void TfrmMonitor::UseWinsockPort()
{
    FLink->apdLights->SetComPort(FLink->portSock);
    FUi.apdTerminal->SetComPort(FLink->portSock);
    FUi.pnlComState->setVisible(false);
    SetSockMessage({});
    UpdatePortState();
}

void TfrmMonitor::radComPortClick()
{
    if (FUi.radComPort->isChecked()) {
        UseSerialPort();
        FLink->portSock->SetOpen(false);
        // Unticking runs chkServerModeClick, which puts the TCP side back into client mode.
        FUi.chkServerMode->setChecked(false);
    } else {
        UseWinsockPort();
    }
    FUi.apdTerminal->ClearAll();
    UpdatePortState();
}

void TfrmMonitor::chkServerModeClick()
{
    FLink->apdLights->SetMonitoring(false);
    FUi.btnConnectToServer->setEnabled(!FUi.chkServerMode->isChecked());
    if (FUi.chkServerMode->isChecked()) {
        FLink->portSock->SetOpen(false);
        FLink->portSock->SetWsMode(TWsMode::wsServer);
        // A port that cannot be listened on throws: the message and buttons stay as they were.
        FLink->portSock->SetOpen(true);
        SetSockMessage(u"Server mode\r\n"_s + ListeningText(*FLink->portSock));
        UpdatePortState();
    } else {
        FLink->portSock->SetOpen(false);
        FLink->portSock->SetWsMode(TWsMode::wsClient);
        SetSockMessage(u"Client mode"_s);
        UpdatePortState();
    }
}

void TfrmMonitor::btnConnectToServerClick()
{
    FLink->apdLights->SetMonitoring(false);
    const std::optional<QString> address = AskAddress ? AskAddress(this) : std::nullopt;
    if (!address || FShutDown)
        return;
    FLink->portSock->SetOpen(false);
    FLink->portSock->SetWsMode(TWsMode::wsClient);
    FLink->portSock->SetWsAddress(*address);
    // The outcome of an earlier attempt no longer holds.
    if (FUi.labSockMessage->text().endsWith(ConnectFailedText))
        SetSockMessage({});
    try {
        // Starts connecting and returns at once; Connected or ConnectFailed follows.
        FLink->portSock->SetOpen(true);
    } catch (const std::exception &) {
        portSockConnectFailed();
        return;
    }
    UpdatePortState();
}

void TfrmMonitor::portSockConnectFailed()
{
    if (FShutDown)
        return;
    FUi.labSockMessage->setText(FLink->portSock->WsAddress() + u"\r\n"_s + ConnectFailedText);
}

// The message area names the peer: the server a client reached, or the client a server has;
// the port's reason for a loss is on its tool tip.
void TfrmMonitor::SetSockMessage(const QString &text, const QString &detail)
{
    FUi.labSockMessage->setText(text);
    FUi.labSockMessage->setToolTip(detail);
}

void TfrmMonitor::ShowSockPeer()
{
    if (FShutDown)
        return;
    const TApdWinsockPort &port = *FLink->portSock;
    if (port.WsMode() == TWsMode::wsServer) {
        FPeerAddress = port.PeerAddress();
        SetSockMessage(u"Server mode\r\n"_s + FPeerAddress);
    } else {
        SetSockMessage(ClientTarget(port));
    }
}

void TfrmMonitor::ShowSockPeerLeft(const QString &reason)
{
    if (FShutDown)
        return;
    const TApdWinsockPort &port = *FLink->portSock;
    if (port.WsMode() == TWsMode::wsServer)
        SetSockMessage(u"%1 left\r\n%2"_s.arg(FPeerAddress, ListeningText(port)), reason);
    else
        SetSockMessage(ClientTarget(port) + u"\r\npeer left"_s, reason);
}
