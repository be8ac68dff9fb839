#include "monitor/Monitor.h"

#include "controls/KvColorPanel.h"
#include "controls/KvCrtPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/StatusLight.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "core/CheckSumTable.h"
#include "core/CodePage.h"
#include "core/IniFile.h"
#include "core/ProjectInc.h"
#include "core/ProtocolItems.h"
#include "core/SendText.h"
#include "monitor/ReceiveViews.h"
#include "ports/PortError.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTextDocument>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString ErrorText(const std::exception &e)
{
    if (const auto *portError = dynamic_cast<const TPortError *>(&e))
        return portError->message();
    return QString::fromUtf8(e.what());
}

const char16_t *const ParityNames[] = {u"none", u"odd", u"even", u"mark", u"space"};

} // namespace

TfrmMonitor::TfrmMonitor(int tag, QWidget *parent)
    : QFrame(parent),
      FTag(tag)
{
    setObjectName(tag == 0 ? u"frmMonitorLeft"_s : u"frmMonitorRight"_s);
    BuildUi(this);
    BuildSendMenus(this);
    portCom = new TApdComPort(this);
    portCom->setObjectName(u"portCom"_s);
    portSock = new TApdWinsockPort(this);
    portSock->setObjectName(u"portSock"_s);
    apdLights = new TApdSLController(this);
    apdLights->setObjectName(u"apdLights"_s);
    FViews = std::make_unique<TReceiveViews>(crtTR, crtHex, grdSnap);
    FProtocolBoxes = {chk1, chk2, chk3, chk4, chk5};
    FDrainTimer = new QTimer(this);
    FDrainTimer->setSingleShot(true);
    FDrainTimer->setTimerType(Qt::PreciseTimer);
    connect(FDrainTimer, &QTimer::timeout, this, [this] { Guard([this] { DrainReceived(); }); });
    ConnectSignals();
}

TfrmMonitor::~TfrmMonitor()
{
    // Children go before the picture list they paint from, and the ports after the views and
    // the terminal that watch them; none of them may call back into this half-destroyed frame.
    FShutDown = true;
    portCom->disconnect(this);
    portSock->disconnect(this);
    apdLights->disconnect(this);
    FViews.reset();
    delete splBottom;
    splBottom = nullptr;
    delete apdLights;
    delete portCom;
    delete portSock;
}

void TfrmMonitor::ConnectSignals()
{
    connect(memModify, &QPlainTextEdit::textChanged, this, &TfrmMonitor::memModifyChange);
    ConnectSendMenus();

    connect(portCom, &TApdCustomComPort::TriggerAvail, this,
            [this] { Guard([this] { portTriggerAvail(portCom); }); });
    connect(portSock, &TApdCustomComPort::TriggerAvail, this,
            [this] { Guard([this] { portTriggerAvail(portSock); }); });
    // A device or peer that goes away closes its port by itself: the buttons, lights and
    // commands follow.
    connect(portCom, &TApdCustomComPort::OpenChanged, this,
            [this] { Guard([this] { UpdatePortState(); }); });
    connect(portSock, &TApdCustomComPort::OpenChanged, this,
            [this] { Guard([this] { UpdatePortState(); }); });
    connect(radComPort, &QRadioButton::toggled, this,
            [this] { Guard([this] { UpdatePortState(); }); });

    connect(actSendData, &QAction::triggered, this,
            [this] { Guard([this] { actSendDataExecute(); }); });
    connect(actSendAfterRefresh, &QAction::triggered, this,
            [this] { Guard([this] { actSendAfterRefreshExecute(); }); });
    connect(actClearData, &QAction::triggered, this,
            [this] { Guard([this] { ClearAllViews(); }); });
    connect(tmrAutoSend, &QTimer::timeout, this, [this] { ExecuteAction(actSendAfterRefresh); });
    connect(btnClearSnap, &QAbstractButton::clicked, this,
            [this] { Guard([this] { btnClearSnapClick(); }); });

    // Bytes already received were received under the switches as they were.
    connect(chkTrMonitor, &QCheckBox::toggled, this, [this](bool on) {
        Guard([this] { FlushReceived(); });
        FViews->TextOn = on;
    });
    connect(chkHexMonitor, &QCheckBox::toggled, this, [this](bool on) {
        Guard([this] { FlushReceived(); });
        FViews->HexOn = on;
    });
    connect(chkGridMonitor, &QCheckBox::toggled, this, [this](bool on) {
        Guard([this] { FlushReceived(); });
        FViews->GridOn = on;
    });

    const std::array<TApdStatusLight *, 8> lights = {litRxD, litTxD,  litCTS,   litDSR,
                                                     litDCD, litRing, litError, litBreak};
    connect(apdLights, &TApdSLController::LightChanged, this, [lights](TLight light, bool lit) {
        const auto index = size_t(light);
        if (index < lights.size())
            lights[index]->SetLit(lit);
    });

    ConnectConnectionControl();
}

