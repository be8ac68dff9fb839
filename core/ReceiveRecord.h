#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <vector>

// Which way a recorded chunk went.
enum class TRecordDirection : quint8 {
    Received,
    Sent,
};

// One arrival: `FSize` bytes from the running offset `FOffset`, at `FTimeMs` (ms since the
// epoch, UTC).
struct TRecordChunk
{
    qint64 FOffset = 0;
    qint64 FSize = 0;
    qint64 FTimeMs = 0;
    TRecordDirection FDirection = TRecordDirection::Received;

    qint64 End() const { return FOffset + FSize; }
};

// A contiguous piece of the record's storage.
struct TRecordSpan
{
    const char *FData = nullptr;
    qint64 FSize = 0;
    qint64 FOffset = 0;
};

// Everything received, and every frame sent, with its arrival time, in a ring of bounded size.
// Bytes are addressed by a running 64-bit offset over all bytes ever recorded; when the ring is
// full the oldest bytes go and BeginOffset() says where the held data now starts. Memory stays
// flat: the storage never grows beyond the capacity and the chunk list beyond MaxChunks().
class TReceiveRecord
{
public:
    static constexpr qint64 DefaultCapacity = qint64(64) * 1024 * 1024;

    explicit TReceiveRecord(qint64 capacity = DefaultCapacity);

    // Keeps the newest bytes that fit in the new capacity (at least 1).
    void SetCapacity(qint64 capacity);
    qint64 Capacity() const { return FCapacity; }
    // Chunks kept at most: many tiny arrivals must not outgrow the bytes they describe, so past
    // this count the oldest chunks go with their bytes.
    qsizetype MaxChunks() const { return FMaxChunks; }

    // Chunks of one direction arriving within the same millisecond become one chunk: nothing
    // that a lookup can tell apart is lost. `timeMs` < 0 means now.
    void Append(const char *data, qint64 size, TRecordDirection direction, qint64 timeMs = -1);
    void Append(const QByteArray &data, TRecordDirection direction, qint64 timeMs = -1)
    {
        Append(data.constData(), data.size(), direction, timeMs);
    }
    void AppendReceived(const QByteArray &data, qint64 timeMs = -1)
    {
        Append(data, TRecordDirection::Received, timeMs);
    }
    void AppendSent(const QByteArray &data, qint64 timeMs = -1)
    {
        Append(data, TRecordDirection::Sent, timeMs);
    }
    // Forgets the held bytes; offsets keep running so that earlier offsets stay unique.
    void Clear();

    qint64 BeginOffset() const { return FBegin; }
    qint64 EndOffset() const { return FEnd; }
    qint64 Size() const { return FEnd - FBegin; }
    bool Holds(qint64 offset) const { return offset >= FBegin && offset < FEnd; }

    // Held chunks, oldest first; the first may have lost its head to the ring (its held part
    // starts at BeginOffset()).
    qsizetype ChunkCount() const { return qsizetype(FChunks.size()); }
    const TRecordChunk &Chunk(qsizetype index) const { return FChunks[size_t(index)]; }
    // Index of the chunk holding `offset`, or -1 when the offset is not held.
    qsizetype ChunkAt(qint64 offset) const;
    // Arrival time of the byte at `offset`, or -1 when the offset is not held.
    qint64 TimeAt(qint64 offset) const;

    // The held bytes of [from, to), clipped to what is held.
    QByteArray Bytes(qint64 from, qint64 to) const;
    // The held bytes of [from, to) as at most two contiguous spans (two when they cross the
    // ring's wrap); clipped to what is held. Valid until the next change of the record.
    int Spans(qint64 from, qint64 to, TRecordSpan out[2]) const;

    // Heap bytes in use, for the benchmarks.
    qint64 MemoryBytes() const;

private:
    void Write(qint64 offset, const char *data, qint64 size);
    void DropChunksBefore(qint64 offset);

    qint64 FCapacity;
    qsizetype FMaxChunks;
    qint64 FBegin = 0;
    qint64 FEnd = 0;
    // Byte at offset o lives at o % FCapacity. Until the ring first fills the storage grows
    // lazily, and then every held offset is below its size.
    std::vector<char> FData;
    std::deque<TRecordChunk> FChunks;
};
