/*
 * Runs one monitor frame. The constructor builds the widgets and menus, creates the link that
 * holds the serial and TCP ports, and wires the signals; InitMonitor then fills the fixed tables
 * and choosers and loads the settings. Received bytes go from the link's DataReady to the receive
 * views. The send box text is parsed into FSendData, framed with the five choosers' indices and
 * written to the active port. Slot work runs through Guard, so an exception becomes a report;
 * during LoadSettings and SaveSettings reports are collected in FErrorSink and announced once each
 * at the end, and FShutDown stops later timer work and key bytes.
 */
#include "monitor/Monitor.h"

#include "controls/KvColorPanel.h"
#include "controls/KvCrtPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/SendBox.h"
#include "controls/StatusLight.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "core/CheckSumTable.h"
#include "core/CodePage.h"
#include "core/ProjectInc.h"
#include "core/ProtocolItems.h"
#include "core/SendText.h"
#include "monitor/CodePageMenu.h"
#include "monitor/MonitorLink.h"
#include "monitor/ReceiveMenu.h"
#include "monitor/ReceiveViews.h"
#include "ports/PortError.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTimer>

#include <exception>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A port error gives its own message; any other exception gives its what() text, read as UTF-8.
QString ErrorText(const std::exception &e)
{
    if (const auto *portError = dynamic_cast<const TPortError *>(&e))
        return portError->message();
    return QString::fromUtf8(e.what());
}

// Indexed by the parity number that LineSettingShown carries for the key "Parity".
const char16_t *const ParityNames[] = {u"none", u"odd", u"even", u"mark", u"space"};

// The monitor's section in the settings file: tag 0 gives "comport0", tag 1 "comport1".
QString SectionName(int tag)
{
    return u"comport"_s + QString::number(tag);
}

// The code page number is stored under this key in the monitor's section; LoadSettings reads it
// and SetCodePage writes it.
const QString CodePageKey = u"Code page"_s;

} // namespace

TfrmMonitor::TfrmMonitor(int tag, QWidget *parent)
    : QFrame(parent),
      FTag(tag)
{
    setObjectName(tag == 0 ? u"frmMonitorLeft"_s : u"frmMonitorRight"_s);
    FUi.BuildUi(this);
    FMenus.BuildSendMenus(this);
    // A child of the frame, yet the destructor deletes it itself, after the views.
    FLink = new TMonitorLink(SectionName(tag), {}, this);
    // FViews must exist before ConnectSignals, whose check-box and link handlers use it.
    FViews = std::make_unique<TReceiveViews>(FUi.crtTR, FUi.crtHex, FUi.grdSnap);
    FReceiveMenu = new TReceiveMenu(FLink, this);
    FReceiveMenu->AttachText(FUi.crtTR);
    FReceiveMenu->AttachHex(FUi.crtHex);
    FReceiveMenu->AttachGrid(FUi.grdSnap);
    FReceiveMenu->AttachTerminal(FUi.apdTerminal);
    connect(FReceiveMenu, &TReceiveMenu::Failed, this, &TfrmMonitor::Report);
    connect(FReceiveMenu, &TReceiveMenu::CaptureChanged, this, &TfrmMonitor::UpdateCaption);
    FReceiveMenu->Menu()->addSeparator();
    AddCodePageMenu(FReceiveMenu->Menu(), this);
    // The five framing choosers in order; TransmitSendData passes their indices to ComposeFrame
    // and SaveSettings stores them under "1" to "5".
    FProtocolBoxes = {FUi.chk1, FUi.chk2, FUi.chk3, FUi.chk4, FUi.chk5};
    FSaveTimer = new QTimer(this);
    FSaveTimer->setObjectName(u"tmrSaveSendItem"_s);
    // Both timers are single shot and restarted on every change, so each fires only after its
    // interval has passed without a further change.
    FSaveTimer->setSingleShot(true);
    FSaveTimer->setInterval(SaveSendItemDelay);
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setObjectName(u"tmrRefreshSendData"_s);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(RefreshDelay);
    ConnectSignals();
    // Until the views have a context menu of their own, the caption offers the code page.
}

TfrmMonitor::~TfrmMonitor()
{
    // Children go before the picture list they paint from, and the ports after the views and
    // the terminal that watch them; none of them may call back into this half-destroyed frame.
    FShutDown = true;
    FLink->disconnect(this);
    FLink->portCom->disconnect(this);
    FLink->portSock->disconnect(this);
    FLink->apdLights->disconnect(this);
    // Deleting a child removes it from the frame's children, so QFrame's destructor does not
    // delete it again; the pointers are nulled so no member refers to a deleted object.
    FViews.reset();
    delete FUi.splBottom;
    FUi.splBottom = nullptr;
    delete FLink;
    FLink = nullptr;
}

