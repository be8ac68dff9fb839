#pragma once

#include "app/AsciiWindowOpener.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QFrame;
class QToolBar;
class QToolButton;
class TfrmAscii;
class TfrmMonitor;
class TkvColorPanel;

// The main window: Monitor A and Monitor B side by side, the help panel with the frame elements
// and the send notation, and a tool bar with the ASCII table, the home page and the About box.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Sets the application's style up for the window (before it is built): the tool bar's
    // extension button gets a drawn picture instead of one read through the image plugins.
    static void PrepareStyle();

    // The help texts: lines joined by CR, as shown on the help panel.
    static QString ProtocolHelpText();
    static QString CompositeHelpText();

    // How an error is shown: one message box each by default. Errors raised while the window is
    // being built wait until the event loop runs.
    void SetErrorPresenter(std::function<void(const QString &)> presenter);

    TfrmMonitor *frmMonitorLeft = nullptr;
    QFrame *pnlSplit = nullptr;
    TfrmMonitor *frmMonitorRight = nullptr;
    TkvColorPanel *kvColorPanel1 = nullptr;
    TkvColorPanel *kvColorPanel6 = nullptr;
    TkvColorPanel *kvColorPanel7 = nullptr;
    QLabel *labExpProtocol = nullptr;
    QLabel *labExpComposite = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnAscii = nullptr;
    QToolButton *btnGoHome = nullptr;
    QToolButton *btnAbout = nullptr;
    // The ASCII table window while one is open.
    TfrmAscii *AsciiWindow() const { return FAsciiWindow.Window(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildToolBar();
    void BuildHelpPanel(QWidget *parent);
    void ErrorRaised(const QString &text);
    void ShowPendingErrors();
    void btnAsciiClick();
    void btnGoHomeClick();
    void btnAboutClick();

    TAsciiWindowOpener FAsciiWindow{this};
    std::function<void(const QString &)> FErrorPresenter;
    QStringList FPendingErrors;
    QString FShownError;
    bool FErrorsPosted = false;
};
