// Floods monitor frames and prints what the receive path costs: CPU-seconds per MB received,
// memory, how late input events were served and the longest stall of the event loop.
//
//   bench_monitor_flood [pty] [MB per run, default 8]
//       the serial port through a pty pair: text, binary and mixed data into text, hex and
//       grid views with the terminal view detached, into all four, and into the text view
//       and the terminal alone. FLOOD_ROWS=text+term/mixed,all/binary runs only those rows.
//   bench_monitor_flood tcp [MB per run, default 100]
//       a server-mode monitor flooded over loopback TCP by a thread that sends as fast as it
//       can: 'A's, then mixed data (telnet-encoded); every view on.
//   bench_monitor_flood both [MB per monitor, default 8]
//       Monitor A and Monitor B flooded from two pty pairs at once; every view on in both.
//   bench_monitor_flood long [MB, default 1024]
//       one pty flood of mixed data, every view on, printing the memory after each 128 MiB.
//
// The stall is the longest gap between the ticks of a 1 ms timer, and "busy" the most CPU time
// the event loop's thread spent within one such gap (on a shared machine a gap may be mostly a
// wait for a core); the input figure is how late an event posted every 10 ms was served. The
// sending thread's own CPU time is left out.

#include "bench/ports/FloodPeer.h"
#include "controls/TerminalView.h"
#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "ports/SerialPort.h"
#include "ports/TelnetCodec.h"
#include "ports/WinsockPort.h"
#include "tests/support/PtyPair.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread: the event loop's own.
qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long RssKiB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

QByteArray TextBlock()
{
    QByteArray block;
    for (int line = 0; block.size() < 65536; ++line)
        block += "line " + QByteArray::number(line)
            + ": the quick brown fox jumps over the lazy dog\r\n";
    return block;
}

QByteArray BinaryBlock()
{
    QByteArray block(65536, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i % 251);
    return block;
}

// Watches the event loop while it runs: the longest gap between ticks of a 1 ms timer, the
// gaps over 16 and 100 ms, and how late an event posted every 10 ms was served.
class TStallProbe
{
public:
    explicit TStallProbe(QObject *context)
        : FContext(context)
    {
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(1);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            const qint64 gap = now - FLastTick;
            FLastTick = now;
            FLongestNs = std::max(FLongestNs, gap);
            FOver16 += gap > 16'000'000;
            FOver100 += gap > 100'000'000;
            // On a shared machine a gap may be time the loop waited for a core: the loop's
            // own CPU time over the gap is the part the program is to blame for.
            const qint64 cpu = ThreadCpuNs();
            const qint64 busy = cpu - FLastCpu;
            FLastCpu = cpu;
            FBusiestNs = std::max(FBusiestNs, busy);
            // The monotonic time finds the stall in a perf recording.
            if (gap > 16'000'000 && qEnvironmentVariableIsSet("FLOOD_TRACE")) {
                timespec mono{};
                clock_gettime(CLOCK_MONOTONIC, &mono);
                std::fprintf(stderr, "stall %.1f ms at %.3f s (mono %ld.%09ld), busy %.1f ms\n",
                             double(gap) / 1e6, double(now) / 1e9, long(mono.tv_sec),
                             long(mono.tv_nsec), double(busy) / 1e6);
            }
        });
        FPoster.setInterval(10);
        QObject::connect(&FPoster, &QTimer::timeout, [this] {
            const qint64 posted = FClock.elapsed();
            QMetaObject::invokeMethod(
                FContext,
                [this, posted] { FInputMs = std::max(FInputMs, FClock.elapsed() - posted); },
                Qt::QueuedConnection);
        });
    }

    void Start()
    {
        FClock.start();
        FLastTick = 0;
        FLastCpu = ThreadCpuNs();
        FTick.start();
        FPoster.start();
    }
    void Stop()
    {
        FTick.stop();
        FPoster.stop();
    }
    double LongestMs() const { return double(FLongestNs) / 1e6; }
    double BusiestMs() const { return double(FBusiestNs) / 1e6; }
    int Over16() const { return FOver16; }
    int Over100() const { return FOver100; }
    qint64 InputMs() const { return FInputMs; }
    double Seconds() const { return double(FClock.nsecsElapsed()) / 1e9; }

private:
    QObject *FContext;
    QTimer FTick;
    QTimer FPoster;
    QElapsedTimer FClock;
    qint64 FLastTick = 0;
    qint64 FLastCpu = 0;
    qint64 FBusiestNs = 0;
    qint64 FLongestNs = 0;
    int FOver16 = 0;
    int FOver100 = 0;
    qint64 FInputMs = 0;
};

