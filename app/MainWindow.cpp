/*
 * Builds the main window: a fixed-height tool bar, then a row of Monitor A, a five-pixel split,
 * Monitor B and the help panel, which takes the remaining width. Errors from both monitors arrive
 * at ErrorRaised, which queues them without duplicates and posts one call to ShowPendingErrors;
 * that call shows each through the presenter or a message box once the event loop runs. Closing
 * saves both monitors' settings, then shows whatever errors are still waiting. The tool buttons
 * open the single ASCII window, the home page from PrjInfo, and a modal About box.
 */
#include "app/MainWindow.h"

#include "app/AboutMe.h"
#include "app/Ascii.h"
#include "app/GetIpAddress.h"
#include "app/HomePage.h"
#include "controls/Icons.h"
#include "controls/KoreanFixedFont.h"
#include "controls/KvColorPanel.h"
#include "controls/ToolBarStyle.h"
#include "core/ProjectInc.h"
#include "core/ProtocolItems.h"
#include "monitor/Monitor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QString JoinLines(std::initializer_list<const char16_t *> lines)
{
    QStringList list;
    for (const char16_t *line : lines)
        list.append(QString::fromUtf16(line));
    // CR as the separator, the same form ProtocolHelpText gives; SetHelpText turns it into line
    // breaks.
    return list.join(QLatin1Char('\r'));
}

QLabel *MakeHelpLabel(QWidget *parent, const QString &name, const QString &description,
                      const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(description);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(KoreanFixedFont(12));
    label->setGeometry(geometry);
    return label;
}

// Qt breaks label lines at LF, not at CR. The label grows to its longest line, so that no help
// line is cut off.
void SetHelpText(QLabel *label, const QString &text)
{
    // A copy is changed, so the CR-joined text the caller holds stays as it was.
    const QString shown = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label->setText(shown);
    int widest = 0;
    for (const QString &line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // Width only grows and height is kept: lines of 150 and 170 pixels in a 163-pixel label make
    // it 172 wide.
    label->resize(std::max(label->width(), widest + 2), label->height());
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"frmMain"_s);
    setFont(KoreanFixedFont(12));
    // A window without an icon of its own shows the program's: drawn once when the program
    // has set it.
    if (QApplication::windowIcon().isNull())
        setWindowIcon(ProgramIcon());
    setMinimumSize(1024, 812);
    resize(1241, 837);

    // The tool bar is added before the central widget is set.
    BuildToolBar();

    auto *central = new QWidget(this);
    central->setObjectName(u"pnlClient"_s);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frmMonitorLeft = new TfrmMonitor(0, central);
    frmMonitorLeft->setAccessibleName(u"Monitor A"_s);
    pnlSplit = new QFrame(central);
    pnlSplit->setObjectName(u"pnlSplit"_s);
    pnlSplit->setAccessibleName(u"Split"_s);
    pnlSplit->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlSplit->setFixedWidth(5);
    frmMonitorRight = new TfrmMonitor(1, central);
    frmMonitorRight->setAccessibleName(u"Monitor B"_s);
    kvColorPanel1 = new TkvColorPanel(central);
    kvColorPanel1->setObjectName(u"kvColorPanel1"_s);
    kvColorPanel1->setAccessibleName(u"Help"_s);
    kvColorPanel1->SetColor(13687771);
    kvColorPanel1->SetEdgeColors(12767697);
    BuildHelpPanel(kvColorPanel1);

    layout->addWidget(frmMonitorLeft);
    layout->addWidget(pnlSplit);
    layout->addWidget(frmMonitorRight);
    // Only the help panel has a stretch factor, so the layout hands it the width left over after
    // the monitors.
    layout->addWidget(kvColorPanel1, 1);
    setCentralWidget(central);

    for (TfrmMonitor *monitor : {frmMonitorLeft, frmMonitorRight}) {
        connect(monitor, &TfrmMonitor::ErrorRaised, this, &TfrmMain::ErrorRaised);
        // Each monitor asks for a TCP address through the modal dialog's helper.
        monitor->AskAddress = AskIpAddress;
    }

    // Must follow BuildHelpPanel, which creates both labels; before it they are null.
    SetHelpText(labExpProtocol, ProtocolHelpText());
    SetHelpText(labExpComposite, CompositeHelpText());
    // Run after the error connections, so errors raised while the monitors start reach ErrorRaised
    // and wait for the event loop.
    frmMonitorLeft->InitMonitor();
    frmMonitorRight->InitMonitor();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::PrepareStyle()
{
    // The style chosen for the application (Fusion, or what the user asked for), wrapped.
    QApplication::setStyle(new TToolBarStyle(QStyleFactory::create(QApplication::style()->name())));
}

QString TfrmMain::ProtocolHelpText()
{
    // The protocol lines come from ProtocolItems; the composite lines below are fixed here.
    return ProtocolHelpLines().join(QLatin1Char('\r'));
}

QString TfrmMain::CompositeHelpText()
{
    return JoinLines({u"{ num } : num to hex ASCII", u"~num    : num to hex ASCII",
                      u"~Alpabet: make ctrl key", u":Y      : year  yyyy", u":y      : year  yy",
                      u":M      : month mm", u":D      : day   dd", u":H      : hour  hh",
                      u":N      : min   nn", u":S      : sec   ss", u":Z      : hund  zz"});
}

void TfrmMain::BuildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setAccessibleName(u"Tool bar"_s);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Sized to the 22-pixel-high buttons plus the one-pixel bottom border the style sheet draws.
    ToolBar1->setFixedHeight(23);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setStyleSheet(
        u"QToolBar { border-bottom: 1px solid palette(mid); spacing: 0px; padding: 0px; }"_s);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto makeButton = [this](const QString &name, int picture, const QString &hint,
                             const QString &accessibleName) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIcon(QIcon(ToolBarImage(picture)));
        button->setToolTip(hint);
        button->setAccessibleName(accessibleName);
        button->setFixedSize(23, 22);
        ToolBar1->addWidget(button);
        return button;
    };
    btnAscii = makeButton(u"btnAscii"_s, 0, u"Ascii 테이블"_s, u"Ascii 테이블"_s);
    // A plain eight-pixel widget serves as the separator between the ASCII button and the other
    // two.
    auto *gap = new QWidget(ToolBar1);
    gap->setObjectName(u"ToolButton1"_s);
    gap->setAccessibleName(u"Separator"_s);
    gap->setFixedWidth(8);
    ToolBar1->addWidget(gap);
    btnGoHome = makeButton(u"btnGoHome"_s, 1, u"Tolvane 홈페이지"_s, u"Tolvane 홈페이지"_s);
    // This button has no tool tip; only its accessible name says what it is.
    btnAbout = makeButton(u"btnAbout"_s, 2, {}, u"About"_s);

    connect(btnAscii, &QToolButton::clicked, this, &TfrmMain::btnAsciiClick);
    connect(btnGoHome, &QToolButton::clicked, this, &TfrmMain::btnGoHomeClick);
    connect(btnAbout, &QToolButton::clicked, this, &TfrmMain::btnAboutClick);
}

