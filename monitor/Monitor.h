#pragma once

#include "core/CodePage.h"
#include "core/TColor.h"
#include "monitor/MonitorUi.h"
#include "monitor/SendMenus.h"

#include <QByteArray>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class TApdCustomComPort;
class TKeyboardAccess;
class TLineSettingPopups;
class TMonitorLink;
class TReceiveMenu;
class TReceiveViews;

// One monitor: a serial port and a TCP port, the views of what they receive, the send box with
// its framing choosers, and the monitor's section of the settings file. The main window holds
// two, told apart only by their tag (0: "Monitor A", 1: "Monitor B").
//
// Failures that the user must see (a settings write, a rejected line setting, a send item file,
// a refused send) are announced by ErrorRaised; no exception leaves a slot of the frame.
class TfrmMonitor : public QFrame
{
    Q_OBJECT

public:
    // Background of the echo of a sent frame in the text view.
    static constexpr TColor EchoColor = 14975766;

    explicit TfrmMonitor(int tag, QWidget *parent = nullptr);
    ~TfrmMonitor() override;

    int Tag() const { return FTag; }

    // One-time set-up; ends with LoadSettings.
    void InitMonitor();
    // Closes both ports, saves the shown send item and the choosers' choices. After it the frame
    // takes no further port events or commands.
    void SaveSettings();

    // The ports, the pacing of what they receive and the stored line settings.
    TMonitorLink &Link() const { return *FLink; }
    // The components and the pop-up menus, for code that drives the frame from outside (benches);
    // tests find the components by object name.
    const TMonitorUi &Ui() const { return FUi; }
    const TSendMenus &Menus() const { return FMenus; }
    // The active port: the serial port in serial mode, else the TCP port.
    TApdCustomComPort *ActivePort() const;
    bool Connected() const;
    void UpdatePortState();

    // Line settings: apply, show, store. They throw when the open port rejects a value or the
    // settings file cannot be written.
    void SetPortNumber(int n);
    void SetBaudRate(int n);
    void SetDataBits(int n);
    void SetParity(int n);
    void SetStopBits(int n);
    void ReopenPort();
    void ClosePort();

    // Send item FSendItemNo: load into the send box, save from it. Throw on file errors.
    void LoadSendItem();
    void SaveSendItem();
    int SendItemNo() const { return FSendItemNo; }
    // Idle time after a change in the send box before the shown item is saved.
    static constexpr int SaveSendItemDelay = 2000;
    // Saves the item shown and loads ItemNo; the item already shown neither saves nor reloads.
    // A failed save or load goes back to the item that was shown, with its button down and the
    // send box as it was, and throws.
    void SelectSendItem(int itemNo);

    // The code page of the monitor's text: 949 (Korean, the default) or 65001 (UTF-8). Setting
    // it applies it at once to the text and terminal views, the send box and the send items,
    // and stores it as "Code page"; it throws for any other number and when the settings file
    // cannot be written. mnCodePageClick does the same and announces a failure instead.
    void SetCodePage(int codePage);
    int CodePage() const { return int(FCodePage); }
    void mnCodePageClick(int codePage);

    // The bytes of the send box; for a text longer than LargeSendText characters, as of the last
    // pause in typing (a send always uses the current text).
    const QByteArray &SendData() const { return FSendData; }
    static constexpr int LargeSendText = 64 * 1024;
    static constexpr int RefreshDelay = 150;
    TReceiveViews &ReceiveViews() const { return *FViews; }
    // The pop-up menu of the views of received data.
    TReceiveMenu &ReceiveMenu() const { return *FReceiveMenu; }
    // Shows every received byte still waiting for its turn.
    void FlushReceived();
    qsizetype ReceivePending() const;
    // Received bytes left out of the text and hex views because they fell too far behind.
    qint64 ReceiveSkippedBytes() const;
    // Every byte taken from either port since set-up.
    qint64 ReceivedBytes() const;

