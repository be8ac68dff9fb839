#pragma once

#include "core/CodePage.h"
#include "core/ReceiveRecord.h"

#include <QByteArray>
#include <QList>

#include <limits>

class QIODevice;

// Saving the record: raw bytes, a timestamped hex dump, or text. Each writer takes the held
// part of [from, to) and returns false when the device refuses a write.

// Dump lines hold at most this many bytes, all of one chunk.
inline constexpr int DumpLineBytes = 16;

// One line of a dump: "2026-12-16 13:45:31.123 RX 41 42 43 |ABC|" (TX for sent bytes), with
// the offset in front ("00000000  ...") when `offset` >= 0. Local time; bytes 0x20..0x7E show
// in the ASCII column as themselves, any other as ".". No line end.
QByteArray DumpLine(qint64 offset, qint64 timeMs, TRecordDirection direction, const char *data,
                    qsizetype size);

// The same line in two steps, for writers that make many lines of one chunk: the time and
// direction part once ("2026-12-16 13:45:31.123 RX"), then each line appended to `out`.
QByteArray DumpLinePrefix(qint64 timeMs, TRecordDirection direction);
void AppendDumpLine(QByteArray &out, qint64 offset, const QByteArray &prefix, const char *data,
                    qsizetype size);

bool WriteRaw(const TReceiveRecord &record, QIODevice &out, qint64 from = 0,
              qint64 to = std::numeric_limits<qint64>::max());
// A line per at most DumpLineBytes bytes of one chunk, with offsets.
bool WriteHexDump(const TReceiveRecord &record, QIODevice &out, qint64 from = 0,
                  qint64 to = std::numeric_limits<qint64>::max());
// The received bytes, decoded through the code page, as UTF-8. Sent frames are left out.
bool WriteText(const TReceiveRecord &record, QIODevice &out, qint64 from = 0,
               qint64 to = std::numeric_limits<qint64>::max(),
               TCodePage codePage = TCodePage::Korean);

// A line read back from a dump, with or without offsets; FOffset is -1 when the line has none.
struct TDumpLine
{
    qint64 FOffset = -1;
    qint64 FTimeMs = 0;
    TRecordDirection FDirection = TRecordDirection::Received;
    QByteArray FData;
};

// Reads the lines of a dump; a line that is not a dump line ends the reading and sets `ok`
// false. Line ends may be LF or CRLF.
QList<TDumpLine> ParseDump(const QByteArray &text, bool *ok = nullptr);
