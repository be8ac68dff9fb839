#include "core/ReceiveRecord.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace {

qsizetype MaxChunksFor(qint64 capacity)
{
    // A chunk descriptor costs about as much as 32 bytes of data.
    return qsizetype(std::max<qint64>(1024, capacity / 32));
}

} // namespace

TReceiveRecord::TReceiveRecord(qint64 capacity)
    : FCapacity(std::max<qint64>(1, capacity)),
      FMaxChunks(MaxChunksFor(FCapacity))
{
}

void TReceiveRecord::SetCapacity(qint64 capacity)
{
    capacity = std::max<qint64>(1, capacity);
    if (capacity == FCapacity)
        return;
    const qint64 keepFrom = std::max(FBegin, FEnd - capacity);
    std::vector<char> data(size_t(FEnd > capacity ? capacity : FEnd));
    TRecordSpan spans[2];
    const int n = Spans(keepFrom, FEnd, spans);
    for (int i = 0; i < n; ++i) {
        for (qint64 done = 0; done < spans[i].FSize;) {
            const qint64 pos = (spans[i].FOffset + done) % capacity;
            const qint64 run = std::min(spans[i].FSize - done, capacity - pos);
            std::memcpy(data.data() + pos, spans[i].FData + done, size_t(run));
            done += run;
        }
    }
    FData.swap(data);
    FCapacity = capacity;
    FMaxChunks = MaxChunksFor(capacity);
    DropChunksBefore(keepFrom);
    while (qsizetype(FChunks.size()) > FMaxChunks)
        DropChunksBefore(FChunks.front().End());
}

void TReceiveRecord::Append(const char *data, qint64 size, TRecordDirection direction,
                            qint64 timeMs)
{
    if (size <= 0)
        return;
    if (timeMs < 0)
        timeMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 newEnd = FEnd + size;
    const auto storage = qint64(FData.size());
    if (storage < FCapacity && newEnd > storage) {
        // Growing keeps every byte where it is: below the capacity, o % capacity is o. The
        // whole capacity is reserved at once, exactly (the ring's memory must not overshoot
        // it): only address space until written, and no copy of the held bytes later, which
        // under a flood would hold up the window for a moment at every doubling.
        if (qint64(FData.capacity()) < FCapacity)
            FData.reserve(size_t(FCapacity));
        FData.resize(size_t(std::min(newEnd, FCapacity)));
    }
    const qint64 toWrite = std::min(size, FCapacity);
    Write(newEnd - toWrite, data + (size - toWrite), toWrite);

    if (!FChunks.empty() && FChunks.back().FDirection == direction
        && FChunks.back().FTimeMs == timeMs && FChunks.back().End() == FEnd)
        FChunks.back().FSize += size;
    else
        FChunks.push_back({FEnd, size, timeMs, direction});
    FEnd = newEnd;
    DropChunksBefore(std::max(FBegin, FEnd - FCapacity));
    while (qsizetype(FChunks.size()) > FMaxChunks)
        DropChunksBefore(FChunks.front().End());
}

void TReceiveRecord::Clear()
{
    FChunks.clear();
    FBegin = FEnd;
}

void TReceiveRecord::Write(qint64 offset, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 pos = offset % FCapacity;
        const qint64 run = std::min(size, FCapacity - pos);
        std::memcpy(FData.data() + pos, data, size_t(run));
        offset += run;
        data += run;
        size -= run;
    }
}

void TReceiveRecord::DropChunksBefore(qint64 offset)
{
    FBegin = std::max(FBegin, offset);
    while (!FChunks.empty() && FChunks.front().End() <= FBegin)
        FChunks.pop_front();
    if (FChunks.empty())
        FBegin = FEnd;
}

qsizetype TReceiveRecord::ChunkAt(qint64 offset) const
{
    if (!Holds(offset))
        return -1;
    const auto it = std::upper_bound(
        FChunks.begin(), FChunks.end(), offset,
        [](qint64 o, const TRecordChunk &chunk) { return o < chunk.FOffset; });
    return qsizetype(it - FChunks.begin()) - 1;
}

qint64 TReceiveRecord::TimeAt(qint64 offset) const
{
    const qsizetype i = ChunkAt(offset);
    return i < 0 ? -1 : Chunk(i).FTimeMs;
}

int TReceiveRecord::Spans(qint64 from, qint64 to, TRecordSpan out[2]) const
{
    from = std::max(from, FBegin);
    to = std::min(to, FEnd);
    if (from >= to)
        return 0;
    const qint64 pos = from % FCapacity;
    // Only a storage of full capacity wraps; below it every held offset is below its size.
    const qint64 first = std::min(to - from, qint64(FData.size()) - pos);
    out[0] = {FData.data() + pos, first, from};
    if (first == to - from)
        return 1;
    out[1] = {FData.data(), to - from - first, from + first};
    return 2;
}

QByteArray TReceiveRecord::Bytes(qint64 from, qint64 to) const
{
    TRecordSpan spans[2];
    const int n = Spans(from, to, spans);
    QByteArray out;
    if (n == 0)
        return out;
    out.reserve(qsizetype(spans[0].FSize + (n == 2 ? spans[1].FSize : 0)));
    for (int i = 0; i < n; ++i)
        out.append(spans[i].FData, qsizetype(spans[i].FSize));
    return out;
}

qint64 TReceiveRecord::MemoryBytes() const
{
    // std::deque allocates in blocks; count its elements, which is what grows.
    return qint64(FData.capacity()) + qint64(FChunks.size()) * qint64(sizeof(TRecordChunk));
}