void TfrmMain::BuildHelpPanel(QWidget *parent)
{
    auto makeCaption = [parent](const QString &name, const QString &caption, int top) {
        auto *panel = new TkvColorPanel(parent);
        panel->setObjectName(name);
        panel->setAccessibleName(caption);
        panel->SetCaption(caption);
        panel->SetColor(14476007);
        panel->SetClrLeft(clWhite);
        panel->SetClrTop(clWhite);
        panel->SetClrRight(clGray);
        panel->SetClrBottom(clGray);
        // Caption bars at y 8 and 224, each 18 high, with the help labels at y 30 and 246 beneath;
        // SetHelpText may widen the labels past the 163-pixel caption width.
        panel->setGeometry(8, top, 163, 18);
        return panel;
    };
    kvColorPanel6 = makeCaption(u"kvColorPanel6"_s, u"protocol"_s, 8);
    labExpProtocol = MakeHelpLabel(parent, u"labExpProtocol"_s, u"protocol help"_s,
                                   QRect(8, 30, 163, 185));
    kvColorPanel7 = makeCaption(u"kvColorPanel7"_s, u"composite"_s, 224);
    labExpComposite = MakeHelpLabel(parent, u"labExpComposite"_s, u"composite help"_s,
                                    QRect(8, 246, 163, 148));
}

void TfrmMain::SetErrorPresenter(std::function<void(const QString &)> presenter)
{
    FErrorPresenter = std::move(presenter);
}

// One box per error. The same error raised again while it waits or is on screen (a file that
// refuses every write, a timer that keeps failing) is not stacked up.
void TfrmMain::ErrorRaised(const QString &text)
{
    // FShownError covers the box now open, whose nested event loop can raise the same error again;
    // the pending list covers the ones waiting.
    if (text == FShownError || FPendingErrors.contains(text))
        return;
    FPendingErrors.append(text);
    // The flag keeps a single queued call however many errors arrive before it runs.
    if (!FErrorsPosted) {
        FErrorsPosted = true;
        // A zero timer fires only from the event loop, so errors raised while the window is built
        // wait for it.
        QTimer::singleShot(0, this, &TfrmMain::ShowPendingErrors);
    }
}

void TfrmMain::ShowPendingErrors()
{
    // Cleared first, so an error raised while a box is open posts a new call; that call finds the
    // list empty if this loop has already drained it.
    FErrorsPosted = false;
    while (!FPendingErrors.isEmpty()) {
        FShownError = FPendingErrors.takeFirst();
        if (FErrorPresenter)
            FErrorPresenter(FShownError);
        else
            QMessageBox::critical(isVisible() ? this : nullptr, windowTitle(), FShownError);
        // Cleared after each box, so the same text may be shown again when it is raised later.
        FShownError.clear();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Saving can raise errors; showing them here directly keeps them from resting on a queued call
    // that may not run once the last window closes.
    frmMonitorLeft->SaveSettings();
    frmMonitorRight->SaveSettings();
    ShowPendingErrors();
    event->accept();
}

void TfrmMain::btnAsciiClick()
{
    // Builds the ASCII window the first time, or after it has closed; otherwise shows and raises
    // the one already open.
    FAsciiWindow.Open();
}

void TfrmMain::btnGoHomeClick()
{
    // A null PrjInfo makes the button do nothing.
    if (PrjInfo)
        GoHomePage(*PrjInfo);
}

void TfrmMain::btnAboutClick()
{
    // Modal and on the stack: freed as soon as it closes.
    TfrmAboutMe about(this);
    about.exec();
}
