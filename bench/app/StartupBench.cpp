// Prints where the time to the first window goes: the application object, the main window with
// both monitors, showing it, and its first paint; then the memory in use once idle.
//
//   bench_startup   (run it with the platform the figure is wanted for, e.g. under Xvfb)

#include "app/MainWindow.h"
#include "core/ProjectInc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resident memory in kB, from the kernel's own count.
long RssKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class TFirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    const auto phase = [&](const char *name) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%-28s %7.1f ms (at %7.1f ms)\n", name, now - last, now);
        last = now;
    };
    auto info = std::make_unique<TkvPrjInfo>();
    PrjInfo = info.get();
    {
        QApplication app(argc, argv);
        phase("application object");
        TfrmMain frmMain;
        phase("main window, both monitors");
        TFirstPaint firstPaint;
        frmMain.installEventFilter(&firstPaint);
        frmMain.show();
        phase("show");
        while (!firstPaint.painted)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        phase("first paint");
        QTimer::singleShot(1000, &app, &QApplication::quit);
        app.exec();
        std::printf("idle RSS after 1 s: %ld kB\n", RssKb());
    }
    PrjInfo = nullptr;
    return 0;
}