struct Result
{
    qint64 received = 0;
    qint64 skipped = 0;
    double cpu = 0;
    double wall = 0;
    double stallMs = 0;
    double busyMs = 0;
    int over16 = 0;
    int over100 = 0;
    qint64 inputMs = 0;
};

void PrintHeader()
{
    std::printf("%-10s %-8s %8s %9s %9s %7s %9s %8s %6s %6s %9s %10s\n", "views", "data", "MB",
                "skipped", "CPU-s/MB", "MB/s", "stall ms", "busy ms", ">16", ">100", "input ms",
                "RSS KiB");
    std::printf("(views: 3 = text, hex and grid, terminal detached; all = the terminal too; "
                "text+term = text view and terminal only)\n");
}

void PrintRow(const char *views, const char *data, const Result &r)
{
    const double mb = double(r.received) / double(MiB);
    std::printf("%-10s %-8s %8.1f %8.1f%% %9.4f %7.1f %9.1f %8.1f %6d %6d %9lld %10ld\n", views,
                data, mb, 100.0 * double(r.skipped) / double(std::max<qint64>(1, r.received)),
                mb > 0 ? r.cpu / mb : 0.0, r.wall > 0 ? mb / r.wall : 0.0, r.stallMs, r.busyMs,
                r.over16, r.over100, static_cast<long long>(r.inputMs), RssKiB());
    std::fflush(stdout);
}

// Lets the window settle (first paint, layout) so that the flood alone is measured.
void Settle()
{
    QDeadlineTimer settled(300);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until every frame has received `size` bytes more than it had and shown
// them, while the writers send. `progress` is called with the bytes received so far.
Result Flood(const std::vector<TfrmMonitor *> &frames, qint64 size,
             const std::function<void(std::vector<std::unique_ptr<FloodPeer::TWriter>> &)> &start,
             const std::function<void(qint64)> &progress = {})
{
    std::vector<qint64> receivedBefore;
    qint64 skippedBefore = 0;
    for (TfrmMonitor *frame : frames) {
        // As a user clears the terminal between tests: each run starts from a blank one,
        // whatever escape sequences the last run left it in.
        frame->Ui().apdTerminal->ClearAll();
        receivedBefore.push_back(frame->ReceivedBytes());
        skippedBefore += frame->ReceiveSkippedBytes();
    }
    const auto received = [&] {
        qint64 least = std::numeric_limits<qint64>::max();
        qint64 all = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const qint64 got = frames[i]->ReceivedBytes() - receivedBefore[i];
            least = std::min(least, got);
            all += got;
        }
        return std::pair(least, all);
    };
    const auto pending = [&] {
        qsizetype waiting = 0;
        for (TfrmMonitor *frame : frames)
            waiting += frame->ReceivePending();
        return waiting;
    };

    Settle();
    TStallProbe probe(frames.front());
    QEventLoop loop;
    QDeadlineTimer deadline(600000);
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        const qint64 least = received().first;
        if (progress)
            progress(least);
        if ((least >= size && pending() == 0) || deadline.hasExpired())
            loop.quit();
    });

    const double cpuBefore = CpuSeconds();
    std::vector<std::unique_ptr<FloodPeer::TWriter>> writers;
    probe.Start();
    check.start();
    start(writers);
    loop.exec();
    probe.Stop();
    check.stop();
    Result result;
    result.wall = probe.Seconds();
    for (auto &writer : writers)
        writer->Join();
    double writerCpu = 0;
    for (auto &writer : writers)
        writerCpu += writer->CpuSeconds();
    result.cpu = CpuSeconds() - cpuBefore - writerCpu;
    result.received = received().second;
    for (TfrmMonitor *frame : frames)
        result.skipped += frame->ReceiveSkippedBytes();
    result.skipped -= skippedBefore;
    result.stallMs = probe.LongestMs();
    result.busyMs = probe.BusiestMs();
    result.over16 = probe.Over16();
    result.over100 = probe.Over100();
    result.inputMs = probe.InputMs();
    return result;
}

// Writes `block` repeatedly to the far end of a pty pair until `size` bytes are out.
std::unique_ptr<FloodPeer::TWriter> PtyWriter(const PtyPair &pty, const QByteArray &block,
                                              qint64 size)
{
    const QByteArray device = QFile::encodeName(pty.deviceB());
    return std::make_unique<FloodPeer::TWriter>(
        [device] { return ::open(device.constData(), O_WRONLY | O_NOCTTY); }, block,
        (size + block.size() - 1) / block.size());
}

