/*
 * Checks searching a TReceiveRecord by bytes or by a notation string; each match gives its offset
 * and the time and direction of the chunk holding its first byte. Worked cases and NaiveFind over
 * a wrapping ring fix the results, and options narrow the direction, the offset range and the
 * number of matches.
 */
#include "core/RecordFind.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QList<qint64> Offsets(const TRecordFindResult &result)
{
    QList<qint64> out;
    for (const TRecordMatch &m : result.FMatches)
        out.append(m.FOffset);
    return out;
}

// Plain scan of the held bytes of one direction-run set, the model to compare against.
QList<qint64> NaiveFind(const TReceiveRecord &record, const QByteArray &pattern)
{
    QList<qint64> out;
    // Every window inside the held range is compared, whatever its directions, so this model fits
    // only records of one direction, as in the test that uses it.
    for (qint64 o = record.BeginOffset(); o + pattern.size() <= record.EndOffset(); ++o) {
        if (record.Bytes(o, o + pattern.size()) == pattern)
            out.append(o);
    }
    return out;
}

TEST(RecordFind, FindsAcrossChunksWithTheirTimes)
{
    TReceiveRecord record(1024);
    record.AppendReceived("xxO", 100);
    record.AppendReceived("K\r", 200);
    record.AppendReceived("\nOK\r\n", 300);
    // "OK" plus CR occurs at 2, running from the first chunk into the second, and again at 6.
    const TRecordFindResult found = FindNotation(record, "OK^M");
    ASSERT_EQ(found.FMatches.size(), 2);
    EXPECT_EQ(found.FMatches[0], (TRecordMatch{2, 100, TRecordDirection::Received}));
    EXPECT_EQ(found.FMatches[1], (TRecordMatch{6, 300, TRecordDirection::Received}));
    // The braced hex finds CR LF at 4 and 8; "~0a" finds the lone LF at 5 and 9.
    EXPECT_EQ(Offsets(FindNotation(record, "{0d 0a}")), (QList<qint64>{4, 8}));
    EXPECT_EQ(Offsets(FindNotation(record, "~0a")), (QList<qint64>{5, 9}));
    EXPECT_TRUE(FindNotation(record, "").FMatches.isEmpty());
    // Each OK is followed by CR, not LF, so "OK^J" finds nothing.
    EXPECT_TRUE(FindNotation(record, "OK^J").FMatches.isEmpty());
}

// A match may not join sent and received bytes; the scope picks which are searched.
TEST(RecordFind, DirectionsAreSeparateStreams)
{
    TReceiveRecord record(1024);
    record.AppendReceived("ab", 1);
    record.AppendSent("cab", 2);
    record.AppendReceived("c", 3);
    // "bc" would join the received b at 1 with the sent c at 2, so it is not found; "ab" is found
    // once in each direction.
    EXPECT_EQ(Offsets(FindBytes(record, "bc")), QList<qint64>{});
    EXPECT_EQ(Offsets(FindBytes(record, "ab")), (QList<qint64>{0, 3}));
    TRecordFindOptions options;
    options.FScope = TRecordFindScope::Received;
    EXPECT_EQ(Offsets(FindBytes(record, "ab", options)), QList<qint64>{0});
    options.FScope = TRecordFindScope::Sent;
    const TRecordFindResult sent = FindBytes(record, "ab", options);
    ASSERT_EQ(sent.FMatches.size(), 1);
    // The sent match carries the sent chunk's time, 2.
    EXPECT_EQ(sent.FMatches[0], (TRecordMatch{3, 2, TRecordDirection::Sent}));
}

// Random data over a small alphabet in a wrapping ring, many chunk sizes: the search agrees
// with a plain scan, matches across the wrap and overlapping ones included.
TEST(RecordFind, AgreesWithAPlainScanAcrossTheWrap)
{
    QRandomGenerator random(7);
    for (const qint64 capacity : {5, 16, 97, 1000}) {
        TReceiveRecord record(capacity);
        for (int step = 0; step < 60; ++step) {
            QByteArray chunk(random.bounded(1, 40), Qt::Uninitialized);
            for (char &c : chunk)
                c = char('a' + random.bounded(3));
            record.AppendReceived(chunk, step);
            // Patterns over the same three letters overlap often, so overlapping matches are
            // counted.
            for (const QByteArray pattern : {"a", "ab", "aaa", "abca", "cab"}) {
                SCOPED_TRACE(testing::Message()
                             << capacity << " " << step << " " << pattern.data());
                ASSERT_EQ(Offsets(FindBytes(record, pattern)), NaiveFind(record, pattern));
            }
        }
    }
}

TEST(RecordFind, RangeAndLimit)
{
    TReceiveRecord record(1024);
    record.AppendReceived("aaaaaaaaaa", 1);
    TRecordFindOptions options;
    options.FFrom = 2;
    options.FTo = 7;
    // A match must lie wholly within From to To: "aa" at 5 ends at 7, while one at 6 would pass
    // it.
    EXPECT_EQ(Offsets(FindBytes(record, "aa", options)), (QList<qint64>{2, 3, 4, 5}));
    options = {};
    options.FLimit = 3;
    const TRecordFindResult cut = FindBytes(record, "a", options);
    EXPECT_EQ(Offsets(cut), (QList<qint64>{0, 1, 2}));
    // The limit stops at three matches and flags the cut; ten matches with no limit set are not
    // cut.
    EXPECT_TRUE(cut.FTruncated);
    EXPECT_FALSE(FindBytes(record, "a").FTruncated);
}

} // namespace
