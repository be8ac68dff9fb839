/*
 * Keeps a fixed ring of timestamped slots of port traffic and events, and turns them into text
 * only when asked. AddData splits bytes into entries of 16 and AddEvent splits UTF-8 text into
 * entries of 22, marking every entry after an event's first as EventMore. Both take slots from
 * NextSlot, which allocates the ring on first use and overwrites the oldest once it is full.
 * Format walks the live slots oldest first and passes pieces to a sink, which Text and WriteTo
 * share.
 */
#include "ports/TraceLog.h"

#include "core/HexText.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

// A capacity below 1 becomes 1, so the modulo in NextSlot and Format never divides by zero.
TTraceLog::TTraceLog(int capacity)
    : FCapacity(std::max(capacity, 1))
{
}

TTraceLog::TSlot &TTraceLog::NextSlot()
{
    if (FSlots.empty())
        FSlots.resize(size_t(FCapacity));
    TSlot &slot = FSlots[size_t(FNext)];
    // Example: with capacity 3, after four adds FNext is 1 and FCount stays 3, so slot 1 holds the
    // oldest entry.
    FNext = (FNext + 1) % FCapacity;
    FCount = std::min(FCount + 1, FCapacity);
    return slot;
}

void TTraceLog::AddData(TKind direction, QByteArrayView bytes)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const TSlotKind kind = direction == TKind::Write ? TSlotKind::Write : TSlotKind::Read;
    // Example: 40 bytes take entries of 16, 16 and 8 bytes, all stamped with the same time.
    for (qsizetype done = 0; done < bytes.size(); done += BytesPerDataEntry) {
        const auto length = std::min<qsizetype>(BytesPerDataEntry, bytes.size() - done);
        TSlot &slot = NextSlot();
        slot.msecs = now;
        slot.kind = kind;
        slot.length = quint8(length);
        std::memcpy(slot.payload, bytes.data() + done, size_t(length));
    }
}

void TTraceLog::AddEvent(const QString &text)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray utf8 = text.toUtf8();
    qsizetype done = 0;
    // A do-while, so an empty text still takes one Event slot of length zero.
    do {
        const auto length = std::min<qsizetype>(PayloadSize, utf8.size() - done);
        TSlot &slot = NextSlot();
        slot.msecs = now;
        slot.kind = done == 0 ? TSlotKind::Event : TSlotKind::EventMore;
        slot.length = quint8(length);
        std::memcpy(slot.payload, utf8.constData() + done, size_t(length));
        done += length;
    } while (done < utf8.size());
}

// The slots stay allocated; only the position and count go back, so old payloads are no longer
// read.
void TTraceLog::Clear()
{
    FNext = 0;
    FCount = 0;
}

template<typename Sink>
void TTraceLog::Format(Sink &&sink) const
{
    qint64 cachedSecond = -1;
    char secondText[32] = {};
    // Example: capacity 3, FNext 1, FCount 3 gives (1 - 3 + 3) % 3 = 1; adding FCapacity keeps the
    // left operand from going negative.
    const int first = (FNext - FCount + FCapacity) % FCapacity;
    bool lineOpen = false;
    for (int i = 0; i < FCount; ++i) {
        const TSlot &slot = FSlots[size_t((first + i) % FCapacity)];
        if (slot.kind == TSlotKind::EventMore) {
            // A continuation that lost its head to the ring's overwrite stands alone.
            if (!lineOpen)
                sink("+ ", 2);
            sink(slot.payload, slot.length);
            lineOpen = true;
            continue;
        }
        // A line ends only when the next head slot starts, so EventMore payloads land on their
        // event's line.
        if (lineOpen)
            sink("\n", 1);
        const qint64 second = slot.msecs / 1000;
        // strftime runs once per distinct second; entries within the same second reuse secondText.
        if (second != cachedSecond) {
            cachedSecond = second;
            const time_t t = time_t(second);
            tm local{};
            localtime_r(&t, &local);
            std::strftime(secondText, sizeof secondText, "%Y-%m-%d %H:%M:%S", &local);
        }
        char head[64];
        const char mark = slot.kind == TSlotKind::Read ? 'R'
            : slot.kind == TSlotKind::Write            ? 'W'
                                                       : '*';
        const int headLength = std::snprintf(head, sizeof head, "%s.%03d %c", secondText,
                                             int(slot.msecs % 1000), mark);
        sink(head, headLength);
        if (slot.kind == TSlotKind::Event) {
            sink(" ", 1);
            sink(slot.payload, slot.length);
        } else {
            // Three characters per byte: a space, then the byte's code.
            char hex[3 * PayloadSize];
            for (int b = 0; b < slot.length; ++b) {
                hex[3 * b] = ' ';
                PutByteCode(hex + 3 * b + 1, quint8(slot.payload[b]));
            }
            sink(hex, 3 * slot.length);
        }
        lineOpen = true;
    }
    if (lineOpen)
        sink("\n", 1);
}

QByteArray TTraceLog::Text() const
{
    QByteArray text;
    Format([&text](const char *data, qsizetype length) { text.append(data, length); });
    return text;
}

bool TTraceLog::WriteTo(const QString &fileName) const
{
    // The log goes to the current directory, which anyone may have prepared: never write
    // through a link or into a file that is not the user's own. The text goes into a new
    // file of our own (O_EXCL never follows a link) that then takes the name's place.
    const QByteArray path = QFile::encodeName(fileName);
    struct stat existing
    {};
    // A new file gets 0644; an existing one keeps its permission bits.
    mode_t mode = 0644;
    if (::lstat(path.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || existing.st_uid != ::geteuid())
            return false;
        mode = existing.st_mode & 0777;
    } else if (errno != ENOENT) {
        return false;
    }
    QByteArray tempPath = path + ".XXXXXX";
    // mkostemp replaces XXXXXX with a unique suffix and creates the file exclusively.
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(tempPath.constData());
        return false;
    }
    QByteArray chunk;
    constexpr qsizetype ChunkSize = 64 * 1024;
    // The extra 256 bytes leave room for the piece that pushes a chunk past ChunkSize before it is
    // written.
    chunk.reserve(ChunkSize + 256);
    bool ok = true;
    Format([&](const char *data, qsizetype length) {
        chunk.append(data, length);
        if (chunk.size() >= ChunkSize) {
            ok = ok && file.write(chunk) == chunk.size();
            chunk.truncate(0);
        }
    });
    if (!chunk.isEmpty())
        ok = ok && file.write(chunk) == chunk.size();
    // Flush runs even after a failed write, and its own failure also makes the result false.
    ok = file.flush() && ok;
    file.close();
    // rename() replaces the name itself, never what a link planted meanwhile points to.
    if (!ok || ::rename(tempPath.constData(), path.constData()) != 0) {
        ::unlink(tempPath.constData());
        return false;
    }
    return true;
}
