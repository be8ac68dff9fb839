#pragma once

#include <QList>
#include <QPixmap>

#include <array>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QTimer;
class QWidget;
class TAdTerminal;
class TApdStatusLight;
class TkvBlackPanel;
class TkvColorPanel;
class TkvCrtPanel;
class TkvFlat;
class TSendBox;
class TkvGradiButton;
class TkvGradiColors;
class TkvGradiSpeedButton;
class TStringGrid;

// The components of one monitor frame, created and laid out on the frame; the frame's logic
// lives in TfrmMonitor. Every component is owned by its Qt parent and carries an object name
// (its own name) and an accessible name (its caption or a short description).
class TMonitorUi
{
public:
    // Frame width after set-up, the views' width and the bottom band's height.
    static constexpr int FrameWidth = 508;
    static constexpr int BodyWidth = 367;
    static constexpr int BottomBandHeight = 173;

    void BuildUi(QFrame *frame);
    // Views on the right (Monitor A) or on the left (Monitor B) of the control column.
    void SetViewsAlignedRight(bool right);

    // Upper part: views and control column; splitter; bottom band.
    QSplitter *splBottom = nullptr;
    QWidget *pnlUpper = nullptr;
    QWidget *pnlMonitorBody = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *pnlBottom = nullptr;

    // Top bar of the views.
    QLabel *labCaption = nullptr;
    QCheckBox *chkTrMonitor = nullptr;
    QCheckBox *chkHexMonitor = nullptr;
    QCheckBox *chkGridMonitor = nullptr;
    TkvGradiButton *btnModemCmd = nullptr;
    TkvGradiButton *btnClear = nullptr;

    // Views.
    TkvBlackPanel *pnlCrt = nullptr;
    TkvFlat *kvFlat1 = nullptr;
    TkvFlat *kvFlat2 = nullptr;
    TkvFlat *kvFlat3 = nullptr;
    TkvCrtPanel *crtTR = nullptr;
    TkvCrtPanel *crtHex = nullptr;
    TAdTerminal *apdTerminal = nullptr;

    // Connection.
    QRadioButton *radComPort = nullptr;
    QRadioButton *radWinSock = nullptr;
    TkvGradiSpeedButton *btnOpen = nullptr;
    QCheckBox *chkServerMode = nullptr;
    TkvGradiButton *btnConnectToServer = nullptr;
    QLabel *labSockMessage = nullptr;

    // Serial settings panel.
    QWidget *pnlComState = nullptr;
    QFrame *shpComState = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *labPortNumber = nullptr;
    QLabel *labBaudRate = nullptr;
    QLabel *labParities = nullptr;
    QLabel *labDataBits = nullptr;
    QLabel *labStopBits = nullptr;

    // Status lights in the order RXD, TXD, CTS, DSR, DCD, RING, ERR, BRK.
    TApdStatusLight *litRxD = nullptr;
    TApdStatusLight *litTxD = nullptr;
    TApdStatusLight *litCTS = nullptr;
    TApdStatusLight *litDSR = nullptr;
    TApdStatusLight *litDCD = nullptr;
    TApdStatusLight *litRing = nullptr;
    TApdStatusLight *litError = nullptr;
    TApdStatusLight *litBreak = nullptr;

    // Checksum table and choosers.
    TkvColorPanel *kvColorPanel1 = nullptr; // "check sum info"
    TStringGrid *grdCheckSum = nullptr;
    TkvColorPanel *kvColorPanel2 = nullptr; // "protocol"
    QComboBox *chk1 = nullptr;
    QComboBox *chk2 = nullptr;
    QComboBox *chk3 = nullptr;
    QComboBox *chk4 = nullptr;
    QComboBox *chk5 = nullptr;

    // Sending.
    TkvGradiButton *btnSend = nullptr;
    TkvGradiButton *btnConvAndSend = nullptr;
    TkvGradiSpeedButton *btnAutoSend = nullptr;
    TkvColorPanel *pnlInterval = nullptr;
    QTimer *tmrAutoSend = nullptr;

    // Send box and items.
    std::array<TkvGradiSpeedButton *, 9> btnSendItems{};
    TkvGradiButton *btnSpecialChars = nullptr;
    TSendBox *memModify = nullptr;

    // Capture grid.
    TStringGrid *grdSnap = nullptr;
    TkvGradiButton *btnClearSnap = nullptr;

    // Actions.
    QAction *actSendData = nullptr;
    QAction *actSendAfterRefresh = nullptr;
    QAction *actClearData = nullptr;
    QAction *actAutoSend = nullptr;

    // Colour sets of the gradient buttons.
    TkvGradiColors *kvGradiColors1 = nullptr;
    TkvGradiColors *kvGradiColors2 = nullptr;
    TkvGradiColors *kvGradiColors3 = nullptr;

    // Pictures of the send, refresh-and-send, auto-send, modem and clear buttons.
    QList<QPixmap> ImgsMenu;

private:
    void BuildTopBar(QWidget *parent);
    void BuildViews(QWidget *parent);
    void BuildControlColumn(QWidget *parent);
    void BuildConnection(QWidget *parent);
    void BuildLights(QWidget *parent, int top);
    void BuildComposition(QWidget *parent, int top);
    void BuildSendButtons(QWidget *parent, int top);
    void BuildBottomBand(QWidget *parent);
    void BuildColourSets(QFrame *frame);
    void BuildActions(QFrame *frame);

    QBoxLayout *FUpperLayout = nullptr;
};