bool TfrmMonitor::Guard(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        const QString text = ErrorText(e);
        if (FErrorSink) {
            if (!FErrorSink->contains(text))
                FErrorSink->append(text);
        } else {
            Q_EMIT ErrorRaised(text);
        }
    } catch (...) {
        Q_EMIT ErrorRaised(u"Unknown error"_s);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Set-up and settings

void TfrmMonitor::InitMonitor()
{
    FViews->TextOn = chkTrMonitor->isChecked();
    FViews->HexOn = chkHexMonitor->isChecked();
    FViews->GridOn = chkGridMonitor->isChecked();
    FViews->InitViews();
    pnlInterval->SetCaption(u"1초"_s);
    setFixedWidth(FrameWidth);

    grdCheckSum->SetColWidth(0, 39);
    grdCheckSum->SetColWidth(1, 50);
    grdCheckSum->SetColWidth(2, 40);
    const int edges = 2 * grdCheckSum->frameWidth();
    grdCheckSum->resize(39 + 50 + 40 + edges, 7 * 18 + edges);
    const struct
    {
        int col;
        int row;
        const char16_t *text;
    } titles[] = {{1, 0, u"10 d"}, {2, 0, u"16 h"}, {0, 1, u"count"}, {0, 2, u"sum"},
                  {0, 3, u" ^"},   {0, 4, u"xor"},  {0, 5, u"crc16"}, {0, 6, u"crc32"},
                  {1, 3, u"*"},    {1, 6, u"*"}};
    for (const auto &t : titles)
        grdCheckSum->SetCell(t.col, t.row, QString::fromUtf16(t.text));

    const QStringList names = ProtocolItemNames();
    for (QComboBox *box : FProtocolBoxes) {
        box->addItems(names);
        box->setCurrentIndex(0);
    }

    if (PrjInfo)
        portCom->SetIniFileName(PrjInfo->IniFileName());
    apdTerminal->SetComPort(portCom);
    LoadSettings();
}

void TfrmMonitor::LoadSettings()
{
    QStringList errors;
    FErrorSink = &errors;

    FSendItemNo = 1;
    btnSendItems[0]->SetDown(true);

    const bool left = FTag == 0;
    btnSend->setText(left ? u"F5"_s : u"F7"_s);
    btnConvAndSend->setText(left ? u"F6"_s : u"F8"_s);
    actSendData->setShortcut(left ? Qt::Key_F5 : Qt::Key_F7);
    actSendAfterRefresh->setShortcut(left ? Qt::Key_F6 : Qt::Key_F8);
    actClearData->setShortcut(left ? Qt::Key_F11 : Qt::Key_F12);
    labCaption->setText(left ? u"Monitor A"_s : u"Monitor B"_s);
    btnSend->setAccessibleName(btnSend->text());
    btnConvAndSend->setAccessibleName(btnConvAndSend->text());
    labCaption->setAccessibleName(labCaption->text());
    SetViewsAlignedRight(left);

    apdLights->SetComPort(portCom);
    Guard([this] { LoadSendItem(); });

    portSock->SetWsPort(quint16(ReadSetting(u"Tcp port"_s, 23)));
    Guard([this] { SetPortNumber(ReadSetting(u"Port num"_s, 0)); });
    Guard([this] { SetBaudRate(ReadSetting(u"Baud rate"_s, 115200)); });
    Guard([this] { SetDataBits(ReadSetting(u"Data bits"_s, 8)); });
    Guard([this] { SetParity(ReadSetting(u"Parity"_s, 0)); });
    Guard([this] { SetStopBits(ReadSetting(u"Stop bits"_s, 1)); });

    for (int i = 0; i < 5; ++i) {
        const int stored = ReadSetting(QString::number(i + 1), i == 0 ? 3 : 0);
        // An index outside the list leaves the chooser without a selection.
        FProtocolBoxes[size_t(i)]->setCurrentIndex(
            stored >= 0 && stored < ProtocolItemCount ? stored : -1);
    }

    FErrorSink = nullptr;
    UpdateSendActions();
    for (const QString &text : std::as_const(errors))
        Q_EMIT ErrorRaised(text);
}

void TfrmMonitor::SaveSettings()
{
    if (FShutDown)
        return;
    FShutDown = true;
    tmrAutoSend->stop();
    FDrainTimer->stop();
    portCom->disconnect(this);
    portSock->disconnect(this);
    FBacklog.Clear();
    for (QAction *action : {actSendData, actSendAfterRefresh, actClearData, actAutoSend})
        action->setEnabled(false);

    QStringList errors;
    FErrorSink = &errors;
    Guard([this] { portCom->SetOpen(false); });
    Guard([this] { portSock->SetOpen(false); });
    apdLights->SetMonitoring(false);
    apdTerminal->SetComPort(nullptr);
    Guard([this] { SaveSendItem(); });
    for (int i = 0; i < 5; ++i) {
        if (!Guard([this, i] {
                WriteSetting(QString::number(i + 1), FProtocolBoxes[size_t(i)]->currentIndex());
            }))
            break; // the file refuses writes: one report is enough
    }
    FErrorSink = nullptr;
    for (const QString &text : std::as_const(errors))
        Q_EMIT ErrorRaised(text);
}

QString TfrmMonitor::SectionName() const
{
    return u"comport"_s + QString::number(FTag);
}

int TfrmMonitor::ReadSetting(const QString &key, int defaultValue) const
{
    if (!PrjInfo)
        return defaultValue;
    return TIniFile(PrjInfo->IniFileName()).ReadInteger(SectionName(), key, defaultValue);
}

void TfrmMonitor::WriteSetting(const QString &key, int value)
{
    if (!PrjInfo)
        return;
    TIniFile(PrjInfo->IniFileName()).WriteInteger(SectionName(), key, value);
}

// ---------------------------------------------------------------------------------------------
// Ports and line settings

TApdCustomComPort *TfrmMonitor::ActivePort() const
{
    if (radComPort->isChecked())
        return portCom;
    return portSock;
}

bool TfrmMonitor::Connected() const
{
    return ActivePort()->Open();
}

void TfrmMonitor::UpdatePortState()
{
    const bool serial = radComPort->isChecked();
    const bool open = Connected();
    btnModemCmd->setEnabled(open && serial);
    apdLights->SetMonitoring(open);
    btnOpen->setEnabled(portCom->ComNumber() != 0 && serial);
    btnOpen->SetDown(open && serial);
    UpdateSendActions();
}

void TfrmMonitor::SetPortNumber(int n)
{
    FPortNum = n;
    ReopenPort();
    WriteSetting(u"Port num"_s, FPortNum);
}

void TfrmMonitor::ReopenPort()
{
    apdLights->SetMonitoring(false);
    labPortNumber->setText(u"X"_s);
    labPortNumber->setToolTip({});
    portCom->SetOpen(false);
    portCom->SetComNumber(0);
    if (FPortNum > 0) {
        QString failure;
        try {
            portCom->SetComNumber(FPortNum);
            portCom->SetOpen(true);
            labPortNumber->setText(QString::number(FPortNum));
            labPortNumber->setToolTip(portCom->DevicePath());
        } catch (const std::exception &e) {
            failure = ErrorText(e);
        }
        if (!failure.isNull()) {
            // A port that will not open is dropped without a message; the reason stays at hand
            // on the label.
            try {
                SetPortNumber(0);
            } catch (...) {
                labPortNumber->setToolTip(failure);
                throw;
            }
            labPortNumber->setToolTip(failure);
            return;
        }
    }
    UpdatePortState();
}

void TfrmMonitor::ClosePort()
{
    portCom->SetOpen(false);
    UpdatePortState();
}

void TfrmMonitor::SetBaudRate(int n)
{
    labBaudRate->setText(QString::number(n));
    portCom->SetBaud(n);
    WriteSetting(u"Baud rate"_s, n);
}

void TfrmMonitor::SetDataBits(int n)
{
    portCom->SetDataBits(n);
    labDataBits->setText(QString::number(n));
    WriteSetting(u"Data bits"_s, n);
}

void TfrmMonitor::SetParity(int n)
{
    if (n >= 0 && n <= 4) {
        portCom->SetParity(TParity(n));
        labParities->setText(QString::fromUtf16(ParityNames[n]));
    }
    WriteSetting(u"Parity"_s, n);
}

void TfrmMonitor::SetStopBits(int n)
{
    portCom->SetStopBits(n);
    labStopBits->setText(n == 5 ? u"1.5"_s : QString::number(n));
    WriteSetting(u"Stop bits"_s, n);
}

// ---------------------------------------------------------------------------------------------
// Composition and sending

void TfrmMonitor::memModifyChange()
{
    Guard([this] { RefreshSendData(); });
    UpdateSendActions();
}

void TfrmMonitor::RefreshSendData()
{
    QString text = memModify->toPlainText();
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    const bool empty = text.isEmpty();
    FSendData = empty ? QByteArray() : ParseSendText(ToCodePage(text));
    for (const TGridCellText &cell : CheckSumTableCells(FSendData, empty))
        grdCheckSum->SetCell(cell.col, cell.row, cell.text);
}

void TfrmMonitor::actSendableUpdate(QAction *action)
{
    action->setEnabled(!FShutDown && !memModify->document()->isEmpty() && Connected());
}

void TfrmMonitor::UpdateSendActions()
{
    for (QAction *action : {actSendData, actSendAfterRefresh, actAutoSend})
        actSendableUpdate(action);
}

void TfrmMonitor::ExecuteAction(QAction *action)
{
    actSendableUpdate(action);
    action->trigger(); // a disabled action ignores it
}

void TfrmMonitor::actSendDataExecute()
{
    actSendableUpdate(actSendData);
    if (!actSendData->isEnabled())
        return;
    TransmitSendData();
}

void TfrmMonitor::actSendAfterRefreshExecute()
{
    actSendableUpdate(actSendAfterRefresh);
    if (!actSendAfterRefresh->isEnabled())
        return;
    RefreshSendData();
    TransmitSendData();
}

void TfrmMonitor::TransmitSendData()
{
    TApdCustomComPort *port = ActivePort();
    if (!port->Open())
        return;
    // What arrived before this send still belongs to the previous answer.
    FlushReceived();
    ClearSnapGrid();

    std::array<int, 5> indices{};
    for (size_t i = 0; i < FProtocolBoxes.size(); ++i)
        indices[i] = FProtocolBoxes[i]->currentIndex();
    const TComposedFrame frame = ComposeFrame(indices, FSendData);
    if (chkGridMonitor->isChecked()) {
        int col = 1;
        for (const QString &cell : frame.cells) {
            if (col >= grdSnap->ColCount())
                break;
            grdSnap->SetCell(col++, 1, cell);
        }
    }

    // The port queues the frame whole behind the ones before it and never blocks; it refuses
    // (throws) only when a peer that stopped reading has left too much waiting.
    port->PutString(frame.bytes);

    if (chkTrMonitor->isChecked()) {
        crtTR->ColorBack = EchoColor;
        crtTR->Write(frame.bytes);
        crtTR->ColorBack = clBlack;
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving and clearing

void TfrmMonitor::portTriggerAvail(TApdCustomComPort *port)
{
    if (FShutDown)
        return;
    const QByteArray data = port->ReadAll();
    if (data.isEmpty())
        return;
    FReceivedBytes += data.size();
    FBacklog.Append(data);
    if (FBacklog.Pending() > ReceiveBacklogLimit)
        SkipBacklog();
    if (FBacklog.Pending() >= ReceiveSliceBytes)
        FDrainTimer->start(0); // a slice is ready: no reason to gather longer
    else if (!FDrainTimer->isActive())
        FDrainTimer->start(ReceiveGatherMs);
}

void TfrmMonitor::DrainReceived()
{
    if (FShutDown)
        return;
    QElapsedTimer turn;
    turn.start();
    while (!FBacklog.IsEmpty() && turn.elapsed() < ReceiveTurnMs)
        ShowReceivedData(FBacklog.Take(ReceiveSliceBytes));
    // The rest waits for the next turn, after the input events that came meanwhile.
    if (!FBacklog.IsEmpty())
        FDrainTimer->start(0);
}

void TfrmMonitor::FlushReceived()
{
    while (!FBacklog.IsEmpty())
        ShowReceivedData(FBacklog.Take(ReceiveSliceBytes));
}

// The views fall behind a peer that sends faster than they can draw: the oldest waiting bytes
// are left out of the text and hex views, so that those show the newest data. The grid still
// gets the bytes it takes, and the hex view starts a new row whose offset shows the gap.
void TfrmMonitor::SkipBacklog()
{
    TReceiveViews &views = *FViews;
    qsizetype skip = FBacklog.Pending() - 4 * ReceiveSliceBytes;
    if (views.HexOn)
        skip -= (views.FHexCount + skip) % 16;
    if (skip <= 0)
        return;
    const qsizetype gridRoom = views.GridOn ? qMax(0, grdSnap->ColCount() - views.FSnapCol) : 0;
    const QByteArray head = FBacklog.Drop(skip, gridRoom);
    FSkippedBytes += skip;
    if (!head.isEmpty()) {
        const bool textOn = views.TextOn;
        const bool hexOn = views.HexOn;
        views.TextOn = false;
        views.HexOn = false;
        views.ShowReceivedData(head);
        views.TextOn = textOn;
        views.HexOn = hexOn;
    }
    if (views.HexOn) {
        const quint32 rows = quint32((views.FHexCount + skip) / 16);
        const quint32 address = quint32(views.FHexAddress) + rows * 16u;
        views.FHexAddress = qint32(address);
        views.FHexCount = 0;
        crtHex->WriteLn({});
        crtHex->Write(QByteArray::number(address, 16).rightJustified(8, '0') + ':');
    }
}

void TfrmMonitor::ShowReceivedData(const QByteArray &s)
{
    FViews->ShowReceivedData(s);
}

void TfrmMonitor::ClearAllViews()
{
    // Waiting bytes would be cleared right after being drawn.
    FBacklog.Clear();
    crtTR->Clear();
    apdTerminal->ClearAll();
    FViews->ResetHexView();
    FViews->ClearSnapGrid();
}

void TfrmMonitor::ClearSnapGrid()
{
    FViews->ClearSnapGrid();
}

void TfrmMonitor::btnClearSnapClick()
{
    FlushReceived();
    ClearSnapGrid();
}
