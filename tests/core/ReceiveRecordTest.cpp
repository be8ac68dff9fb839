/*
 * Checks TReceiveRecord, a ring of received and sent bytes addressed by offsets that keep running,
 * grouped into chunks that carry a time and a direction. Tests compare it with Pattern as a model
 * through appends, wraps, capacity changes and clears, and check lookup by offset and the bound on
 * chunk count.
 */
#include "core/ReceiveRecord.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The bytes a simple model of the record would hold: every byte ever appended, by offset.
QByteArray Pattern(qint64 from, qint64 size)
{
    // Each byte depends only on its offset, (offset * 7) % 251, so any held range must equal
    // Pattern of its begin and size; offset 40 gives 280 % 251 = 29.
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char((from + i) * 7 % 251);
    return out;
}

TEST(ReceiveRecord, AppendsChunksWithTimesAndDirections)
{
    TReceiveRecord record(1024);
    record.AppendReceived("abc", 1000);
    record.AppendReceived("de", 1000); // same millisecond: one chunk
    record.AppendSent("XY", 1000);     // other direction: a chunk of its own
    record.AppendReceived("f", 2000);
    record.AppendReceived({}, 3000); // nothing to record
    // The chunks are "abcde" received at 1000, "XY" sent at 1000 and "f" at 2000; the empty append
    // adds none.
    ASSERT_EQ(record.ChunkCount(), 3);
    EXPECT_EQ(record.EndOffset(), 8);
    EXPECT_EQ(record.BeginOffset(), 0);
    EXPECT_EQ(record.Bytes(0, 8), "abcdeXYf");
    EXPECT_EQ(record.Chunk(0).FSize, 5);
    EXPECT_EQ(record.Chunk(1).FDirection, TRecordDirection::Sent);

    const struct
    {
        qint64 offset;
        qsizetype chunk;
        qint64 time;
    } cases[] = {{-1, -1, -1}, {0, 0, 1000}, {4, 0, 1000}, {5, 1, 1000},
                 {6, 1, 1000}, {7, 2, 2000}, {8, -1, -1}};
    // Offsets before 0 or at the end give -1 for both chunk and time; offset 5 is the first byte
    // of the sent chunk.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(record.ChunkAt(c.offset), c.chunk);
        EXPECT_EQ(record.TimeAt(c.offset), c.time);
    }
    EXPECT_EQ(record.Bytes(3, 6), "deX");
    // A range reaching past either end is clipped to the held bytes.
    EXPECT_EQ(record.Bytes(-5, 100), "abcdeXYf");
}

// Random chunk sizes against the plain model, through many wraps of a small ring: the held
// range, its bytes and every chunk's time stay right.
TEST(ReceiveRecord, WrapKeepsTheNewestBytesAndTheirTimes)
{
    for (const qint64 capacity : {1, 7, 64, 1000}) {
        SCOPED_TRACE(capacity);
        TReceiveRecord record(capacity);
        QRandomGenerator random{quint32(capacity)};
        qint64 end = 0;
        QList<std::pair<qint64, qint64>> starts; // offset, time
        for (int step = 0; step < 400; ++step) {
            // Sizes run from 1 to twice the capacity plus one, so single appends often overrun the
            // whole ring.
            const qint64 size = random.bounded(1, int(capacity * 2 + 2));
            record.AppendReceived(Pattern(end, size), step);
            starts.append({end, step});
            end += size;
            ASSERT_EQ(record.EndOffset(), end);
            // Once full, the ring holds exactly the newest capacity bytes.
            ASSERT_EQ(record.BeginOffset(), std::max<qint64>(0, end - capacity));
            ASSERT_EQ(record.Bytes(0, end), Pattern(record.BeginOffset(), record.Size()));
            ASSERT_LE(record.MemoryBytes(), capacity + 64 * qint64(sizeof(TRecordChunk)));
        }
        for (const auto &[offset, time] : starts) {
            // Chunks whose first byte was evicted are skipped; the rest must keep their append
            // time.
            if (record.Holds(offset)) {
                EXPECT_EQ(record.TimeAt(offset), time);
            }
        }
        // The oldest held byte takes the time of the first chunk even when that chunk's start was
        // cut off.
        EXPECT_EQ(record.TimeAt(record.BeginOffset()), record.Chunk(0).FTimeMs);
    }
}

TEST(ReceiveRecord, ChunkLargerThanTheRingKeepsItsTail)
{
    TReceiveRecord record(10);
    record.AppendReceived("0123", 1);
    record.AppendReceived(Pattern(4, 25), 2);
    // 4 + 25 = 29 bytes in a ring of 10 leave offsets 19 to 28, all from the second append, so the
    // first chunk is gone.
    EXPECT_EQ(record.BeginOffset(), 19);
    EXPECT_EQ(record.Bytes(0, 100), Pattern(19, 10));
    ASSERT_EQ(record.ChunkCount(), 1);
    EXPECT_EQ(record.TimeAt(19), 2);
}

TEST(ReceiveRecord, SetCapacityKeepsTheNewestAndOffsets)
{
    TReceiveRecord record(100);
    for (int i = 0; i < 30; ++i)
        record.AppendReceived(Pattern(i * 10, 10), i);
    ASSERT_EQ(record.BeginOffset(), 200);
    // 300 bytes were appended, so shrinking to 35 keeps 265 to 299, and offset 265 lies in the
    // chunk appended at step 26.
    record.SetCapacity(35);
    EXPECT_EQ(record.BeginOffset(), 265);
    EXPECT_EQ(record.Bytes(0, 300), Pattern(265, 35));
    EXPECT_EQ(record.TimeAt(265), 26);
    record.AppendReceived(Pattern(300, 20), 99);
    EXPECT_EQ(record.Bytes(0, 400), Pattern(285, 35));
    // Growing keeps the 35 held bytes; 100 more make 135, offsets 285 to 419.
    record.SetCapacity(1000);
    record.AppendReceived(Pattern(320, 100), 100);
    EXPECT_EQ(record.Bytes(0, 500), Pattern(285, 135));
    EXPECT_EQ(record.TimeAt(419), 100);
}

TEST(ReceiveRecord, ClearKeepsOffsetsRunning)
{
    TReceiveRecord record(100);
    record.AppendReceived("hello", 1);
    record.Clear();
    EXPECT_EQ(record.Size(), 0);
    EXPECT_EQ(record.ChunkAt(2), -1);
    record.AppendReceived("x", 2);
    // Clear drops the bytes but not the offsets, so the next byte lands at 5.
    EXPECT_EQ(record.BeginOffset(), 5);
    EXPECT_EQ(record.Bytes(0, 10), "x");
}

// Tiny arrivals, each in a millisecond of its own, must not outgrow the memory bound.
TEST(ReceiveRecord, ChunkCountStaysBounded)
{
    TReceiveRecord record(4096);
    for (int i = 0; i < 5000; ++i)
        record.AppendReceived("z", i);
    EXPECT_LE(record.ChunkCount(), record.MaxChunks());
    // Each held byte is a chunk of its own, so size must equal chunk count whatever was dropped.
    EXPECT_EQ(record.Size(), record.ChunkCount());
    EXPECT_EQ(record.TimeAt(4999), 4999);
    EXPECT_EQ(record.TimeAt(record.BeginOffset()), record.Chunk(0).FTimeMs);
}

} // namespace
