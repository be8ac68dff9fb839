#pragma once

#include "core/ReceiveRecord.h"

#include <QByteArray>
#include <QList>

#include <limits>

// Which chunks a search looks at. A match never spans a change of direction: sent and
// received bytes interleave in the record but are not one stream.
enum class TRecordFindScope {
    Both,
    Received,
    Sent,
};

struct TRecordFindOptions
{
    qint64 FFrom = 0;
    qint64 FTo = std::numeric_limits<qint64>::max();
    TRecordFindScope FScope = TRecordFindScope::Both;
    // Stop after this many matches, so that a one-byte pattern over a full ring stays cheap.
    qsizetype FLimit = 1000000;
};

struct TRecordMatch
{
    qint64 FOffset = 0;
    qint64 FTimeMs = 0;
    TRecordDirection FDirection = TRecordDirection::Received;

    friend bool operator==(const TRecordMatch &, const TRecordMatch &) = default;
};

struct TRecordFindResult
{
    // Every start of the pattern, overlapping ones too, in offset order.
    QList<TRecordMatch> FMatches;
    // The limit cut the search short.
    bool FTruncated = false;
};

// Every occurrence of `pattern` in the held bytes of the record, across chunk borders and the
// ring's wrap. An empty pattern finds nothing.
TRecordFindResult FindBytes(const TReceiveRecord &record, const QByteArray &pattern,
                            const TRecordFindOptions &options = {});

// As FindBytes, with the pattern written in the send notation ("OK^M", "{0d 0a}", "~02").
TRecordFindResult FindNotation(const TReceiveRecord &record, const QByteArray &notation,
                               const TRecordFindOptions &options = {});
