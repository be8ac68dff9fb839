/*
 * Turns the held bytes of a TReceiveRecord into a file, as raw bytes, as a timestamped hex dump or
 * as text decoded from a code page, and reads such a dump back. Every writer clips the range to
 * what the record holds. The dump and text writers walk the chunks from ChunkAt(from) to follow
 * arrival times and directions. AppendDumpLine builds the line format that ParseDumpLine accepts:
 * an optional eight-digit hex offset, date and time, RX or TX, two-digit codes and the
 * printable-ASCII column between bars. The writers return false on the first short write to the
 * device.
 */
#include "core/RecordExport.h"

#include "core/CodePage.h"
#include "core/HexText.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr char TimeFormat[] = "yyyy-MM-dd HH:mm:ss.zzz";
// Lines gathered before one write to the device.
constexpr qsizetype WriteBatchBytes = 256 * 1024;

bool WriteAll(QIODevice &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

} // namespace

QByteArray DumpLinePrefix(qint64 timeMs, TRecordDirection direction)
{
    // This is local time, which is how QDateTime::fromString reads it back in ParseDumpLine.
    return QDateTime::fromMSecsSinceEpoch(timeMs).toString(QLatin1StringView(TimeFormat)).toLatin1()
        + (direction == TRecordDirection::Sent ? " TX" : " RX");
}

void AppendDumpLine(QByteArray &out, qint64 offset, const QByteArray &prefix, const char *data,
                    qsizetype size)
{
    if (offset >= 0) {
        // A negative offset leaves the column out. Longer offsets are not cut, so 0x1a3 gives
        // "000001a3" and 0x123456789 keeps all nine digits.
        out += QByteArray::number(offset, 16).rightJustified(8, '0');
        out += "  ";
    }
    out += prefix;
    const qsizetype at = out.size();
    // This makes room for the hex column (a space and two digits per byte), " |", one ASCII
    // character per byte and the closing "|". Two bytes take 3*2 + 2 + 2 + 1 = 11, as in " 41 0D
    // |A.|".
    out.resize(at + 3 * size + 2 + size + 1);
    char *put = out.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
        *put++ = ' ';
        PutByteCode(put, quint8(data[i]));
        put += 2;
    }
    *put++ = ' ';
    *put++ = '|';
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = quint8(data[i]);
        *put++ = (c >= 0x20 && c <= 0x7E) ? char(c) : '.';
    }
    *put = '|';
}

QByteArray DumpLine(qint64 offset, qint64 timeMs, TRecordDirection direction, const char *data,
                    qsizetype size)
{
    QByteArray line;
    AppendDumpLine(line, offset, DumpLinePrefix(timeMs, direction), data, size);
    return line;
}

bool WriteRaw(const TReceiveRecord &record, QIODevice &out, qint64 from, qint64 to)
{
    TRecordSpan spans[2];
    const int n = record.Spans(from, to, spans);
    for (int i = 0; i < n; ++i) {
        if (out.write(spans[i].FData, spans[i].FSize) != spans[i].FSize)
            return false;
    }
    return true;
}

bool WriteHexDump(const TReceiveRecord &record, QIODevice &out, qint64 from, qint64 to)
{
    from = std::max(from, record.BeginOffset());
    to = std::min(to, record.EndOffset());
    QByteArray batch;
    // The extra room takes the line that pushes the batch past the threshold.
    batch.reserve(WriteBatchBytes + 1024);
    // ChunkAt gives -1 when from is not held, as for an empty record or a range clipped to
    // nothing, and then only the empty batch is written. Lines are cut at chunk ends so that each
    // carries its own chunk's time and direction. A line holds at most DumpLineBytes bytes,
    // counted from the chunk's start.
    for (qsizetype i = record.ChunkAt(from); i >= 0 && i < record.ChunkCount(); ++i) {
        const TRecordChunk &chunk = record.Chunk(i);
        if (chunk.FOffset >= to)
            break;
        const qint64 end = std::min(to, chunk.End());
        const QByteArray prefix = DumpLinePrefix(chunk.FTimeMs, chunk.FDirection);
        for (qint64 at = std::max(from, chunk.FOffset); at < end; at += DumpLineBytes) {
            const QByteArray bytes = record.Bytes(at, std::min(end, at + DumpLineBytes));
            AppendDumpLine(batch, at, prefix, bytes.constData(), bytes.size());
            batch += '\n';
            if (batch.size() >= WriteBatchBytes) {
                if (!WriteAll(out, batch))
                    return false;
                batch.clear();
            }
        }
    }
    return WriteAll(out, batch);
}

