/*
 * Builds the widget tree of one monitor frame: a vertical splitter whose upper part puts the views
 * column and the fixed-width control column side by side, and whose lower part holds the send-item
 * bar, the send box and the byte grid. BuildUi runs the builders in a fixed order, because the
 * colour sets, the menu images and the actions it makes first are handed to the buttons built
 * later. The frame, the views and the bottom band use layouts, while the control column places
 * every child at absolute coordinates. Every component gets an object name and an accessible name
 * through Named, and SetViewsAlignedRight can swap the two upper columns at any time after
 * BuildUi.
 */
#include "monitor/MonitorUi.h"

#include "controls/Icons.h"
#include "controls/KoreanFixedFont.h"
#include "controls/KvBlackPnl.h"
#include "controls/KvColorPanel.h"
#include "controls/KvCrtPanel.h"
#include "controls/KvFlat.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiClrs.h"
#include "controls/KvGradiSets.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/SendBox.h"
#include "controls/StatusLight.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Gives a component its own name and the name screen readers and GUI automation find it by.
template<class W>
W *Named(W *widget, const QString &name, const QString &accessibleName)
{
    // Returning the same pointer typed as W lets callers keep using the derived widget's own
    // setters right after naming it.
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption,
                  const QRect &geometry, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The caption also becomes the accessible name; callers that pass an empty or changing caption
    // set a better name afterwards.
    auto *label = Named(new QLabel(caption, parent), name, caption);
    // Plain text keeps a caption from being read as rich text, so any characters in it show as
    // they are.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

// A caption strip of the control column: a framed colour panel with centred text.
TkvColorPanel *MakeCaption(QWidget *parent, const QString &name, const QString &caption,
                           const QRect &geometry)
{
    auto *panel = Named(new TkvColorPanel(parent), name, caption);
    panel->SetCaption(caption);
    // White top and left edges with gray right and bottom edges frame the strip; pnlInterval uses
    // the reverse order of colours.
    panel->SetColor(14476007);
    panel->SetClrLeft(clWhite);
    panel->SetClrTop(clWhite);
    panel->SetClrRight(clGray);
    panel->SetClrBottom(clGray);
    panel->setGeometry(geometry);
    return panel;
}

// The buttons' "Arial" at a pixel height.
QFont ArialFont(int pixelSize)
{
    // A pixel height keeps the text sized to the buttons, whose geometry is also given in pixels.
    QFont font(u"Arial"_s);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

void TMonitorUi::BuildUi(QFrame *frame)
{
    // The font is set before any child exists so the children inherit it, and the images, colour
    // sets and actions exist before the buttons that take them.
    frame->setFont(KoreanFixedFont(12));
    // Panel4 gets FrameWidth - BodyWidth, so the views body and the control column together fill
    // the frame's fixed width exactly.
    frame->setFixedWidth(FrameWidth);
    ImgsMenu = MenuImages();
    BuildColourSets(frame);
    BuildActions(frame);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    splBottom = Named(new QSplitter(Qt::Vertical, frame), u"Splitter1"_s, u"Splitter"_s);
    splBottom->setHandleWidth(3);
    // With collapsing off neither part can be dragged away; pnlBottom's minimum height of 100
    // bounds how far the handle goes down.
    splBottom->setChildrenCollapsible(false);
    frameLayout->addWidget(splBottom);

    pnlUpper = Named(new QWidget(splBottom), u"pnlUpper"_s, u"Monitor"_s);
    // The upper layout is kept in a member because SetViewsAlignedRight rebuilds its order later.
    FUpperLayout = new QHBoxLayout(pnlUpper);
    FUpperLayout->setContentsMargins(0, 0, 0, 0);
    FUpperLayout->setSpacing(0);

    pnlMonitorBody = Named(new QWidget(pnlUpper), u"pnlMonitorBody"_s, u"Views"_s);
    pnlMonitorBody->setFixedWidth(BodyWidth);
    auto *bodyLayout = new QVBoxLayout(pnlMonitorBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *topBar = Named(new QWidget(pnlMonitorBody), u"pnlTopBar"_s, u"View switches"_s);
    topBar->setFixedHeight(26);
    BuildTopBar(topBar);
    bodyLayout->addWidget(topBar);
    pnlCrt = Named(new TkvBlackPanel(pnlMonitorBody), u"pnlCrt"_s, u"Views"_s);
    pnlCrt->SetBorderWidth(4);
    BuildViews(pnlCrt);
    // Stretch 1 gives the views panel all the body's height below the 26-pixel top bar.
    bodyLayout->addWidget(pnlCrt, 1);

    // Panel4 has no layout; the control builders place children by geometry at the top offsets
    // given in BuildControlColumn.
    Panel4 = Named(new QWidget(pnlUpper), u"Panel4"_s, u"Controls"_s);
    Panel4->setFixedWidth(FrameWidth - BodyWidth);
    BuildControlColumn(Panel4);

    // Views on the left and controls on the right at start.
    SetViewsAlignedRight(false);

    pnlBottom = Named(new QWidget(splBottom), u"pnlBottom"_s, u"Send box"_s);
    pnlBottom->setMinimumHeight(100);
    BuildBottomBand(pnlBottom);

    // Only the upper part grows when the frame is resized; the bottom band keeps its height.
    splBottom->setStretchFactor(0, 1);
    splBottom->setStretchFactor(1, 0);
    // The upper part takes every pixel but the bottom band's.
    splBottom->setSizes({10000, BottomBandHeight});
}

void TMonitorUi::SetViewsAlignedRight(bool right)
{
    // removeWidget only detaches the widgets from the layout, and they keep their parent, so
    // removing both and adding them back in the wanted order works from either current order.
    FUpperLayout->removeWidget(pnlMonitorBody);
    FUpperLayout->removeWidget(Panel4);
    if (right) {
        FUpperLayout->addWidget(Panel4);
        FUpperLayout->addWidget(pnlMonitorBody);
    } else {
        FUpperLayout->addWidget(pnlMonitorBody);
        FUpperLayout->addWidget(Panel4);
    }
    // Activating applies the new order at once instead of at the next layout pass.
    FUpperLayout->activate();
}

void TMonitorUi::BuildColourSets(QFrame *frame)
{
    kvGradiColors1 = NewMonitorGradiColors1(frame);
    kvGradiColors2 = NewMonitorGradiColors2(frame);
    kvGradiColors3 = NewMonitorGradiColors3(frame);
}

void TMonitorUi::BuildActions(QFrame *frame)
{
    // Each action belongs to the frame and carries its hint as both tooltip and status tip; the
    // buttons given an action through SetAction use it.
    auto makeAction = [frame](const QString &name, const QString &caption, const QString &hint) {
        auto *action = new QAction(caption, frame);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        frame->addAction(action);
        return action;
    };
    actSendData = makeAction(u"actSendData"_s, {}, u"자료 전송"_s);
    actSendAfterRefresh = makeAction(u"actSendAfterRefresh"_s, {}, u"갱신 후 전송"_s);
    actClearData = makeAction(u"actClearData"_s, {}, u"모든 패널 clear"_s);
    actAutoSend = makeAction(u"actAutoSend"_s, u"auto"_s, u"자동 전송"_s);

    // The auto-send timer is made with a one-second interval but is not started here.
    tmrAutoSend = new QTimer(frame);
    tmrAutoSend->setObjectName(u"tmrAutoSend"_s);
    tmrAutoSend->setInterval(1000);
}

void TMonitorUi::BuildTopBar(QWidget *parent)
{
    auto *layout = new QHBoxLayout(parent);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(6);

    // The caption label starts empty and bold, at least 70 pixels wide.
    labCaption = Named(new QLabel(parent), u"labCaption"_s, u"Monitor"_s);
    QFont bold = labCaption->font();
    bold.setBold(true);
    labCaption->setFont(bold);
    labCaption->setMinimumWidth(70);
    layout->addWidget(labCaption);

    chkTrMonitor = Named(new QCheckBox(u"A-Tr/Rcv"_s, parent), u"chkTrMonitor"_s, u"A-Tr/Rcv"_s);
    // Only the send/receive view's switch starts checked.
    chkTrMonitor->setChecked(true);
    chkHexMonitor = Named(new QCheckBox(u"B-HEX"_s, parent), u"chkHexMonitor"_s, u"B-HEX"_s);
    chkGridMonitor = Named(new QCheckBox(u"C-Grid"_s, parent), u"chkGridMonitor"_s, u"C-Grid"_s);
    layout->addWidget(chkTrMonitor);
    layout->addWidget(chkHexMonitor);
    layout->addWidget(chkGridMonitor);
    // The stretch pushes the modem and clear buttons to the right end of the bar.
    layout->addStretch(1);

    btnModemCmd = Named(new TkvGradiButton(parent), u"btnModemCmd"_s, u"모뎀 명령어"_s);
    btnModemCmd->setFixedSize(38, 22);
    btnModemCmd->setToolTip(u"모뎀 명령어"_s);
    btnModemCmd->SetColors(kvGradiColors2);
    btnModemCmd->SetCapX(22);
    btnModemCmd->SetCapY(9);
    btnModemCmd->SetImages(&ImgsMenu);
    btnModemCmd->SetImageIndex(3);
    btnModemCmd->SetIconX(9);
    btnModemCmd->SetIconY(3);
    btnModemCmd->setFont(ArialFont(11));
    // The modem command button starts disabled.
    btnModemCmd->setEnabled(false);
    layout->addWidget(btnModemCmd);

    btnClear = Named(new TkvGradiButton(parent), u"btnClear"_s, u"모든 패널 clear"_s);
    btnClear->setFixedSize(38, 22);
    btnClear->SetColors(kvGradiColors2);
    btnClear->SetCapX(22);
    btnClear->SetCapY(9);
    btnClear->SetImages(&ImgsMenu);
    btnClear->SetImageIndex(4);
    btnClear->SetIconX(9);
    btnClear->SetIconY(3);
    btnClear->setFont(ArialFont(11));
    btnClear->SetAction(actClearData);
    layout->addWidget(btnClear);
}

void TMonitorUi::BuildViews(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    // Both lambdas add to the same layout, so the order of the calls below is the top-to-bottom
    // order of bars and views.
    auto makeBar = [parent, layout](const QString &name, const QString &caption) {
        auto *bar = Named(new TkvFlat(parent), name, caption);
        bar->SetCaption(caption);
        bar->SetColor(clBlack);
        bar->SetFontColor(clWhite);
        bar->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        bar->setFixedHeight(16);
        layout->addWidget(bar);
        return bar;
    };
    auto makeView = [parent, layout](const QString &name, const QString &description, int stretch) {
        auto *view = Named(new TkvCrtPanel(parent), name, description);
        view->SetColor(clBlack);
        view->ColorText = clWhite;
        // Spare height is shared by stretch: crtTR takes 3 parts and crtHex 2, so 500 spare pixels
        // become 300 and 200; the terminal, added with stretch 0, keeps its own height.
        layout->addWidget(view, stretch);
        return view;
    };

    kvFlat1 = makeBar(u"kvFlat1"_s, u"A-Trans/Receive"_s);
    crtTR = makeView(u"crtTR"_s, u"Sent and received text"_s, 3);
    kvFlat2 = makeBar(u"kvFlat2"_s, u"B-Receive Data - HEX"_s);
    crtHex = makeView(u"crtHex"_s, u"Received data in hexadecimal"_s, 2);
    kvFlat3 = makeBar(u"kvFlat3"_s, u"Terminal - 타이핑으로 전송 가능합니다."_s);

    apdTerminal = Named(new TAdTerminal(parent), u"apdTerminal"_s, u"Terminal"_s);
    // Strong focus lets the terminal take keyboard focus by click or Tab, so typed keys reach it.
    apdTerminal->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(apdTerminal, 0, Qt::AlignLeft);
}

void TMonitorUi::BuildControlColumn(QWidget *parent)
{
    // The offsets stack the groups: the serial panel ends at 52 + 80 = 132, two rows of lights at
    // 17 pixels end at 168, and the composition block ends at 172 + 150 + 129 = 451, leaving a gap
    // before the send buttons at 458.
    BuildConnection(parent);
    BuildLights(parent, 134);
    BuildComposition(parent, 172);
    BuildSendButtons(parent, 458);
}

void TMonitorUi::BuildConnection(QWidget *parent)
{
    radComPort = Named(new QRadioButton(u"Serial"_s, parent), u"radComPort"_s, u"Serial"_s);
    radComPort->setGeometry(4, 4, 62, 18);
    // Serial is chosen at start, as TMonitorLink starts in serial mode.
    radComPort->setChecked(true);
    radWinSock = Named(new QRadioButton(u"WinSock"_s, parent), u"radWinSock"_s, u"WinSock"_s);
    radWinSock->setGeometry(68, 4, 72, 18);

    btnOpen = Named(new TkvGradiSpeedButton(parent), u"btnOpen"_s, u"Open"_s);
    btnOpen->setText(u"Open"_s);
    btnOpen->setGeometry(4, 26, 41, 23);
    btnOpen->SetColors(kvGradiColors2);
    btnOpen->SetCapX(7);
    btnOpen->SetCapY(4);
    btnOpen->SetRoundDegree(1);
    btnOpen->SetGroupIndex(10);
    btnOpen->SetAllowAllUp(true);
    btnOpen->setFont(ArialFont(11));
    // The open button starts disabled.
    btnOpen->setEnabled(false);

    // The TCP controls lie under the serial settings panel, which hides them in serial mode.
    chkServerMode = Named(new QCheckBox(u"Sever mode"_s, parent), u"chkServerMode"_s,
                          u"Sever mode"_s);
    chkServerMode->setGeometry(4, 54, 132, 18);
    btnConnectToServer = Named(new TkvGradiButton(parent), u"btnConnectToServer"_s, u"Connect"_s);
    btnConnectToServer->setText(u"Connect"_s);
    btnConnectToServer->setGeometry(4, 76, 53, 22);
    btnConnectToServer->SetColors(kvGradiColors2);
    labSockMessage = MakeLabel(parent, u"labSockMessage"_s, u"Client mode"_s,
                               QRect(4, 100, 133, 30), Qt::AlignLeft | Qt::AlignTop);
    // The label's text changes with the socket state, so its accessible name is a fixed one
    // instead of the first caption.
    labSockMessage->setAccessibleName(u"Connection message"_s);

    // Made after the TCP controls, this panel lies on top of them; its filled background covers
    // them from y 52 to 132, which includes the message label ending at 130.
    pnlComState = Named(new QWidget(parent), u"pnlComState"_s, u"Serial settings"_s);
    pnlComState->setGeometry(2, 52, 137, 80);
    pnlComState->setAutoFillBackground(true);
    shpComState = Named(new QFrame(pnlComState), u"Shape1"_s, u"Serial settings"_s);
    shpComState->setGeometry(66, 2, 69, 76);
    shpComState->setAutoFillBackground(true);
    // The grey shape sits behind the value column, which starts at x 70 inside it.
    QPalette grey = shpComState->palette();
    grey.setColor(QPalette::Window, QColor(217, 217, 217));
    shpComState->setPalette(grey);

    struct Row
    {
        QLabel **caption;
        QLabel **value;
        const char16_t *captionName;
        const char16_t *captionText;
        const char16_t *valueName;
        const char16_t *description;
    };
    // The rows are listed in display order, with parity above data bits.
    const Row rows[] = {
        {&Label4, &labPortNumber, u"Label4", u"Port=", u"labPortNumber", u"Port number"},
        {&Label5, &labBaudRate, u"Label5", u"Baud=", u"labBaudRate", u"Baud rate"},
        {&Label6, &labParities, u"Label6", u"Parity=", u"labParities", u"Parity"},
        {&Label7, &labDataBits, u"Label7", u"Data bits=", u"labDataBits", u"Data bits"},
        {&Label8, &labStopBits, u"Label8", u"Stop bits=", u"labStopBits", u"Stop bits"},
    };
    // Rows fall at y 3, 18, 33, 48 and 63, each 15 high, so the last ends at 78 inside the
    // 80-pixel panel.
    int y = 3;
    for (const Row &row : rows) {
        *row.caption = MakeLabel(pnlComState, QString::fromUtf16(row.captionName),
                                 QString::fromUtf16(row.captionText), QRect(0, y, 64, 15),
                                 Qt::AlignRight | Qt::AlignVCenter);
        *row.value = MakeLabel(pnlComState, QString::fromUtf16(row.valueName), {},
                               QRect(70, y, 64, 15));
        (*row.value)->setAccessibleName(QString::fromUtf16(row.description));
        y += 15;
    }
}

void TMonitorUi::BuildLights(QWidget *parent, int top)
{
    struct Light
    {
        TApdStatusLight **light;
        const char16_t *name;
        const char16_t *caption;
    };
    const Light lights[] = {
        {&litRxD, u"litRxD", u"RXD"},     {&litTxD, u"litTxD", u"TXD"},
        {&litCTS, u"litCTS", u"CTS"},     {&litDSR, u"litDSR", u"DSR"},
        {&litDCD, u"litDCD", u"DCD"},     {&litRing, u"litRing", u"RING"},
        {&litError, u"litError", u"ERR"}, {&litBreak, u"litBreak", u"BRK"},
    };
    QFont small = ArialFont(10);
    int index = 0;
    for (const Light &l : lights) {
        // Four lights to a row, 34 pixels apart: index 5 gives x = 4 + 1 * 34 = 38 and y = top +
        // 17.
        const int x = 4 + (index % 4) * 34;
        const int y = top + (index / 4) * 17;
        const QString caption = QString::fromUtf16(l.caption);
        *l.light = Named(new TApdStatusLight(parent), QString::fromUtf16(l.name), caption);
        (*l.light)->setGeometry(x, y + 3, 9, 9);
        QLabel *label = MakeLabel(parent, u"lab"_s + caption, caption, QRect(x + 11, y, 23, 15));
        label->setFont(small);
        ++index;
    }
}

void TMonitorUi::BuildComposition(QWidget *parent, int top)
{
    kvColorPanel1 = MakeCaption(parent, u"kvColorPanel1"_s, u"check sum info"_s,
                                QRect(4, top, 133, 16));
    // With both scrollbars off the grid shows only what fits in its 131 by 130 pixels.
    grdCheckSum = Named(new TStringGrid(3, 7, parent), u"grdCheckSum"_s, u"Checksum table"_s);
    grdCheckSum->SetDefaultColWidth(30);
    grdCheckSum->SetDefaultRowHeight(18);
    grdCheckSum->SetFixedCols(1);
    grdCheckSum->SetFixedRows(1);
    grdCheckSum->SetRowSelect(true);
    grdCheckSum->SetColor(16770013);
    grdCheckSum->SetFixedColor(14476007);
    grdCheckSum->setFont(KoreanFixedFont(12));
    grdCheckSum->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdCheckSum->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdCheckSum->setGeometry(5, top + 18, 131, 130);

    // The protocol choosers start below the grid, which spans top + 18 to top + 148.
    const int chooserTop = top + 150;
    kvColorPanel2 = MakeCaption(parent, u"kvColorPanel2"_s, u"protocol"_s,
                                QRect(4, chooserTop, 133, 16));
    // Pointers to the members let the loop fill chk1 to chk5 in turn.
    QComboBox **boxes[] = {&chk1, &chk2, &chk3, &chk4, &chk5};
    for (int i = 0; i < 5; ++i) {
        const QString number = QString::number(i + 1);
        // Boxes are 22 pixels apart: the fifth, i = 4, starts at chooserTop + 107 and ends at
        // chooserTop + 127.
        const int y = chooserTop + 19 + i * 22;
        MakeLabel(parent, u"labChk"_s + number, number, QRect(6, y, 12, 20));
        auto *box = Named(new QComboBox(parent), u"chk"_s + number, u"protocol "_s + number);
        box->setEditable(false);
        box->setGeometry(20, y, 116, 20);
        *boxes[i] = box;
    }
}

void TMonitorUi::BuildSendButtons(QWidget *parent, int top)
{
    // The lambda gives the two plain send buttons one look; only position, image and name differ.
    auto sendButton = [this, parent, top](const QString &name, const QString &description, int x,
                                          int image) {
        auto *button = Named(new TkvGradiButton(parent), name, description);
        button->setGeometry(x, top, 57, 39);
        button->SetColors(kvGradiColors2);
        button->SetCapX(28);
        button->SetCapY(7);
        button->SetImages(&ImgsMenu);
        button->SetImageIndex(image);
        button->SetIconX(6);
        button->SetIconY(14);
        button->setFont(ArialFont(11));
        return button;
    };
    // Image indexes 0 to 4 of ImgsMenu go to send, refresh-and-send, auto-send, modem command and
    // clear.
    btnSend = sendButton(u"btnSend"_s, u"자료 전송"_s, 8, 0);
    btnSend->SetAction(actSendData);
    btnConvAndSend = sendButton(u"btnConvAndSend"_s, u"갱신 후 전송"_s, 74, 1);
    btnConvAndSend->SetAction(actSendAfterRefresh);

    btnAutoSend = Named(new TkvGradiSpeedButton(parent), u"btnAutoSend"_s, u"auto"_s);
    // The auto button sits 43 below the send buttons, 4 pixels under their 39-pixel height.
    btnAutoSend->setGeometry(8, top + 43, 57, 39);
    btnAutoSend->SetColors(kvGradiColors2);
    btnAutoSend->SetCapX(22);
    btnAutoSend->SetCapY(7);
    btnAutoSend->SetImages(&ImgsMenu);
    btnAutoSend->SetImageIndex(2);
    btnAutoSend->SetIconX(6);
    btnAutoSend->SetIconY(15);
    btnAutoSend->SetRoundDegree(1);
    btnAutoSend->SetGroupIndex(1);
    // Allowing all up lets the auto button be released again after it is pressed.
    btnAutoSend->SetAllowAllUp(true);
    btnAutoSend->SetAction(actAutoSend);

    // The interval panel sits beside the auto button, with gray top and left edges.
    pnlInterval = Named(new TkvColorPanel(parent), u"pnlInterval"_s, u"Auto-send interval"_s);
    pnlInterval->setGeometry(74, top + 52, 57, 22);
    pnlInterval->SetColor(clWhite);
    pnlInterval->SetClrLeft(clGray);
    pnlInterval->SetClrTop(clGray);
    pnlInterval->SetClrRight(clWhite);
    pnlInterval->SetClrBottom(clWhite);
    pnlInterval->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TMonitorUi::BuildBottomBand(QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *itemBar = Named(new QWidget(parent), u"pnlSendItems"_s, u"Send items"_s);
    itemBar->setFixedHeight(21);
    auto *barLayout = new QHBoxLayout(itemBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto *items = new QWidget(itemBar);
    // Nine 23-pixel buttons at 22-pixel steps overlap by one pixel; the last spans 176 to 199, the
    // strip's full width.
    items->setFixedSize(199, 21);
    for (int i = 0; i < 9; ++i) {
        const QString number = QString::number(i + 1);
        auto *button = Named(new TkvGradiSpeedButton(items), u"btnSendItem0"_s + number,
                             u"Send item "_s + number);
        button->setText(number);
        button->setGeometry(i * 22, 0, 23, 21);
        button->SetColors(kvGradiColors3);
        button->SetCapX(8);
        button->SetCapY(5);
        button->SetRoundDegree(2);
        button->SetGroupIndex(1);
        // All nine buttons share group 1 and do not allow all up; SelectSendItem puts a button
        // back down with SetDown after a failed switch.
        button->SetAllowAllUp(false);
        // Index i holds send item i + 1, the numbering SelectSendItem uses through itemNo - 1.
        btnSendItems[size_t(i)] = button;
    }
    barLayout->addWidget(items);
    barLayout->addStretch(1);
    btnSpecialChars = Named(new TkvGradiButton(itemBar), u"btnSpecialChars"_s, u"Special Chars"_s);
    btnSpecialChars->setText(u"Special Chars"_s);
    btnSpecialChars->setToolTip(u"특수코드입력"_s);
    btnSpecialChars->setFixedSize(98, 20);
    btnSpecialChars->SetColors(kvGradiColors3);
    btnSpecialChars->setFont(ArialFont(11));
    barLayout->addWidget(btnSpecialChars, 0, Qt::AlignTop);
    layout->addWidget(itemBar);

    memModify = Named(new TSendBox(parent), u"memModify"_s, u"Send box"_s);
    memModify->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The send box takes the band's height beyond the 21-pixel item bar and the 72-pixel grid
    // strip; at the band's 100-pixel minimum that leaves it 7 pixels.
    layout->addWidget(memModify, 1);

    auto *gridStrip = Named(new QWidget(parent), u"pnlSnap"_s, u"C-Grid"_s);
    gridStrip->setFixedHeight(72);
    auto *stripLayout = new QHBoxLayout(gridStrip);
    stripLayout->setContentsMargins(0, 1, 0, 0);
    stripLayout->setSpacing(2);
    // The byte grid gets stretch 1, so it takes the strip's width beside the 40-pixel clear
    // button.
    grdSnap = Named(new TStringGrid(501, 3, gridStrip), u"grdSnap"_s, u"Byte grid"_s);
    grdSnap->SetDefaultColWidth(25);
    grdSnap->SetDefaultRowHeight(16);
    grdSnap->SetFixedCols(1);
    grdSnap->SetFixedRows(1);
    grdSnap->SetColor(16770013);
    grdSnap->SetFixedColor(14476007);
    grdSnap->setFont(KoreanFixedFont(11));
    stripLayout->addWidget(grdSnap, 1);
    btnClearSnap = Named(new TkvGradiButton(gridStrip), u"btnClearSnap"_s, u"Clear"_s);
    btnClearSnap->setText(u"Clear"_s);
    btnClearSnap->setFixedSize(40, 37);
    btnClearSnap->SetColors(kvGradiColors3);
    // The clear button is aligned to the top of the 72-pixel strip rather than stretched.
    stripLayout->addWidget(btnClearSnap, 0, Qt::AlignTop);
    layout->addWidget(gridStrip);
}
