/*
 * Checks exports of a TReceiveRecord: one dump line, a full hex dump read back by ParseDump,
 * rejection of damaged dump lines, and the raw and text saves.
 */
#include "core/RecordExport.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The time is read as local time, as the dump prints it, so the expected text holds in any time
// zone.
qint64 LocalMs(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss.zzz")
        .toMSecsSinceEpoch();
}

TEST(RecordExport, DumpLineFormat)
{
    const qint64 t = LocalMs("2026-12-16 13:45:31.123");
    // An offset of -1 leaves out the offset column, while 0x1f shows as eight hex digits and two
    // spaces. Bytes outside the printable range show as dots in the text column, the bar byte as
    // itself.
    EXPECT_EQ(DumpLine(-1, t, TRecordDirection::Received, "ABC", 3),
              "2026-12-16 13:45:31.123 RX 41 42 43 |ABC|");
    EXPECT_EQ(DumpLine(0x1f, t, TRecordDirection::Sent, "\r\n|\xff", 4),
              "0000001f  2026-12-16 13:45:31.123 TX 0d 0a 7c ff |..|.|");
}

// Random bytes in chunks of every size, both directions, through a wrapped ring: the saved
// dump reads back to the held bytes, each line within one chunk with its time and direction.
TEST(RecordExport, HexDumpReadsBackToTheBytes)
{
    TReceiveRecord record(3000);
    QRandomGenerator random(3);
    const qint64 base = LocalMs("2026-12-16 13:45:31.000");
    for (int step = 0; step < 200; ++step) {
        QByteArray chunk(random.bounded(1, 40), Qt::Uninitialized);
        for (char &c : chunk)
            c = char(random.bounded(256));
        // Every fifth chunk is sent, so the dump must split lines where the direction changes.
        record.Append(chunk, step % 5 == 0 ? TRecordDirection::Sent : TRecordDirection::Received,
                      base + step);
    }
    // The ring must have wrapped so the dump starts past offset 0.
    ASSERT_GT(record.BeginOffset(), 0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteHexDump(record, buffer));
    bool ok = false;
    const QList<TDumpLine> lines = ParseDump(buffer.data(), &ok);
    ASSERT_TRUE(ok);
    QByteArray bytes;
    for (const TDumpLine &line : lines) {
        ASSERT_LE(line.FData.size(), DumpLineBytes);
        const qint64 offset = record.BeginOffset() + bytes.size();
        // Lines follow each other without gaps, starting at the oldest held byte.
        ASSERT_EQ(line.FOffset, offset);
        const TRecordChunk &chunk = record.Chunk(record.ChunkAt(offset));
        EXPECT_EQ(line.FTimeMs, chunk.FTimeMs);
        EXPECT_EQ(line.FDirection, chunk.FDirection);
        // A line never runs past the end of the chunk its first byte belongs to.
        ASSERT_LE(offset + line.FData.size(), chunk.End());
        bytes += line.FData;
    }
    EXPECT_EQ(bytes, record.Bytes(0, record.EndOffset()));
}

TEST(RecordExport, ParseDumpRejectsDamagedLines)
{
    const QByteArray good = "2026-12-16 13:45:31.123 RX 41 42 |AB|\r\n";
    bool ok = false;
    EXPECT_EQ(ParseDump(good + good, &ok).size(), 2);
    EXPECT_TRUE(ok);
    for (const QByteArray bad :
         {"2026-12-16 13:45:31.123 RX 41 4 |AB|", "2026-12-16 13:45:31.123 XX 41 |A|",
          "2026-12-16 13:45:31.123 RX 41 42 |A|", "2026-12-16 RX 41 |A|",
          "zz  2026-12-16 13:45:31.123 RX 41 |A|", "2026-12-16 13:45:31.123 RX 41 |A"}) {
        SCOPED_TRACE(bad.data());
        // Parsing stops at the damaged line, keeps only the good line before it and clears ok.
        EXPECT_EQ(ParseDump(good + bad + '\n' + good, &ok).size(), 1);
        EXPECT_FALSE(ok);
    }
}

TEST(RecordExport, RawAndTextSaves)
{
    TReceiveRecord record(1024);
    // "한" in code page 949 is B7 D1; a read splits it.
    record.AppendReceived("a\xc7", 1);
    record.AppendSent("SENT", 2);
    record.AppendReceived("\xd1z", 3);
    QBuffer raw;
    raw.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteRaw(record, raw, 1, 7));
    // The raw save takes offsets 1 to 6 of both directions as they stand.
    EXPECT_EQ(raw.data(), "\xc7SENT\xd1");
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteText(record, text));
    // The text save leaves out the sent chunk, and the lead byte ending one received chunk joins
    // the first byte of the next received chunk into one character.
    EXPECT_EQ(QString::fromUtf8(text.data()), u"a\uD55Cz");
}

} // namespace