void TfrmMonitor::ConnectSignals()
{
    connect(FUi.memModify, &QPlainTextEdit::textChanged, this, &TfrmMonitor::memModifyChange);
    // Only stale data is parsed: RefreshSendData, when a send or a small edit ran it meanwhile,
    // has already cleared FSendDataStale and stopped this timer.
    connect(FRefreshTimer, &QTimer::timeout, this, [this] {
        if (FSendDataStale)
            Guard([this] { RefreshSendData(); });
    });
    // After shutdown a pending save is dropped; SaveSettings has already saved the item.
    connect(FSaveTimer, &QTimer::timeout, this, [this] {
        if (!FShutDown)
            Guard([this] { SaveSendItem(); });
    });
    ConnectSendMenus();

    ConnectLink();

    connect(FUi.actSendData, &QAction::triggered, this,
            [this] { Guard([this] { actSendDataExecute(); }); });
    connect(FUi.actSendAfterRefresh, &QAction::triggered, this,
            [this] { Guard([this] { actSendAfterRefreshExecute(); }); });
    connect(FUi.actClearData, &QAction::triggered, this,
            [this] { Guard([this] { ClearAllViews(); }); });
    // Going through ExecuteAction, a tick while sending is not possible (empty send box, no
    // connection) sends nothing.
    connect(FUi.tmrAutoSend, &QTimer::timeout, this,
            [this] { ExecuteAction(FUi.actSendAfterRefresh); });
    connect(FUi.btnClearSnap, &QAbstractButton::clicked, this,
            [this] { Guard([this] { btnClearSnapClick(); }); });

    // Bytes already received were received under the switches as they were.
    connect(FUi.chkTrMonitor, &QCheckBox::toggled, this, [this](bool on) {
        // The waiting bytes are drawn before the switch takes effect.
        Guard([this] { FlushReceived(); });
        FViews->SetTextOn(on);
    });
    connect(FUi.chkHexMonitor, &QCheckBox::toggled, this, [this](bool on) {
        Guard([this] { FlushReceived(); });
        FViews->SetHexOn(on);
    });
    connect(FUi.chkGridMonitor, &QCheckBox::toggled, this, [this](bool on) {
        Guard([this] { FlushReceived(); });
        FViews->SetGridOn(on);
    });

    // Indexed by TLight's numeric value, so the order here follows that enumeration; an index past
    // the eighth light is ignored.
    const std::array<TApdStatusLight *, 8> lights = {FUi.litRxD,   FUi.litTxD,  FUi.litCTS,
                                                     FUi.litDSR,   FUi.litDCD,  FUi.litRing,
                                                     FUi.litError, FUi.litBreak};
    connect(FLink->apdLights, &TApdSLController::LightChanged, this,
            [lights](TLight light, bool lit) {
                const auto index = size_t(light);
                if (index < lights.size())
                    lights[index]->SetLit(lit);
            });

    ConnectConnectionControl();
    ConnectKeyboard();
}