void ShowAllViews(TfrmMonitor &frame)
{
    frame.Ui().chkTrMonitor->setChecked(true);
    frame.Ui().chkHexMonitor->setChecked(true);
    frame.Ui().chkGridMonitor->setChecked(true);
}

// A frame on the serial port `COM<tag + 1>` of the pty pair, all views on.
std::unique_ptr<TfrmMonitor> SerialFrame(int tag, QWidget *parent = nullptr)
{
    auto frame = std::make_unique<TfrmMonitor>(tag, parent);
    frame->resize(TMonitorUi::FrameWidth, 765);
    frame->show();
    frame->InitMonitor();
    if (!frame->Link().portCom->Open()) {
        std::fprintf(stderr, "port did not open\n");
        std::exit(1);
    }
    ShowAllViews(*frame);
    return frame;
}

// Whether FLOOD_ROWS, if set, names the row as views/data among its comma-separated rows.
bool RowWanted(const char *views, const char *data)
{
    const QByteArray rows = qgetenv("FLOOD_ROWS");
    return rows.isEmpty() || rows.split(',').contains(QByteArray(views) + '/' + data);
}

// Maps COM1 to the pty pair's first end and makes it Monitor A's port.
bool MapPty(const PtyPair &pty)
{
    if (!pty.isReady()) {
        std::fprintf(stderr, "socat pty pair not available\n");
        return false;
    }
    QFile ini(PrjInfo->IniFileName());
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[ports]\nCOM1=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=1\n");
    return true;
}

int RunPty(qint64 megabytes)
{
    const qint64 size = megabytes * MiB;
    PtyPair pty;
    if (!MapPty(pty))
        return 1;
    int status = 0;
    auto frame = SerialFrame(0);
    std::printf("monitor receive flood over a pty, %lld MB per run\n",
                static_cast<long long>(megabytes));
    PrintHeader();
    struct TViews
    {
        const char *name;
        bool terminal;
        bool hexAndGrid;
    };
    for (const TViews views :
         {TViews{"3", false, true}, TViews{"all", true, true}, TViews{"text+term", true, false}}) {
        // The terminal view watches the port by itself; detached, the figures are the receive
        // path's own.
        frame->Ui().apdTerminal->SetComPort(
            views.terminal ? static_cast<TApdCustomComPort *>(frame->Link().portCom) : nullptr);
        frame->Ui().chkHexMonitor->setChecked(views.hexAndGrid);
        frame->Ui().chkGridMonitor->setChecked(views.hexAndGrid);
        for (const char *data : {"text", "binary", "mixed"}) {
            if (!RowWanted(views.name, data))
                continue;
            const QByteArray block = data == std::string_view("text") ? TextBlock()
                : data == std::string_view("binary")                  ? BinaryBlock()
                                                                      : FloodPeer::MixedBlock();
            const Result r = Flood({frame.get()}, size, [&](auto &writers) {
                writers.push_back(PtyWriter(pty, block, size));
            });
            PrintRow(views.name, data, r);
            if (r.received < size)
                status = 2;
        }
    }
    frame->SaveSettings();
    return status;
}

