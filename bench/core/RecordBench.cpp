// The record of the line and its capture to file: append throughput and memory of the ring
// (flat once it fills), search over a full 64 MiB ring, and capture throughput raw and as a hex
// dump. Prints its figures.
#include "core/ReceiveRecord.h"
#include "core/RecordFind.h"
#include "ports/CaptureFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A double, so that byte counts divide into fractional MiB.
constexpr double MiB = 1024.0 * 1024.0;

// Reads the second field of /proc/self/statm, the resident pages, and multiplies by 4096. For
// "9000 2560 …" it gives 2560 * 4096 / MiB = 10 MiB. It returns -1 when the file cannot be read or
// has under two fields.
double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / MiB : -1;
}

QByteArray RandomText(qsizetype size, quint32 seed)
{
    // Printable text with line ends, as a device would send; no "OK" in it by chance.
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char('a' + random.bounded(26));
    // A newline at 80, 161, 242 and so on: lines of 80 letters each.
    for (qsizetype i = 80; i < size; i += 81)
        out[i] = '\n';
    return out;
}

// Appends 256 MiB in equal chunks. The first time EndOffset reaches Capacity, it records the
// record's memory, the RSS and the elapsed time. The "once full" rate divides the bytes after that
// point, total − Capacity, by the time after it.
void BenchAppend(qsizetype chunkSize)
{
    TReceiveRecord record;
    const QByteArray chunk = RandomText(chunkSize, 1);
    const qint64 total = qint64(256) * 1024 * 1024;
    QElapsedTimer timer;
    timer.start();
    qint64 memoryAtFull = 0;
    double rssAtFull = 0;
    qint64 fullNs = 0;
    // Starts at 1 and rises per chunk, so each append gets its own timestamp.
    qint64 time = 1;
    for (qint64 done = 0; done < total; done += chunkSize) {
        record.Append(chunk, TRecordDirection::Received, time++);
        if (memoryAtFull == 0 && record.EndOffset() >= record.Capacity()) {
            memoryAtFull = record.MemoryBytes();
            rssAtFull = ResidentMiB();
            fullNs = timer.nsecsElapsed();
        }
    }
    const qint64 ns = timer.nsecsElapsed();
    const double seconds = double(ns) / 1e9;
    std::printf("append %5lld-byte chunks: %5.0f MB/s overall, %5.0f MB/s once full; record memory "
                "at full %.1f MiB, after "
                "256 MiB %.1f MiB; RSS %.1f -> %.1f MiB; chunks held %lld\n",
                qlonglong(chunkSize), total / MiB / seconds,
                (total - record.Capacity()) / MiB / (double(ns - fullNs) / 1e9), memoryAtFull / MiB,
                record.MemoryBytes() / MiB, rssAtFull, ResidentMiB(),
                qlonglong(record.ChunkCount()));
}

void BenchFind()
{
    TReceiveRecord record;
    // Fill past the capacity so that the ring has wrapped.
    const QByteArray text = RandomText(1460 * 64, 2);
    qint64 time = 1;
    qint64 planted = 0;
    // Stops 10 MiB past capacity. Each "OK\r\n" is counted only if it lands beyond the first 10
    // MiB plus its own 4 bytes. Those are the plants the ring still holds, give or take the final
    // append.
    while (record.EndOffset() < record.Capacity() + 10 * 1024 * 1024) {
        record.AppendReceived(text, time++);
        if (time % 97 == 0) {
            record.AppendReceived("OK\r\n", time++);
            if (record.EndOffset() > 10 * 1024 * 1024 + 4)
                ++planted;
        }
    }
    // The single letter "x" occurs about once in 26 bytes, so its line shows whether the result
    // was cut off by a match limit.
    for (const QByteArray &notation :
         {QByteArray("OK^M^J"), QByteArray("{0d 0a}"), QByteArray("abcdefgh"), QByteArray("x")}) {
        QElapsedTimer timer;
        timer.start();
        const TRecordFindResult result = FindNotation(record, notation);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("find \"%s\" over %.0f MiB: %7.1f ms, %lld matches%s\n", notation.constData(),
                    record.Size() / MiB, ms, qlonglong(result.FMatches.size()),
                    result.FTruncated ? " (limit reached)" : "");
    }
    std::printf("  (about %lld \"OK\\r\\n\" planted in the held range)\n", qlonglong(planted));
}

void BenchCapture(TCaptureFile::TFormat format, const char *name, qint64 total)
{
    // The temporary directory and the capture file in it are removed when this function returns.
    QTemporaryDir dir;
    TCaptureFile capture;
    const QString fileName = dir.filePath(QStringLiteral("capture"));
    if (!capture.Start(fileName, format, false)) {
        std::printf("capture %s: cannot open\n", name);
        return;
    }
    const QByteArray chunk = RandomText(64 * 1024, 3);
    QElapsedTimer timer;
    timer.start();
    qint64 maxQueued = 0;
    for (qint64 done = 0; done < total; done += chunk.size()) {
        capture.AddReceived(chunk);
        maxQueued = std::max(maxQueued, capture.QueuedBytes());
    }
    // Measured before Stop(). The next figure, which includes Stop(), is printed as the rate to
    // disk.
    const double queueSeconds = double(timer.nsecsElapsed()) / 1e9;
    capture.Stop();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("capture %-8s %.0f MiB: %7.0f MB/s to disk (queueing on the caller %.0f MB/s, "
                "queue peak %.0f MiB), file %.0f MiB\n",
                name, total / MiB, total / MiB / seconds, total / MiB / queueSeconds,
                maxQueued / MiB, QFileInfo(fileName).size() / MiB);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchAppend(1460);
    BenchAppend(64);
    BenchFind();
    // The raw capture gets 512 MiB, the hex dump 64 MiB.
    BenchCapture(TCaptureFile::TFormat::Raw, "raw", qint64(512) * 1024 * 1024);
    BenchCapture(TCaptureFile::TFormat::HexDump, "hex dump", qint64(64) * 1024 * 1024);
    return 0;
}
