// Prints where the time to the first window goes and what the idle program keeps resident.
//
//   bench_startup [--quit-after-paint] [--from-main] [--maps N]
//
// Starts the way the program does (single-instance check, program icon, main window with both
// monitors, show) and times each phase from the exec of the process, so that loading the shared
// libraries counts too: the process execs itself once to note that moment (--from-main counts
// from main instead and does not exec). "first paint" ends
// when the whole first picture has been painted and handed to the window system; the CPU time
// the main thread and the whole process used up to then follows. Then, after a
// second of idling, the resident set: anonymous, file-backed and shared-memory pages, and with
// --maps the N files and regions holding the most resident pages.
//
// --quit-after-paint stops at the first picture, for instruction counts of the start alone:
//   valgrind --tool=callgrind bench_startup --quit-after-paint --from-main
// Run it with the platform the figure is wanted for: under Xvfb as the program really runs, or
// with QT_QPA_PLATFORM=offscreen.

#include "app/AfterFirstPaint.h"
#include "app/FontConfigWarmUp.h"
#include "app/MainWindow.h"
#include "app/SessionBusWarmUp.h"
#include "app/SingleInstance.h"
#include "controls/Icons.h"
#include "core/ProjectInc.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *ExecClockVariable = "TOLVANE_BENCH_EXEC_NS";

qint64 MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Execs this program again with the clock noted, so that the phases count from an exec. Returns
// the noted time in the re-executed process.
qint64 ExecClock(char **argv, bool fromMain)
{
    if (fromMain)
        return MonotonicNs();
    if (const char *noted = std::getenv(ExecClockVariable))
        return std::strtoll(noted, nullptr, 10);
    const QByteArray now = QByteArray::number(MonotonicNs());
    setenv(ExecClockVariable, now.constData(), 1);
    execv("/proc/self/exe", argv);
    std::perror("bench_startup: exec");
    return now.toLongLong(); // times then count from here
}

// CPU time in ms used so far by the calling thread or by the whole process.
double CpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec))
        / 1e3;
}

// Fields of a /proc file in kB, in the order asked for (-1 when missing).
std::vector<long> ProcKb(const char *file, std::initializer_list<const char *> keys)
{
    std::vector<long> values(keys.size(), -1);
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        size_t i = 0;
        for (const char *key : keys) {
            const QByteArray prefix = QByteArray(key) + ':';
            if (line.startsWith(prefix))
                values[i] = line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
            ++i;
        }
    }
    return values;
}

void PrintRss(const char *title)
{
    const auto status = ProcKb("/proc/self/status", {"VmRSS", "RssAnon", "RssFile", "RssShmem"});
    std::printf("%-28s %6ld kB\n", title, status[0]);
    std::printf("  anonymous                  %6ld kB\n", status[1]);
    std::printf("  file-backed                %6ld kB\n", status[2]);
    std::printf("  shared memory              %6ld kB\n", status[3]);
    const auto rollup = ProcKb("/proc/self/smaps_rollup",
                               {"Pss", "Shared_Clean", "Private_Clean", "Private_Dirty"});
    std::printf("  PSS %ld kB; shared clean %ld, private clean %ld, private dirty %ld kB\n",
                rollup[0], rollup[1], rollup[2], rollup[3]);
}

// Resident kB per mapped file (or [heap], [stack], anonymous), the largest first.
void PrintMaps(int count)
{
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QMap<QByteArray, long> byName;
    QByteArray name;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty())
            continue;
        if (fields[0].contains('-') && !fields[0].endsWith(':')) {
            name = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray("[anonymous]");
        } else if (fields[0] == "Rss:" && fields.size() >= 2) {
            byName[name] += fields[1].toLong();
        }
    }
    std::vector<std::pair<long, QByteArray>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("resident by mapping:\n");
    for (size_t i = 0; i < sorted.size() && int(i) < count; ++i)
        std::printf("  %6ld kB  %s\n", sorted[i].first, sorted[i].second.constData());
}

// Marks the main window's first paint; the event loop then finishes that paint before
// returning.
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
    bool quitAfterPaint = false;
    bool fromMain = false;
    int maps = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-paint") == 0)
            quitAfterPaint = true;
        else if (std::strcmp(argv[i], "--from-main") == 0)
            fromMain = true;
        else if (std::strcmp(argv[i], "--maps") == 0 && i + 1 < argc)
            maps = std::atoi(argv[++i]);
    }
    const qint64 exec = ExecClock(argv, fromMain);

    double last = 0;
    const auto phase = [&](const char *name) {
        const double now = double(MonotonicNs() - exec) / 1e6;
        std::printf("%-28s %7.1f ms (at %7.1f ms)\n", name, now - last, now);
        last = now;
    };
    if (!fromMain)
        phase("exec to main");

    QTemporaryDir home;
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    auto info = std::make_unique<TkvPrjInfo>();
    PrjInfo = info.get();
    {
        TFontConfigWarmUp fontConfig;
        TSingleInstance instance(*info);
        QApplication app(argc, argv);
        QGuiApplication::setDesktopFileName(u"tolvane"_s);
        phase("application object");
        if (!instance.CheckInstance())
            return 1;
        TSessionBusWarmUp sessionBus;
        app.setWindowIcon(ProgramIcon());
        TfrmMain::PrepareStyle();
        fontConfig.Wait();
        phase("instance, icon, font config");
        TfrmMain frmMain;
        frmMain.setWindowTitle(PrjInfo->TitleText());
        phase("main window, both monitors");
        RunAfterFirstPaint(frmMain, ReleaseStartupMemory);
        TFirstPaint firstPaint;
        frmMain.installEventFilter(&firstPaint);
        frmMain.show();
        phase("show");
        while (!firstPaint.painted)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        phase("first paint");
        frmMain.removeEventFilter(&firstPaint);
        std::printf("%-28s %7.1f ms\n", "time to the first window", last);
        // On a busy machine the wall time waits for a core; the CPU time does not.
        std::printf("%-28s %7.1f ms\n", "CPU, main thread", CpuMs(RUSAGE_THREAD));
        std::printf("%-28s %7.1f ms\n", "CPU, all threads", CpuMs(RUSAGE_SELF));
        if (!quitAfterPaint) {
            QTimer::singleShot(1000, &app, &QApplication::quit);
            app.exec();
            PrintRss("idle RSS after 1 s:");
            if (maps > 0)
                PrintMaps(maps);
        }
    }
    PrjInfo = nullptr;
    return 0;
}