void TfrmMonitor::ConnectLink()
{
    connect(FLink, &TMonitorLink::DataReady, this, [this](const QByteArray &received) {
        // received is captured by reference; that holds because the lambda runs at once inside
        // Guard, while the signal's argument is alive.
        Guard([this, &received] { ShowReceivedData(received); });
    });
    // When the views fall behind by excess bytes, the views choose how many to skip (AlignSkip)
    // and, only if they skip any, how much grid room to keep; a count of 0 gives a plan of {0, 0}.
    FLink->PlanSkip = [this](qsizetype excess) {
        const qsizetype count = FViews->AlignSkip(excess);
        return TMonitorLink::TSkipPlan{count, count > 0 ? FViews->GridRoom() : 0};
    };
    connect(FLink, &TMonitorLink::Skipped, this,
            [this](qint64 bytes, const QByteArray &head) { FViews->SkipBytes(bytes, head); });
    // A device or peer that goes away closes its port by itself: the buttons, lights and
    // commands follow.
    connect(FLink, &TMonitorLink::PortStateChanged, this,
            [this] { Guard([this] { UpdatePortState(); }); });
    connect(FUi.radComPort, &QRadioButton::toggled, this, [this](bool serial) {
        // The link switches mode before UpdatePortState reads Connected, so the buttons follow the
        // port of the new mode.
        FLink->SetSerialMode(serial);
        Guard([this] { UpdatePortState(); });
    });
    // A remote port and a local one are different objects: the serial side follows the swap.
    connect(FLink, &TMonitorLink::ComPortReplaced, this, [this] {
        // In TCP mode the lights and the terminal stay on the TCP port.
        if (!FUi.radComPort->isChecked())
            return;
        FLink->apdLights->SetComPort(FLink->portCom);
        FUi.apdTerminal->SetComPort(FLink->portCom);
    });
    connect(FLink, &TMonitorLink::PortNumberShown, this,
            [this](const QString &text, const QString &detail) {
                FUi.labPortNumber->setText(text);
                FUi.labPortNumber->setToolTip(detail);
            });
    // n is the stored number: stop bits 1 and 2 show as such and 5 shows "1.5"; a key not listed
    // here changes no label.
    connect(FLink, &TMonitorLink::LineSettingShown, this, [this](const QString &key, int n) {
        if (key == u"Baud rate"_s)
            FUi.labBaudRate->setText(QString::number(n));
        else if (key == u"Data bits"_s)
            FUi.labDataBits->setText(QString::number(n));
        else if (key == u"Parity"_s)
            FUi.labParities->setText(QString::fromUtf16(ParityNames[n]));
        else if (key == u"Stop bits"_s)
            FUi.labStopBits->setText(n == 5 ? u"1.5"_s : QString::number(n));
    });
    connect(FUi.apdTerminal, &TAdTerminal::KeyBytes, this, &TfrmMonitor::apdTerminalKeyBytes);
}

void TfrmMonitor::apdTerminalKeyBytes(const QByteArray &bytes)
{
    // The terminal works half duplex: keys go out only on the port it shows.
    if (FShutDown || FUi.apdTerminal->ComPort() != FLink->ActivePort())
        return;
    // A refused key send only rings the bell; nothing is reported.
    if (!FLink->SendKeyBytes(bytes))
        QApplication::beep();
}

// True only when the step finished. A std::exception goes through Report, so it is collected while
// a sink is set; anything else is announced at once as "Unknown error", bypassing the sink.
bool TfrmMonitor::Guard(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        Report(ErrorText(e));
    } catch (...) {
        Q_EMIT ErrorRaised(u"Unknown error"_s);
    }
    return false;
}

