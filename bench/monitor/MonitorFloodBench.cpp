// Floods a monitor frame's serial port through a pty pair and prints what the receive path
// costs: CPU-seconds per MB received, peak memory, and how late input events were served.
//
//   bench_monitor_flood [MB per run, default 8]

#include "controls/TerminalView.h"
#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "ports/SerialPort.h"
#include "tests/support/PtyPair.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray Pattern(bool text, qint64 size)
{
    QByteArray block;
    if (text) {
        for (int line = 0; block.size() < 65536; ++line)
            block += "line " + QByteArray::number(line)
                + ": the quick brown fox jumps over the lazy dog\r\n";
    } else {
        for (int i = 0; i < 65536; ++i)
            block += char(i % 251);
    }
    QByteArray data;
    data.reserve(size);
    while (data.size() < size)
        data += block;
    data.truncate(size);
    return data;
}

struct Result
{
    qint64 received = 0;
    qint64 skipped = 0;
    double cpu = 0;
    double wall = 0;
    qint64 maxLatencyMs = 0;
};

Result Run(TfrmMonitor &frame, const PtyPair &pty, const QString &dataFile, qint64 size)
{
    const qint64 receivedBefore = frame.ReceivedBytes();
    auto received = [&] { return frame.ReceivedBytes() - receivedBefore; };
    const qint64 skippedBefore = frame.ReceiveSkippedBytes();

    // An input event every 10 ms; how late each one is served.
    qint64 maxLatency = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 posted = clock.elapsed();
        QMetaObject::invokeMethod(
            &frame, [&, posted] { maxLatency = std::max(maxLatency, clock.elapsed() - posted); },
            Qt::QueuedConnection);
    });

    const double cpuBefore = CpuSeconds();
    QProcess writer;
    writer.setStandardInputFile(dataFile);
    writer.setStandardOutputFile(pty.deviceB(), QIODevice::Append);
    writer.start(u"cat"_s, {});
    ticker.start();
    QDeadlineTimer deadline(120000);
    while ((received() < size || frame.ReceivePending() > 0) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ticker.stop();
    Result result;
    result.cpu = CpuSeconds() - cpuBefore;
    result.wall = double(clock.elapsed()) / 1000.0;
    result.received = received();
    result.skipped = frame.ReceiveSkippedBytes() - skippedBefore;
    result.maxLatencyMs = maxLatency;
    writer.waitForFinished(5000);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 8;
    const qint64 size = megabytes * 1024 * 1024;

    QTemporaryDir home;
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    auto info = std::make_unique<TkvPrjInfo>();
    PrjInfo = info.get();

    PtyPair pty;
    if (!pty.isReady()) {
        std::fprintf(stderr, "socat pty pair not available\n");
        return 1;
    }
    {
        QFile ini(info->IniFileName());
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[ports]\nCOM1=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=1\n");
    }
    int status = 0;
    {
        TfrmMonitor frame(0);
        frame.resize(TMonitorUi::FrameWidth, 765);
        frame.show();
        frame.InitMonitor();
        if (!frame.Link().portCom->Open()) {
            std::fprintf(stderr, "port did not open\n");
            return 1;
        }
        frame.Ui().chkTrMonitor->setChecked(true);
        frame.Ui().chkHexMonitor->setChecked(true);
        frame.Ui().chkGridMonitor->setChecked(true);

        std::printf("monitor receive flood, text, hex and grid views on, %lld MB per run\n",
                    megabytes);
        std::printf("%-10s %-8s %8s %9s %10s %8s %13s\n", "terminal", "data", "MB", "skipped",
                    "CPU-s/MB", "MB/s", "max input ms");
        for (bool terminal : {false, true}) {
            // The terminal view watches the port by itself; detached, the figures are the
            // receive path's own.
            frame.Ui().apdTerminal->SetComPort(
                terminal ? static_cast<TApdCustomComPort *>(frame.Link().portCom) : nullptr);
            for (bool text : {true, false}) {
                const QString file = home.filePath(text ? u"text.bin"_s : u"binary.bin"_s);
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly))
                    return 1;
                out.write(Pattern(text, size));
                out.close();
                const Result r = Run(frame, pty, file, size);
                const double mb = double(r.received) / (1024.0 * 1024.0);
                std::printf("%-10s %-8s %8.1f %8.1f%% %10.4f %8.1f %13lld\n",
                            terminal ? "attached" : "detached", text ? "text" : "binary", mb,
                            100.0 * double(r.skipped) / double(std::max<qint64>(1, r.received)),
                            mb > 0 ? r.cpu / mb : 0.0, r.wall > 0 ? mb / r.wall : 0.0,
                            r.maxLatencyMs);
                if (r.received < size)
                    status = 2;
            }
        }
        frame.SaveSettings();
    }
    std::printf("peak memory: %ld KiB\n", PeakRssKiB());
    PrjInfo = nullptr;
    return status;
}
