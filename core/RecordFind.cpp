/*
 * Finds every start of a byte pattern in the record's held range. FindBytes clips the range,
 * groups the chunks into runs of one direction, and hands each run in scope to a single TFinder.
 * The finder searches the run's contiguous spans plus a window across the ring's seam, appending
 * to the shared result until the limit stops it. FindNotation first parses the notation into
 * bytes.
 */
#include "core/RecordFind.h"

#include "core/SendText.h"

#include <algorithm>
#include <functional>

namespace {

using TSearcher = std::boyer_moore_horspool_searcher<const char *>;

// Builds the Horspool tables once and reuses them for every run of a search; the pattern and
// result it refers to must outlive it.
class TFinder
{
public:
    TFinder(const TReceiveRecord &record, const QByteArray &pattern,
            const TRecordFindOptions &options, TRecordFindResult &result)
        : FRecord(record),
          FPattern(pattern),
          FLimit(options.FLimit),
          FResult(result),
          FSearcher(pattern.cbegin(), pattern.cend())
    {
    }

    // Searches one run of chunks of the same direction, [from, to).
    bool SearchRun(qint64 from, qint64 to, TRecordDirection direction)
    {
        FDirection = direction;
        TRecordSpan spans[2];
        const int n = FRecord.Spans(from, to, spans);
        if (n == 0)
            return true;
        // Searching span 0, then the seam window, then span 1 keeps the matches in offset order.
        if (!SearchSpan(spans[0].FData, spans[0].FSize, spans[0].FOffset, 0))
            return false;
        if (n == 2 && FPattern.size() > 1) {
            // Matches that straddle the ring's wrap: starting before the seam, ending after.
            const qint64 seam = spans[1].FOffset;
            const auto m = qint64(FPattern.size());
            // The window reaches m - 1 bytes on each side of the seam, clipped to the run: for m =
            // 3 and seam 100 it is [98, 102), and startBelow 2 keeps only the starts 98 and 99.
            const qint64 lo = std::max(from, seam - (m - 1));
            const QByteArray joint = FRecord.Bytes(lo, std::min(to, seam + (m - 1)));
            if (!SearchSpan(joint.constData(), joint.size(), lo, seam - lo))
                return false;
        }
        if (n == 2 && !SearchSpan(spans[1].FData, spans[1].FSize, spans[1].FOffset, 0))
            return false;
        return true;
    }

private:
    // Matches in data[0, size) that start below `startBelow` (0: anywhere) and, when
    // `startBelow` is set, end past it.
    bool SearchSpan(const char *data, qint64 size, qint64 offset, qint64 startBelow)
    {
        const char *end = data + size;
        const auto m = qint64(FPattern.size());
        // Stepping one byte past each hit lets overlapping matches count: "aa" in "aaa" gives
        // starts 0 and 1.
        for (const char *at = data; end - at >= m;) {
            const auto hit = FSearcher(at, end).first;
            if (hit == end)
                return true;
            const qint64 i = hit - data;
            // In the seam window, a start at or past the seam ends the scan, since later hits
            // start later still; a hit ending at or before the seam was already found in span 0.
            if (startBelow > 0 && (i >= startBelow || i + m <= startBelow)) {
                if (i >= startBelow)
                    return true;
                at = hit + 1;
                continue;
            }
            // The limit is noticed only when one more match turns up, so exactly FLimit matches
            // leave FTruncated false; returning false stops FindBytes.
            if (FResult.FMatches.size() >= FLimit) {
                FResult.FTruncated = true;
                return false;
            }
            const qint64 o = offset + i;
            FResult.FMatches.append({o, FRecord.TimeAt(o), FDirection});
            at = hit + 1;
        }
        return true;
    }

    const TReceiveRecord &FRecord;
    const QByteArray &FPattern;
    qsizetype FLimit;
    TRecordFindResult &FResult;
    TSearcher FSearcher;
    TRecordDirection FDirection = TRecordDirection::Received;
};

bool InScope(TRecordDirection direction, TRecordFindScope scope)
{
    switch (scope) {
    case TRecordFindScope::Both:
        return true;
    case TRecordFindScope::Received:
        return direction == TRecordDirection::Received;
    case TRecordFindScope::Sent:
        return direction == TRecordDirection::Sent;
    }
    return false;
}

} // namespace

TRecordFindResult FindBytes(const TReceiveRecord &record, const QByteArray &pattern,
                            const TRecordFindOptions &options)
{
    TRecordFindResult result;
    // Offsets outside the held bytes are clipped; an empty pattern, an empty range or a limit of 0
    // or less gives an empty, untruncated result.
    const qint64 from = std::max(options.FFrom, record.BeginOffset());
    const qint64 to = std::min(options.FTo, record.EndOffset());
    if (pattern.isEmpty() || from >= to || options.FLimit <= 0)
        return result;
    TFinder finder(record, pattern, options, result);
    qsizetype i = record.ChunkAt(from);
    while (i < record.ChunkCount()) {
        const TRecordDirection direction = record.Chunk(i).FDirection;
        const qint64 runBegin = std::max(from, record.Chunk(i).FOffset);
        // Takes the following chunks of the same direction that start before `to` into one run, so
        // a match may cross chunk borders but never a change of direction.
        while (i < record.ChunkCount() && record.Chunk(i).FDirection == direction
               && record.Chunk(i).FOffset < to)
            ++i;
        const qint64 runEnd = std::min(to, record.Chunk(i - 1).End());
        if (InScope(direction, options.FScope) && !finder.SearchRun(runBegin, runEnd, direction))
            break;
        if (runEnd >= to)
            break;
    }
    return result;
}

TRecordFindResult FindNotation(const TReceiveRecord &record, const QByteArray &notation,
                               const TRecordFindOptions &options)
{
    // The notation is parsed with the default clock, so a clock code such as ":H" searches for the
    // digits of the current local time.
    return FindBytes(record, ParseSendText(notation), options);
}
