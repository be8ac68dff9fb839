// Program entry: project information first, a single instance, the main window, the event loop.

#include "app/AfterFirstPaint.h"
#include "app/FontConfigWarmUp.h"
#include "app/MainWindow.h"
#include "app/SessionBusWarmUp.h"
#include "app/SingleInstance.h"
#include "app/StartOptions.h"
#include "controls/Icons.h"
#include "core/CommandLine.h"
#include "core/InstanceRequest.h"
#include "core/ProjectInc.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A hidden aid for checking the look: "--screenshot FILE" or TOLVANE_SCREENSHOT=FILE grabs the
// main window to a PNG about a second after start and closes it.
QString ScreenshotFile(const TCommandLine &commandLine)
{
    if (!commandLine.screenshot.isEmpty())
        return commandLine.screenshot;
    return qEnvironmentVariable("TOLVANE_SCREENSHOT");
}

// Help, version and errors need no display and no instance check. Gives the exit code, or -1
// to go on.
int Answer(const TCommandLine &commandLine)
{
    switch (commandLine.action) {
    case TCommandLine::TAction::Help:
        std::fputs(CommandLineHelp(u"tolvane"_s).toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::TAction::Version:
        std::printf("Tolvane %d.%d.%d.%d\n", TOLVANE_VERSION_MAJOR, TOLVANE_VERSION_MINOR,
                    TOLVANE_VERSION_PATCH, TOLVANE_VERSION_TWEAK);
        return 0;
    case TCommandLine::TAction::Error:
        std::fprintf(stderr, "tolvane: %s\nTry 'tolvane --help' for the options.\n",
                     commandLine.error.toLocal8Bit().constData());
        return 2;
    case TCommandLine::TAction::Run:
        break;
    }
    return -1;
}

void BringToFront(QWidget &window)
{
    window.show();
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (const int code = Answer(commandLine); code >= 0)
        return code;
    // A later start hands its --port requests to the running instance.
    const QByteArray request = PortRequestText(commandLine);

    auto prjInfo = std::make_unique<TkvPrjInfo>();
    PrjInfo = prjInfo.get();
    {
        TFontConfigWarmUp fontConfig;
        // Holds the instance lock until the program ends, after the application object.
        TSingleInstance instance(*prjInfo);
        // The single-instance handshake runs on Qt's event machinery, so the application
        // object comes before the instance check; a refused start shows nothing all the same.
        QApplication app(argc, argv);
        QGuiApplication::setDesktopFileName(u"tolvane"_s);
        if (instance.CheckInstance(request)) {
            // A start that hands over to the running instance needs no bus.
            TSessionBusWarmUp sessionBus;
            app.setWindowIcon(ProgramIcon());
            TfrmMain::PrepareStyle();
            fontConfig.Wait();
            TfrmMain frmMain;
            frmMain.setWindowTitle(PrjInfo->TitleText());
            SetTraceDir(frmMain, commandLine.traceDir);
            OpenRequestedPorts(frmMain, commandLine);
            instance.SetRequestHandler([&frmMain](const QByteArray &handed) {
                OpenRequestedPorts(frmMain, ParseInstanceRequest(handed));
            });
            // A later start hands over to this one, which comes to the front.
            instance.SetActivateHandler([&frmMain] { BringToFront(frmMain); });

            const QString screenshot = ScreenshotFile(commandLine);
            if (!screenshot.isEmpty()) {
                QTimer::singleShot(1000, &frmMain, [&frmMain, screenshot] {
                    frmMain.grab().save(screenshot, "PNG");
                    frmMain.close();
                });
            }
            RunAfterFirstPaint(frmMain, ReleaseStartupMemory);
            if (!instance.StartHidden())
                frmMain.show();
            app.exec();
            instance.SetRequestHandler({});
            instance.SetActivateHandler({});
        }
    }
    PrjInfo = nullptr;
    prjInfo.reset();
    return 0;
}
