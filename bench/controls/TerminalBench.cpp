// Feeds three floods through TTerminalEngine alone and through TAdTerminal (offscreen, a paint
// grabbed every 16 ms), and prints MB/s and CPU-seconds per MB: plain text in CR LF lines, the
// same with escape sequences among the text, and the monitor benchmarks' mixed data (text
// without line ends, a quarter random bytes: escapes, controls and code page 949 pairs).
// Arguments: [MiB, default 32] [chunk bytes, default 4096]. TERMINAL_FLOODS=mixed (or a list
// such as plain,ansi) runs only those floods, e.g. under callgrind.

#include "bench/ports/FloodPeer.h"
#include "controls/TerminalView.h"
#include "ports/TerminalEngine.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string_view>

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Lines of 0 to 39 printable characters ended by CR LF; with escapes, one character in 16 is
// an escape sequence instead.
QByteArray Flood(qint64 size, bool escapes)
{
    static const char *const sequences[] = {
        "\x1b[1m",   "\x1b[0m", "\x1b[31m",      "\x1b[42m", "\x1b[7m", "\x1b[4m", "\x1b[K",
        "\x1b[2;5H", "\x1b[H",  "\x1b[1;33;44m", "\x1b[3C",  "\x1b[2A", "\x1b[m",
    };
    std::mt19937 random(20261216);
    QByteArray data;
    data.reserve(size + 128);
    while (data.size() < size) {
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i) {
            if (escapes && random() % 16 == 0)
                data += sequences[random() % std::size(sequences)];
            else
                data += char(0x20 + random() % 95);
        }
        data += "\r\n";
    }
    data.truncate(size);
    return data;
}

void Report(const char *what, qint64 bytes, double wall, double cpu, const char *extra = "")
{
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("%-14s %8.1f MB %10.1f MB/s %10.4f CPU-s/MB %s\n", what, mb,
                wall > 0 ? mb / wall : 0.0, cpu / mb, extra);
}

void Run(const char *what, const QByteArray &data, qsizetype chunk,
         const std::function<void(const QByteArray &)> &feed,
         const std::function<void()> &tick = {})
{
    QElapsedTimer clock;
    const double cpuBefore = CpuSeconds();
    clock.start();
    qint64 lastTick = 0;
    int ticks = 0;
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        feed(QByteArray::fromRawData(data.constData() + at, std::min(chunk, data.size() - at)));
        if (tick && clock.elapsed() - lastTick >= 16) {
            tick();
            lastTick = clock.elapsed();
            ++ticks;
        }
    }
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    char extra[64] = "";
    if (tick)
        std::snprintf(extra, sizeof extra, "(%d paints)", ticks);
    Report(what, data.size(), wall, cpu, extra);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 32;
    const qsizetype chunk = argc > 2 ? QByteArray(argv[2]).toLongLong() : 4096;
    std::printf("terminal flood in %lld-byte chunks\n", qint64(chunk));
    const qint64 size = megabytes * 1024 * 1024;
    const QList<QByteArray> wanted = qEnvironmentVariableIsEmpty("TERMINAL_FLOODS")
        ? QList<QByteArray>()
        : qgetenv("TERMINAL_FLOODS").split(',');
    for (const char *kind : {"plain", "ansi", "mixed"}) {
        if (!wanted.isEmpty() && !wanted.contains(kind))
            continue;
        QByteArray data;
        if (kind == std::string_view("mixed")) {
            const QByteArray block = FloodPeer::MixedBlock();
            while (data.size() < size)
                data += block;
            data.truncate(size);
        } else {
            data = Flood(size, kind == std::string_view("ansi"));
        }
        const QByteArray engineName = QByteArray(kind) + " engine";
        const QByteArray viewName = QByteArray(kind) + " view";

        TTerminalEngine engine;
        Run(engineName.constData(), data, chunk, [&](const QByteArray &bytes) {
            engine.Feed(bytes);
            engine.TakeDamage();
        });

        TAdTerminal view;
        Run(
            viewName.constData(), data, chunk,
            [&](const QByteArray &bytes) { view.WriteBytes(bytes); }, [&] { view.grab(); });
    }
    return 0;
}