bool WriteText(const TReceiveRecord &record, QIODevice &out, qint64 from, qint64 to,
               TCodePage codePage)
{
    // Decoded as one stream so that a character split between two reads stays whole.
    from = std::max(from, record.BeginOffset());
    to = std::min(to, record.EndOffset());
    QByteArray received;
    for (qsizetype i = record.ChunkAt(from); i >= 0 && i < record.ChunkCount(); ++i) {
        const TRecordChunk &chunk = record.Chunk(i);
        if (chunk.FOffset >= to)
            break;
        // Sent frames are left out; only received bytes are gathered, the whole range in memory at
        // once.
        if (chunk.FDirection == TRecordDirection::Received)
            received += record.Bytes(std::max(from, chunk.FOffset), std::min(to, chunk.End()));
    }
    return WriteAll(out, FromCodePage(received, codePage).toUtf8());
}

namespace {

bool ParseDumpLine(QByteArrayView line, TDumpLine &parsed)
{
    const qsizetype bar = line.indexOf('|');
    // The first "|" opens the ASCII column, which may itself hold "|". A line whose only bar is
    // its last character gives -1 here and is rejected.
    if (bar < 0 || !line.endsWith('|') || line.size() - bar - 2 < 0)
        return false;
    QList<QByteArrayView> tokens;
    for (qsizetype at = 0; at < bar;) {
        const qsizetype space = line.indexOf(' ', at);
        const qsizetype end = (space < 0 || space > bar) ? bar : space;
        if (end > at)
            tokens.append(line.sliced(at, end - at));
        at = end + 1;
    }
    qsizetype t = 0;
    // The date token always has a "-", so a first token without one is the offset column.
    if (!tokens.isEmpty() && !tokens[0].contains('-')) {
        bool isHex = false;
        parsed.FOffset = tokens[0].toLongLong(&isHex, 16);
        if (!isHex)
            return false;
        ++t;
    }
    if (tokens.size() < t + 3)
        return false;
    const QDateTime time = QDateTime::fromString(
        QString::fromLatin1(tokens[t].toByteArray() + ' ' + tokens[t + 1].toByteArray()),
        QLatin1StringView(TimeFormat));
    if (!time.isValid())
        return false;
    parsed.FTimeMs = time.toMSecsSinceEpoch();
    if (tokens[t + 2] == "RX")
        parsed.FDirection = TRecordDirection::Received;
    else if (tokens[t + 2] == "TX")
        parsed.FDirection = TRecordDirection::Sent;
    else
        return false;
    for (t += 3; t < tokens.size(); ++t) {
        const QByteArrayView code = tokens[t];
        if (code.size() != 2 || HexDigitValue(code[0]) < 0 || HexDigitValue(code[1]) < 0)
            return false;
        parsed.FData += char(HexDigitValue(code[0]) * 16 + HexDigitValue(code[1]));
    }
    // The ASCII column has one character per byte.
    return line.size() - bar - 2 == parsed.FData.size();
}

} // namespace

QList<TDumpLine> ParseDump(const QByteArray &text, bool *ok)
{
    QList<TDumpLine> lines;
    if (ok)
        *ok = true;
    const QByteArrayView all(text);
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(at, end - at);
        at = end + 1;
        // Lines ending in CR LF are accepted, and blank lines are skipped.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        TDumpLine parsed;
        // Parsing stops at the first bad line: the lines before it are returned and *ok is false.
        if (!ParseDumpLine(line, parsed)) {
            if (ok)
                *ok = false;
            break;
        }
        lines.append(parsed);
    }
    return lines;
}
