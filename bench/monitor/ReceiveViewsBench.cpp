// Feeds 64 MiB of mixed received data (printable runs, control bytes, Korean characters;
// chunks of 1 to 4096 bytes) through the receive views with all three views on, at their
// size in the monitor, and paints the views as the screen would, about 60 times a second of
// processing time. Prints throughput, the slowest calls and memory.
//
// In code page 65001 the data is UTF-8 (Korean, accented letters, an emoji now and then),
// which the text view shows as text, with sequences split across chunks.
//
// Usage: bench_crt [MiB] [949|65001]

#include "controls/KvCrtPanel.h"
#include "controls/StringGrid.h"
#include "monitor/ReceiveViews.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of this thread: on a busy machine the wall clock also counts other processes.
Clock::duration CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

long RssKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long MaxRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Characters of the UTF-8 data besides ASCII: Korean, accented letters, an emoji.
const char *const Utf8Characters[] = {
    "\xED\x95\x9C", "\xEA\xB8\x80", "\xEA\xB0\x80", "\xEB\x82\x98", "\xEB\x8B\xA4",
    "\xEB\x9D\xBC", "\xC3\xA9",     "\xC3\xBC",     "\xC3\xB1",     "\xF0\x9F\x98\x80",
};

// 8 MiB of received data, cycled through: runs of text, control bytes, Korean text.
QByteArray MixedData(QRandomGenerator &random, bool utf8)
{
    static const char korean[] = "\xC7\xD1\xB1\xDB\xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3";
    QByteArray data;
    data.reserve(8 << 20);
    while (data.size() < (8 << 20)) {
        switch (random.bounded(4)) {
        case 0:
        case 1:
            for (int n = random.bounded(1, 80); n > 0; --n)
                data += char(random.bounded(32, 127));
            break;
        case 2:
            for (int n = random.bounded(1, 6); n > 0; --n)
                data += "\r\n\t\x00\x1b\x7f\xff"[random.bounded(7)];
            break;
        default:
            for (int n = random.bounded(1, 10); n > 0; --n) {
                if (utf8) {
                    data += Utf8Characters[random.bounded(int(std::size(Utf8Characters)))];
                    continue;
                }
                const int k = 2 * random.bounded(6);
                data += korean[k];
                data += korean[k + 1];
            }
        }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 total = qint64(argc > 1 ? std::atoi(argv[1]) : 64) << 20;
    const bool utf8 = argc > 2 && std::atoi(argv[2]) == int(TCodePage::Utf8);

    TkvCrtPanel crtTR;
    TkvCrtPanel crtHex;
    TStringGrid grdSnap(501, 3);
    crtTR.resize(367, 250);
    crtHex.resize(367, 250);
    grdSnap.resize(367, 72);
    TReceiveViews views(&crtTR, &crtHex, &grdSnap);
    views.InitViews();
    if (utf8)
        views.SetCodePage(TCodePage::Utf8);
    views.SetTextOn(true);
    views.SetHexOn(true);
    views.SetGridOn(true);

    QRandomGenerator random(1);
    const QByteArray data = MixedData(random, utf8);
    QImage screenTR(crtTR.size(), QImage::Format_RGB32);
    QImage screenHex(crtHex.size(), QImage::Format_RGB32);
    QImage screenGrid(grdSnap.size(), QImage::Format_RGB32);
    Clock::duration slowestPaint[3]{};
    const auto paintScreen = [&] {
        QWidget *widgets[3] = {&crtTR, &crtHex, &grdSnap};
        QImage *images[3] = {&screenTR, &screenHex, &screenGrid};
        for (int i = 0; i < 3; ++i) {
            const Clock::duration before = CpuNow();
            widgets[i]->render(images[i]);
            slowestPaint[i] = std::max(slowestPaint[i], CpuNow() - before);
        }
    };
    paintScreen();
    std::fill(std::begin(slowestPaint), std::end(slowestPaint),
              Clock::duration{}); // the first paint loads fonts

    const long rssStart = RssKiB();
    long rssAfterFirst8 = 0;
    qint64 fed = 0;
    qsizetype offset = 0;
    qint64 calls = 0;
    qint64 frames = 0;
    Clock::duration inViews{};
    Clock::duration inPaint{};
    Clock::duration slowestCall{};
    Clock::duration slowest4k{};
    Clock::duration slowestCpu4k{};
    Clock::duration slowestFrame{};
    Clock::duration sinceFrame{};
    const Clock::time_point start = Clock::now();
    const Clock::duration cpuStart = CpuNow();
    while (fed < total) {
        // Every 8th chunk is a full 4 KiB; the others are of any size up to that.
        qsizetype size = calls % 8 == 0 ? 4096 : random.bounded(1, 4097);
        size = std::min<qsizetype>({size, data.size() - offset, qsizetype(total - fed)});
        const QByteArray chunk = QByteArray::fromRawData(data.constData() + offset, size);
        offset = (offset + size) % data.size();

        const Clock::time_point before = Clock::now();
        const Clock::duration cpuBefore = CpuNow();
        views.ShowReceivedData(chunk);
        const Clock::duration took = Clock::now() - before;
        const Clock::duration cpuTook = CpuNow() - cpuBefore;
        inViews += took;
        sinceFrame += took;
        slowestCall = std::max(slowestCall, took);
        if (size == 4096) {
            slowest4k = std::max(slowest4k, took);
            slowestCpu4k = std::max(slowestCpu4k, cpuTook);
        }
        fed += size;
        ++calls;
        // A transmission clears the grid now and then, so that the grid keeps working.
        if (calls % 64 == 0)
            views.ClearSnapGrid();

        if (sinceFrame >= std::chrono::milliseconds(16)) {
            const Clock::time_point paintStart = Clock::now();
            paintScreen();
            const Clock::duration frame = Clock::now() - paintStart;
            inPaint += frame;
            slowestFrame = std::max(slowestFrame, frame);
            sinceFrame = {};
            ++frames;
        }
        if (rssAfterFirst8 == 0 && fed >= (8 << 20))
            rssAfterFirst8 = RssKiB();
    }
    paintScreen();
    const Clock::duration elapsed = Clock::now() - start;
    const Clock::duration cpu = CpuNow() - cpuStart;
    const long rssEnd = RssKiB();

    const double mb = double(fed) / 1e6;
    std::printf("code page %d: fed %lld MiB in %lld calls (chunks of 1 to 4096 bytes), %lld "
                "screen paints\n",
                utf8 ? 65001 : 949, static_cast<long long>(fed >> 20),
                static_cast<long long>(calls), static_cast<long long>(frames));
    std::printf(
        "throughput: %.1f MB/s of CPU time, %.1f MB/s of wall time (views alone: %.1f MB/s)\n",
        mb / (Ms(cpu) / 1000), mb / (Ms(elapsed) / 1000), mb / (Ms(inViews) / 1000));
    std::printf("CPU per MB: %.4f s; painting the screen: %.1f%% of the time\n",
                Ms(cpu) / 1000 / mb, 100.0 * Ms(inPaint) / Ms(elapsed));
    std::printf(
        "slowest 4 KiB call: %.3f ms CPU, %.3f ms wall; slowest call of any size: %.3f ms wall\n",
        Ms(slowestCpu4k), Ms(slowest4k), Ms(slowestCall));
    std::printf("slowest paint (CPU): text view %.3f ms, hex view %.3f ms, grid %.3f ms\n",
                Ms(slowestPaint[0]), Ms(slowestPaint[1]), Ms(slowestPaint[2]));
    std::printf(
        "memory: max RSS %ld KiB; RSS %ld KiB before, %ld KiB after 8 MiB, %ld KiB at the end "
        "(growth after 8 MiB: %ld KiB)\n",
        MaxRssKiB(), rssStart, rssAfterFirst8, rssEnd, rssEnd - rssAfterFirst8);
    return 0;
}