    // Line-setting menus and connection control.
    // Probes ports 1 to 50 and lists those that opened, then "Close Port"; closes the port first.
    void BuildPortMenu(QMenu *menu);
    // The terminal view and the lights on the serial or the TCP port.
    void UseSerialPort();
    void UseWinsockPort();
    // popComNumber, popBaudRate, popDataBits, popParity and popStopBits.
    TLineSettingPopups *LinePopups = nullptr;
    // Asks for the server address (the main window sets its address dialog); nullopt when
    // cancelled. Unset, the frame connects nowhere. "Remote port…" asks with it too.
    std::function<std::optional<QString>(QWidget *owner)> AskAddress;

Q_SIGNALS:
    void ErrorRaised(const QString &text);

private:
    void LoadSettings();
    void ApplyCodePage(TCodePage codePage);
    // Runs one step; a failure is announced and the caller goes on.
    bool Guard(const std::function<void()> &step);
    // Announces a failure, or collects it while an operation runs.
    void Report(const QString &text);

    void ConnectSignals();
    void memModifyChange();
    void RefreshSendData();
    void actSendableUpdate(QAction *action);
    void UpdateSendActions();
    // Runs an action the way a key, a button or a timer does: only if it is enabled right now.
    void ExecuteAction(QAction *action);
    void actSendDataExecute();
    void actSendAfterRefreshExecute();
    void TransmitSendData();

    void ConnectLink();
    void ShowReceivedData(const QByteArray &s);
    void apdTerminalKeyBytes(const QByteArray &bytes);
    void ClearAllViews();
    void ClearSnapGrid();
    void btnClearSnapClick();

    // Line-setting menus and connection control.
    void ConnectConnectionControl();
    // Focus and keys for the controls made for the mouse (MonitorKeyboard.cpp).
    void ConnectKeyboard();
    TKeyboardAccess *FKeys = nullptr;
    void labConfigMouseDown(QLabel *sender, Qt::MouseButton button, const QPoint &pos);
    void mnPortNumClick(QAction *item);
    void mnBaudClick(QAction *item);
    void mnDataBitClick(QAction *item);
    void mnParityClick(QAction *item);
    void mnStopBitClick(QAction *item);
    void btnOpenClick();
    void radComPortClick();
    void chkServerModeClick();
    void btnConnectToServerClick();
    void portSockConnectFailed();
    void SetSockMessage(const QString &text, const QString &detail = {});
    void ShowSockPeer();
    void ShowSockPeerLeft(const QString &reason);

    TMonitorUi FUi;
    TSendMenus FMenus;
    int FTag = 0;
    // A child of the frame, deleted by it after the views that watch its ports.
    TMonitorLink *FLink = nullptr;
    std::array<QComboBox *, 5> FProtocolBoxes{};
    QByteArray FSendData;
    TCodePage FCodePage = TCodePage::Korean;
    int FSendItemNo = 1;
    // The send box text as last loaded or saved for FSendItemNo; nullopt while the item has no
    // file yet.
    std::optional<QString> FSendItemText;
    // Saves the shown item once the send box has been left alone for a while after a change,
    // so an edit outlives a crash (tmrSaveSendItem; tests shorten it).
    QTimer *FSaveTimer = nullptr;
    // FSendData and the checksum table lag behind a large send text until typing pauses
    // (tmrRefreshSendData).
    QTimer *FRefreshTimer = nullptr;
    bool FSendDataStale = false;
    // Text view, hex view and grid with their state (FHexCount, FHexAddress, FSnapCol).
    std::unique_ptr<TReceiveViews> FViews;
    TReceiveMenu *FReceiveMenu = nullptr;
    // The caption without the capture mark.
    QString FCaption;
    void UpdateCaption();
    bool FShutDown = false;
    // The TCP server's peer, named in the message area once it has left.
    QString FPeerAddress;
    // Errors of one operation, announced once each when it ends.
    QStringList *FErrorSink = nullptr;

    // Send items, automatic sending, modem commands and insertion helpers
    // (monitorSendItems.cpp, monitorAutoSend.cpp, monitorModem.cpp).
    void ConnectSendMenus();
    void btnSendItemClick(int tag);
    void actAutoSendExecute();
    void popAutoSendClick(QAction *sender);
    void mnOrderToModemClick(QAction *sender);
    void btnModemStrCmdClick(QAction *sender);
    void mnPPPClick(QAction *sender);
    // Writes the bytes (line end included) to the serial port; the answer then fills the grid
    // row "Rcv" from column 1.
    void SendModemCommand(const QByteArray &command);
    void mnInsertDateClick(QAction *sender);
    void mnInsertTestStrClick(QAction *sender);
    void InsertMemoText(const QString &s);
};