void TfrmMonitor::Report(const QString &text)
{
    // While a sink is set each distinct text is kept once, so a failure that several steps of one
    // operation repeat is announced a single time.
    if (FErrorSink) {
        if (!FErrorSink->contains(text))
            FErrorSink->append(text);
    } else {
        Q_EMIT ErrorRaised(text);
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up and settings

void TfrmMonitor::InitMonitor()
{
    // The views take the switches' current states before InitViews sets them up.
    FViews->SetTextOn(FUi.chkTrMonitor->isChecked());
    FViews->SetHexOn(FUi.chkHexMonitor->isChecked());
    FViews->SetGridOn(FUi.chkGridMonitor->isChecked());
    FViews->InitViews();
    FUi.pnlInterval->SetCaption(u"1초"_s);
    setFixedWidth(TMonitorUi::FrameWidth);

    // Widths 39, 50 and 40 plus both frame edges make the grid's width, and seven rows of 18
    // pixels plus the edges its height.
    FUi.grdCheckSum->SetColWidth(0, 39);
    FUi.grdCheckSum->SetColWidth(1, 50);
    FUi.grdCheckSum->SetColWidth(2, 40);
    const int edges = 2 * FUi.grdCheckSum->frameWidth();
    FUi.grdCheckSum->resize(39 + 50 + 40 + edges, 7 * 18 + edges);
    for (const TGridCellText &cell : CheckSumTableFixedCells())
        FUi.grdCheckSum->SetCell(cell.col, cell.row, cell.text);

    const QStringList names = ProtocolItemNames();
    for (QComboBox *box : FProtocolBoxes) {
        box->addItems(names);
        box->setCurrentIndex(0);
    }

    // The mode and the settings file name go to the link before LoadSettings reads from it;
    // without PrjInfo the link keeps its own file name.
    FLink->SetSerialMode(FUi.radComPort->isChecked());
    if (PrjInfo)
        FLink->SetIniFileName(PrjInfo->IniFileName());
    FUi.apdTerminal->SetComPort(FLink->portCom);
    LoadSettings();
}

void TfrmMonitor::LoadSettings()
{
    // Reports from the steps below pile up here and are announced only after the sink is cleared.
    QStringList errors;
    FErrorSink = &errors;

    // Loading always starts on send item 1, its button down.
    FSendItemNo = 1;
    FUi.btnSendItems[0]->SetDown(true);

    // Tag 0 takes F5, F6 and F11; any other tag takes F7, F8 and F12.
    const bool left = FTag == 0;
    FUi.btnSend->setText(left ? u"F5"_s : u"F7"_s);
    FUi.btnConvAndSend->setText(left ? u"F6"_s : u"F8"_s);
    FUi.actSendData->setShortcut(left ? Qt::Key_F5 : Qt::Key_F7);
    FUi.actSendAfterRefresh->setShortcut(left ? Qt::Key_F6 : Qt::Key_F8);
    FUi.actClearData->setShortcut(left ? Qt::Key_F11 : Qt::Key_F12);
    FCaption = left ? u"Monitor A"_s : u"Monitor B"_s;
    UpdateCaption();
    FUi.btnSend->setAccessibleName(FUi.btnSend->text());
    FUi.btnConvAndSend->setAccessibleName(FUi.btnConvAndSend->text());
    FReceiveMenu->LoadSettings();
    FUi.SetViewsAlignedRight(left);

    FLink->apdLights->SetComPort(FLink->portCom);
    // A missing number, or one that is not a known code page, falls back to Korean.
    ApplyCodePage(CodePageOf(FLink->ReadSetting(CodePageKey, int(TCodePage::Korean)))
                      .value_or(TCodePage::Korean));
    Guard([this] { LoadSendItem(); });

    // A rejected line setting is reported and the load goes on.
    FLink->LoadLineSettings([this](const std::exception &e) { Report(ErrorText(e)); });

    for (int i = 0; i < 5; ++i) {
        // Chooser 1 defaults to index 3, the others to 0.
        const int stored = FLink->ReadSetting(QString::number(i + 1), i == 0 ? 3 : 0);
        // An index outside the list leaves the chooser without a selection.
        FProtocolBoxes[size_t(i)]->setCurrentIndex(
            stored >= 0 && stored < ProtocolItemCount ? stored : -1);
    }

    // Cleared before announcing, so a report made while ErrorRaised is handled is announced
    // directly.
    FErrorSink = nullptr;
    UpdateSendActions();
    for (const QString &text : std::as_const(errors))
        Q_EMIT ErrorRaised(text);
}

// Sets the code page on each view and menu; it neither parses the send box again nor stores the
// number.
void TfrmMonitor::ApplyCodePage(TCodePage codePage)
{
    FCodePage = codePage;
    FViews->SetCodePage(codePage);
    FUi.apdTerminal->SetCodePage(codePage);
    FReceiveMenu->SetCodePage(codePage);
}

void TfrmMonitor::SetCodePage(int codePage)
{
    const std::optional<TCodePage> known = CodePageOf(codePage);
    if (!known)
        throw std::invalid_argument("Code page " + std::to_string(codePage)
                                    + " is neither 949 nor 65001");
    // Applied before it is stored, so a failed write leaves the new code page in use but not
    // stored.
    ApplyCodePage(*known);
    // The send box keeps its text; its bytes are those of the new code page.
    RefreshSendData();
    FLink->WriteSetting(CodePageKey, codePage);
}

void TfrmMonitor::mnCodePageClick(int codePage)
{
    Guard([this, codePage] { SetCodePage(codePage); });
}

void TfrmMonitor::SaveSettings()
{
    // A second call does nothing.
    if (FShutDown)
        return;
    FShutDown = true;
    FUi.tmrAutoSend->stop();
    FSaveTimer->stop();
    FLink->portCom->disconnect(this);
    FLink->portSock->disconnect(this);
    FLink->disconnect(this);
    // Once the sending commands are disabled, none can reach the ports being closed.
    for (QAction *action :
         {FUi.actSendData, FUi.actSendAfterRefresh, FUi.actClearData, FUi.actAutoSend})
        action->setEnabled(false);

    QStringList errors;
    FErrorSink = &errors;
    // The link closes the ports and reports its failures through the sink.
    FLink->Shutdown([this](const std::exception &e) { Report(ErrorText(e)); });
    // The terminal lets go of the serial port before the link's ports are left behind.
    FUi.apdTerminal->SetComPort(nullptr);
    Guard([this] { SaveSendItem(); });
    for (int i = 0; i < 5; ++i) {
        if (!Guard([this, i] {
                FLink->WriteSetting(QString::number(i + 1),
                                    FProtocolBoxes[size_t(i)]->currentIndex());
            }))
            break; // the file refuses writes: one report is enough
    }
    FErrorSink = nullptr;
    for (const QString &text : std::as_const(errors))
        Q_EMIT ErrorRaised(text);
}

// ---------------------------------------------------------------------------------------------
// Ports and line settings

TApdCustomComPort *TfrmMonitor::ActivePort() const
{
    return FLink->ActivePort();
}

bool TfrmMonitor::Connected() const
{
    return FLink->Connected();
}

void TfrmMonitor::UpdatePortState()
{
    const bool serial = FUi.radComPort->isChecked();
    const bool open = Connected();
    // The modem button needs an open serial port; the open button needs a port number other than 0
    // in serial mode and is shown down while that port is open.
    FUi.btnModemCmd->setEnabled(open && serial);
    FLink->apdLights->SetMonitoring(open);
    FUi.btnOpen->setEnabled(FLink->portCom->ComNumber() != 0 && serial);
    FUi.btnOpen->SetDown(open && serial);
    UpdateSendActions();
}

void TfrmMonitor::SetPortNumber(int n)
{
    // The link applies, shows and stores the value; its exceptions reach the caller.
    FLink->SetPortNumber(n);
}

void TfrmMonitor::ReopenPort()
{
    FLink->ReopenPort();
}

void TfrmMonitor::ClosePort()
{
    FLink->ClosePort();
}

void TfrmMonitor::SetBaudRate(int n)
{
    FLink->SetBaudRate(n);
}

void TfrmMonitor::SetDataBits(int n)
{
    FLink->SetDataBits(n);
}

void TfrmMonitor::SetParity(int n)
{
    FLink->SetParity(n);
}

void TfrmMonitor::SetStopBits(int n)
{
    FLink->SetStopBits(n);
}

// ---------------------------------------------------------------------------------------------
// Composition and sending

void TfrmMonitor::memModifyChange()
{
    // Each change restarts the countdown, so the item is saved only after SaveSendItemDelay ms
    // without change.
    if (!FShutDown)
        FSaveTimer->start();
    // Parsing a large text and summing it on every key would make typing lag: it waits for a
    // pause, and a send before then brings it up to date first.
    if (FUi.memModify->document()->characterCount() > LargeSendText) {
        // With LargeSendText at 64 * 1024, a text of more than 65536 characters only marks the
        // data stale here.
        FSendDataStale = true;
        FRefreshTimer->start();
    } else {
        Guard([this] { RefreshSendData(); });
    }
    UpdateSendActions();
}

void TfrmMonitor::RefreshSendData()
{
    FSendDataStale = false;
    FRefreshTimer->stop();
    QString text = FUi.memModify->toPlainText();
    // Line breaks are dropped before parsing, so a frame typed over several lines gives one byte
    // sequence.
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    const bool empty = text.isEmpty();
    // Only text that is not empty is converted to the code page and parsed; empty text gives no
    // bytes, and the checksum table is told it is empty.
    FSendData = empty ? QByteArray() : ParseSendText(ToCodePage(text, FCodePage));
    for (const TGridCellText &cell : CheckSumTableCells(FSendData, empty))
        FUi.grdCheckSum->SetCell(cell.col, cell.row, cell.text);
}

void TfrmMonitor::actSendableUpdate(QAction *action)
{
    // Needs no shutdown, a send box that is not empty and a connected active port.
    bool enabled = !FShutDown && !FUi.memModify->document()->isEmpty() && Connected();
    // Auto-send that is on while a vanished device is awaited can still be switched off, so that
    // frames do not start by themselves the moment the device is back.
    if (action == FUi.actAutoSend && !FShutDown && FUi.btnAutoSend->Down()
        && !FLink->AwaitedDevice().isEmpty())
        enabled = true;
    action->setEnabled(enabled);
}

void TfrmMonitor::UpdateSendActions()
{
    for (QAction *action : {FUi.actSendData, FUi.actSendAfterRefresh, FUi.actAutoSend})
        actSendableUpdate(action);
}

void TfrmMonitor::ExecuteAction(QAction *action)
{
    // The enabled state is brought up to date first, so trigger sees the conditions as they are
    // now.
    actSendableUpdate(action);
    action->trigger(); // a disabled action ignores it
}

void TfrmMonitor::actSendDataExecute()
{
    // The conditions can change between enabling and triggering, so they are checked again here.
    actSendableUpdate(FUi.actSendData);
    if (!FUi.actSendData->isEnabled())
        return;
    TransmitSendData();
}

void TfrmMonitor::actSendAfterRefreshExecute()
{
    actSendableUpdate(FUi.actSendAfterRefresh);
    if (!FUi.actSendAfterRefresh->isEnabled())
        return;
    // Unlike actSendData, the send box is always parsed anew before this send.
    RefreshSendData();
    TransmitSendData();
}

void TfrmMonitor::TransmitSendData()
{
    TApdCustomComPort *port = ActivePort();
    // A port that is not open sends nothing and leaves the views as they are.
    if (!port->Open())
        return;
    // A large text still waiting for its pause is parsed now, so the send uses the current text.
    if (FSendDataStale)
        RefreshSendData();
    // What arrived before this send still belongs to the previous answer.
    FlushReceived();
    ClearSnapGrid();

    // The five choosers' indices in order; a chooser without selection passes -1.
    std::array<int, 5> indices{};
    for (size_t i = 0; i < FProtocolBoxes.size(); ++i)
        indices[i] = FProtocolBoxes[i]->currentIndex();
    const TComposedFrame frame = ComposeFrame(indices, FSendData);

    // The port queues the frame whole behind the ones before it and never blocks; it refuses
    // (throws) only when a peer that stopped reading has left too much waiting. A refused frame
    // was never sent, so neither the grid nor the echo may show it.
    port->PutString(frame.bytes);
    // Reached only when PutString did not throw.
    FLink->RecordSent(frame.bytes);

    if (FUi.chkGridMonitor->isChecked()) {
        // The frame's cells fill grid row 1 from column 1; cells past the last column are dropped.
        int col = 1;
        for (const QString &cell : frame.cells) {
            if (col >= FUi.grdSnap->ColCount())
                break;
            FUi.grdSnap->SetCell(col++, 1, cell);
        }
    }

    if (FUi.chkTrMonitor->isChecked()) {
        // The echo is written on EchoColor, and the background is set back to black for the
        // received text that follows.
        FUi.crtTR->ColorBack = EchoColor;
        FUi.crtTR->Write(frame.bytes);
        FUi.crtTR->ColorBack = clBlack;
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving and clearing

void TfrmMonitor::FlushReceived()
{
    FLink->FlushReceived();
}

qsizetype TfrmMonitor::ReceivePending() const
{
    return FLink->ReceivePending();
}

qint64 TfrmMonitor::ReceiveSkippedBytes() const
{
    return FLink->ReceiveSkippedBytes();
}

qint64 TfrmMonitor::ReceivedBytes() const
{
    return FLink->ReceivedBytes();
}

void TfrmMonitor::ShowReceivedData(const QByteArray &s)
{
    FViews->ShowReceivedData(s);
}

void TfrmMonitor::ClearAllViews()
{
    // Waiting bytes would be cleared right after being drawn.
    FViews->DiscardReceived(FLink->ReceivePending());
    FLink->ClearReceived();
    FUi.crtTR->Clear();
    FUi.apdTerminal->ClearAll();
    FViews->ResetHexView();
    FViews->ClearSnapGrid();
}

void TfrmMonitor::ClearSnapGrid()
{
    FViews->ClearSnapGrid();
}

void TfrmMonitor::btnClearSnapClick()
{
    // Waiting bytes are drawn before the clear, so none of them lands in the emptied grid
    // afterwards.
    FlushReceived();
    ClearSnapGrid();
}

// A capture under way shows beside the caption, the caption itself unchanged in front.
void TfrmMonitor::UpdateCaption()
{
    const TCaptureFile *capture = FLink->Capture;
    QString text = FCaption;
    // For example "Monitor A" with a capture to dir/a.log shows "Monitor A  ● capture: a.log",
    // with the full path as tool tip; without a capture the tool tip is empty.
    if (capture->IsActive())
        text += u"  ● capture: "_s + QFileInfo(capture->FileName()).fileName();
    FUi.labCaption->setText(text);
    FUi.labCaption->setToolTip(capture->IsActive() ? capture->FileName() : QString());
    // The accessible name follows the shown text, capture mark included.
    FUi.labCaption->setAccessibleName(text);
}