int RunTcp(qint64 megabytes)
{
    {
        QFile ini(PrjInfo->IniFileName());
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[comport0]\nTcp port=0\n");
    }
    TfrmMonitor frame(0);
    frame.resize(TMonitorUi::FrameWidth, 765);
    frame.show();
    frame.InitMonitor();
    ShowAllViews(frame);
    frame.Ui().radWinSock->setChecked(true);
    frame.Ui().chkServerMode->setChecked(true);
    const quint16 port = frame.Link().portSock->ListenPort();
    if (port == 0) {
        std::fprintf(stderr, "the monitor does not listen\n");
        return 1;
    }
    std::printf("server-mode monitor flooded over loopback TCP, every view on, %lld MB per run\n",
                static_cast<long long>(megabytes));
    PrintHeader();
    int status = 0;
    for (bool mixed : {false, true}) {
        const qint64 size = megabytes * MiB;
        const QByteArray block = mixed ? FloodPeer::MixedBlock() : QByteArray(MiB, 'A');
        const QByteArray wire = TTelnetCodec::Encode(block);
        const Result r = Flood({&frame}, size, [&](auto &writers) {
            writers.push_back(std::make_unique<FloodPeer::TWriter>(
                [port] { return FloodPeer::ConnectLoopback(port); }, wire, megabytes));
        });
        PrintRow("all", mixed ? "mixed" : "A", r);
        if (r.received < size)
            status = 2;
        // The peer has gone; the server listens for the next.
        QDeadlineTimer gone(5000);
        while (frame.Link().portSock->PeerConnected() && !gone.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    frame.SaveSettings();
    return status;
}

int RunBoth(qint64 megabytes)
{
    const qint64 size = megabytes * MiB;
    PtyPair ptyA;
    PtyPair ptyB;
    if (!ptyA.isReady() || !ptyB.isReady()) {
        std::fprintf(stderr, "socat pty pair not available\n");
        return 1;
    }
    {
        QFile ini(PrjInfo->IniFileName());
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[ports]\nCOM1=" + ptyA.deviceA().toUtf8() + "\nCOM2=" + ptyB.deviceA().toUtf8()
                  + "\n[comport0]\nPort num=1\n[comport1]\nPort num=2\n");
    }
    // Side by side, as in the main window.
    QWidget window;
    auto frameA = SerialFrame(0, &window);
    auto frameB = SerialFrame(1, &window);
    frameB->move(TMonitorUi::FrameWidth, 0);
    window.resize(2 * TMonitorUi::FrameWidth, 765);
    window.show();
    std::printf("Monitor A and Monitor B flooded from two pty pairs at once, every view on, "
                "%lld MB each per run\n",
                static_cast<long long>(megabytes));
    PrintHeader();
    int status = 0;
    for (bool text : {true, false}) {
        const QByteArray block = text ? TextBlock() : BinaryBlock();
        const Result r = Flood({frameA.get(), frameB.get()}, size, [&](auto &writers) {
            writers.push_back(PtyWriter(ptyA, block, size));
            writers.push_back(PtyWriter(ptyB, block, size));
        });
        PrintRow("all", text ? "text" : "binary", r);
        if (r.received < 2 * size)
            status = 2;
    }
    frameA->SaveSettings();
    frameB->SaveSettings();
    return status;
}

int RunLong(qint64 megabytes)
{
    const qint64 size = megabytes * MiB;
    PtyPair pty;
    if (!MapPty(pty))
        return 1;
    auto frame = SerialFrame(0);
    std::printf("long pty flood of mixed data, every view on, %lld MB\n",
                static_cast<long long>(megabytes));
    std::printf("%10s %10s %10s\n", "MiB", "RSS KiB", "peak KiB");
    qint64 nextReport = 128 * MiB;
    const Result r = Flood(
        {frame.get()}, size,
        [&](auto &writers) { writers.push_back(PtyWriter(pty, FloodPeer::MixedBlock(), size)); },
        [&](qint64 received) {
            while (received >= nextReport) {
                std::printf("%10lld %10ld %10ld\n", static_cast<long long>(nextReport / MiB),
                            RssKiB(), PeakRssKiB());
                std::fflush(stdout);
                nextReport += 128 * MiB;
            }
        });
    PrintHeader();
    PrintRow("all", "mixed", r);
    frame->SaveSettings();
    return r.received < size ? 2 : 0;
}

// With FLOOD_TRACE set, names every event that took longer than 8 ms to handle.
class TTracingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!FTrace)
            return QApplication::notify(receiver, event);
        // Named before the event is handled: it may delete its receiver (a deferred delete).
        const char *const className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        const bool done = QApplication::notify(receiver, event);
        if (clock.nsecsElapsed() > 8000000)
            std::fprintf(stderr, "  event %d to %s %s took %.1f ms\n", type, className,
                         qPrintable(name), double(clock.nsecsElapsed()) / 1e6);
        return done;
    }

private:
    bool FTrace = qEnvironmentVariableIsSet("FLOOD_TRACE");
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int arg = 1;
    QByteArray mode = "pty";
    if (arg < argc && !QByteArray(argv[arg]).isEmpty() && !std::isdigit(argv[arg][0]))
        mode = argv[arg++];
    const qint64 defaultMegabytes = mode == "tcp" ? 100 : mode == "long" ? 1024 : 8;
    const qint64 megabytes = arg < argc ? QByteArray(argv[arg]).toLongLong() : defaultMegabytes;

    QTemporaryDir home;
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    TTracingApplication app(argc, argv);
    auto info = std::make_unique<TkvPrjInfo>();
    PrjInfo = info.get();

    int status = 0;
    if (mode == "pty")
        status = RunPty(megabytes);
    else if (mode == "tcp")
        status = RunTcp(megabytes);
    else if (mode == "both")
        status = RunBoth(megabytes);
    else if (mode == "long")
        status = RunLong(megabytes);
    else {
        std::fprintf(stderr, "usage: bench_monitor_flood [pty|tcp|both|long] [MB]\n");
        status = 1;
    }
    std::printf("peak memory: %ld KiB\n", PeakRssKiB());
    PrjInfo = nullptr;
    return status;
}
