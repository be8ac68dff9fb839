// The monitor's line settings menus and its connection control: serial or TCP, open and close,
// client or server.

#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/TerminalView.h"
#include "core/LineSettingMenus.h"
#include "monitor/LineSettingPopups.h"
#include "monitor/Monitor.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString ConnectFailedText = u"connect failed"_s;

} // namespace

// Called once from ConnectSignals: builds the line-setting menus and wires the port-control
// components to their handlers.
void TfrmMonitor::ConnectConnectionControl()
{
    LinePopups = new TLineSettingPopups(this);

    const std::pair<QLabel *, QMenu *> labels[] = {
        {labPortNumber, LinePopups->popComNumber}, {Label4, LinePopups->popComNumber},
        {labBaudRate, LinePopups->popBaudRate},    {Label5, LinePopups->popBaudRate},
        {labParities, LinePopups->popParity},      {Label6, LinePopups->popParity},
        {labDataBits, LinePopups->popDataBits},    {Label7, LinePopups->popDataBits},
        {labStopBits, LinePopups->popStopBits},    {Label8, LinePopups->popStopBits},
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
    connect(btnOpen, &QAbstractButton::clicked, this, guarded(&TfrmMonitor::btnOpenClick));
    // Only the button that has just become ticked runs the handler.
    for (QRadioButton *button : {radComPort, radWinSock}) {
        connect(button, &QRadioButton::toggled, this,
                [run = guarded(&TfrmMonitor::radComPortClick)](bool ticked) {
                    if (ticked)
                        run();
                });
    }
    connect(chkServerMode, &QCheckBox::toggled, this, guarded(&TfrmMonitor::chkServerModeClick));
    connect(btnConnectToServer, &QAbstractButton::clicked, this,
            guarded(&TfrmMonitor::btnConnectToServerClick));

    // The client connects in the background: its outcome, and a peer coming or going, show when
    // they happen.
    connect(portSock, &TApdWinsockPort::ConnectFailed, this, [this] { portSockConnectFailed(); });
    connect(portSock, &TApdWinsockPort::Connected, this, guarded(&TfrmMonitor::UpdatePortState));
    connect(portSock, &TApdWinsockPort::PeerClosed, this, guarded(&TfrmMonitor::UpdatePortState));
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
    portCom->SetOpen(false);
    std::exception_ptr writeFailure;
    try {
        SetPortNumber(0);
    } catch (...) {
        writeFailure = std::current_exception();
    }

    QList<int> opened;
    QHash<int, QString> devices;
    {
        // The probe is no change of the monitor's port: buttons and lights stay as they are.
        const QSignalBlocker quiet(portCom);
        for (int n = 1; n <= TApdComPort::MaxComNumber; ++n) {
            try {
                portCom->SetComNumber(n);
                portCom->SetOpen(true);
            } catch (const std::exception &) {
                portCom->SetOpen(false);
            }
            if (portCom->Open()) {
                opened.append(n);
                devices.insert(n, portCom->DevicePath());
            }
            portCom->SetOpen(false);
        }
        // No number stays chosen: "Open" has nothing to reopen until a port is picked.
        portCom->SetComNumber(0);
    }
    TLineSettingPopups::SetItems(menu, ProbedComNumberMenu(opened), devices);

    if (writeFailure)
        std::rethrow_exception(writeFailure);
}

void TfrmMonitor::mnPortNumClick(QAction *item)
{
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
    if (btnOpen->Down())
        ReopenPort();
    else
        ClosePort();
}

void TfrmMonitor::UseSerialPort()
{
    apdLights->SetComPort(portCom);
    pnlComState->setVisible(true);
    apdTerminal->SetComPort(portCom);
}

void TfrmMonitor::UseWinsockPort()
{
    apdLights->SetComPort(portSock);
    apdTerminal->SetComPort(portSock);
    pnlComState->setVisible(false);
    labSockMessage->clear();
    UpdatePortState();
}

void TfrmMonitor::radComPortClick()
{
    if (radComPort->isChecked()) {
        UseSerialPort();
        portSock->SetOpen(false);
        // Unticking runs chkServerModeClick, which puts the TCP side back into client mode.
        chkServerMode->setChecked(false);
    } else {
        UseWinsockPort();
    }
    apdTerminal->ClearAll();
    UpdatePortState();
}

void TfrmMonitor::chkServerModeClick()
{
    apdLights->SetMonitoring(false);
    btnConnectToServer->setEnabled(!chkServerMode->isChecked());
    if (chkServerMode->isChecked()) {
        portSock->SetOpen(false);
        portSock->SetWsMode(TWsMode::wsServer);
        // A port that cannot be listened on throws: the message and buttons stay as they were.
        portSock->SetOpen(true);
        labSockMessage->setText(u"Server mode"_s);
        UpdatePortState();
    } else {
        portSock->SetOpen(false);
        portSock->SetWsMode(TWsMode::wsClient);
        labSockMessage->setText(u"Client mode"_s);
        UpdatePortState();
    }
}

void TfrmMonitor::btnConnectToServerClick()
{
    apdLights->SetMonitoring(false);
    const std::optional<QString> address = AskAddress ? AskAddress(this) : std::nullopt;
    if (!address || FShutDown)
        return;
    portSock->SetOpen(false);
    portSock->SetWsMode(TWsMode::wsClient);
    portSock->SetWsAddress(*address);
    // The outcome of an earlier attempt no longer holds.
    if (labSockMessage->text().endsWith(ConnectFailedText))
        labSockMessage->clear();
    try {
        // Starts connecting and returns at once; Connected or ConnectFailed follows.
        portSock->SetOpen(true);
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
    labSockMessage->setText(portSock->WsAddress() + u"\r\n"_s + ConnectFailedText);
}
