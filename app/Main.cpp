// Program entry: project information first, a single instance, the main window, the event loop.

#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "controls/Icons.h"
#include "core/ProjectInc.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A hidden aid for checking the look: "--screenshot FILE" or TOLVANE_SCREENSHOT=FILE grabs the
// main window to a PNG about a second after start and closes it.
QString ScreenshotFile(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--screenshot") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return qEnvironmentVariable("TOLVANE_SCREENSHOT");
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
    auto prjInfo = std::make_unique<TkvPrjInfo>();
    PrjInfo = prjInfo.get();
    {
        // Holds the instance lock until the program ends, after the application object.
        TSingleInstance instance(*prjInfo);
        // The single-instance handshake runs on Qt's event machinery, so the application
        // object comes before the instance check; a refused start shows nothing all the same.
        QApplication app(argc, argv);
        if (instance.CheckInstance()) {
            app.setWindowIcon(ProgramIcon());
            TfrmMain frmMain;
            frmMain.setWindowTitle(PrjInfo->TitleText());
            // A later start hands over to this one, which comes to the front.
            instance.SetActivateHandler([&frmMain] { BringToFront(frmMain); });

            const QString screenshot = ScreenshotFile(argc, argv);
            if (!screenshot.isEmpty()) {
                QTimer::singleShot(1000, &frmMain, [&frmMain, screenshot] {
                    frmMain.grab().save(screenshot, "PNG");
                    frmMain.close();
                });
            }
            if (!instance.StartHidden())
                frmMain.show();
            app.exec();
            instance.SetActivateHandler({});
        }
    }
    PrjInfo = nullptr;
    prjInfo.reset();
    return 0;
}
