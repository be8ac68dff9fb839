/*
 * Keeps a row-by-row copy of what each cell of a text view's picture shows, so the view's text and
 * the data bytes behind it can be read back. Apply mirrors one batch of pending screen work in the
 * order it reaches the picture: the grid takes the screen's size, a pending fill blanks every
 * cell, a scroll moves rows up, then the drawn cells of each pending row overwrite their copies.
 * CellText turns one kept cell into the text it shows, decoding through the code page where
 * needed. Bytes walks a span of cells in reading order to rebuild the bytes under them.
 */
#include "controls/CrtText.h"

#include "core/CodePage.h"

#include <QByteArray>

#include <algorithm>
#include <exception>

namespace {

// Any exception from the code-page conversion becomes "?", so bytes the code page rejects still
// yield one visible character and nothing propagates out of CellText.
QString Decode(const QByteArray &bytes)
{
    try {
        return FromCodePage(bytes);
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

} // namespace

// The overlapping top-left part of the old grid keeps its row and column and every new cell starts
// empty; for example, 2x3 grown to 3x2 keeps columns 0-1 of rows 0-1 and leaves row 2 blank. An
// unchanged size returns early, so nothing is reallocated.
void TCrtText::Resize(int rows, int cols)
{
    if (rows == FRows && cols == FCols)
        return;
    std::vector<TTextCell> cells(size_t(rows) * size_t(cols));
    for (int row = 0; row < std::min(rows, FRows); ++row)
        std::copy_n(FCells.begin() + ptrdiff_t(row) * FCols, std::min(cols, FCols),
                    cells.begin() + ptrdiff_t(row) * cols);
    FCells = std::move(cells);
    FRows = rows;
    FCols = cols;
}

// No bounds check: CellText and CellSource test the range before calling.
const TCrtText::TTextCell &TCrtText::At(int row, int col) const
{
    return FCells[size_t(row) * size_t(FCols) + size_t(col)];
}

void TCrtText::Apply(const TCrtScreen &screen)
{
    // Row -1 can reach the picture after a scroll, but only its lowest pixels: the text is
    // that of the rows from 0 down.
    Resize(std::max(screen.LastRow() + 1, 0), std::max(screen.ColCount(), 0));
    // The order matches painting: a fill, then the scroll, then the drawn rows. Taking the rows
    // before the fill would wipe the text just drawn.
    if (screen.FillPending())
        std::fill(FCells.begin(), FCells.end(), TTextCell{});
    if (screen.ScrollRows() > 0) {
        // The shift is capped at FRows rows, so a scroll taller than the grid blanks every cell
        // instead of moving past the end. Example: 25 x 80 with ScrollRows 3 gives shift 240;
        // cells 240 onward move to 0 and the last 240 are cleared.
        const ptrdiff_t shift = ptrdiff_t(std::min(screen.ScrollRows(), FRows)) * FCols;
        std::move(FCells.begin() + shift, FCells.end(), FCells.begin());
        std::fill(FCells.end() - shift, FCells.end(), TTextCell{});
    }
    for (int row = 0; row < FRows; ++row) {
        if (!screen.RowPending(row))
            continue;
        for (int col = 0; col < FCols; ++col) {
            const TCrtCell &cell = screen.Cell(col, row);
            // Empty screen cells leave the copy as it was: only drawn boxes replace a cell, so a
            // pending row keeps its earlier text wherever nothing new was drawn.
            if (cell.Kind != TCellKind::Empty)
                FCells[size_t(row) * size_t(FCols) + size_t(col)] = {cell.Byte1,  cell.Byte2,
                                                                     cell.Kind,   cell.SourceByte,
                                                                     cell.Source, cell.Character};
        }
    }
}

QString TCrtText::CellText(int row, int col) const
{
    if (row < 0 || row >= FRows || col < 0 || col >= FCols)
        return QStringLiteral(" ");
    const TTextCell &cell = At(row, col);
    // A cell with a decoded character shows it directly, except a trail cell, whose character is
    // shown by its lead.
    if (cell.Character != 0 && cell.Kind != TCellKind::Trail)
        return QString::fromUcs4(&cell.Character, 1);
    switch (cell.Kind) {
    case TCellKind::Empty:
        return QStringLiteral(" ");
    case TCellKind::Lead: {
        // Both bytes are decoded together, since neither stands alone in the code page.
        const char pair[2] = {char(cell.Byte1), char(cell.Byte2)};
        return Decode(QByteArray(pair, 2));
    }
    case TCellKind::Trail:
        // Its character is read at the lead cell, unless a later box replaced that one.
        return col > 0 && At(row, col - 1).Kind == TCellKind::Lead ? QString()
                                                                   : QStringLiteral(" ");
    case TCellKind::Single:
        break;
    }
    const quint8 b = cell.Byte1;
    // Bytes 0-31 and 127 read as a space, 32-126 are taken as ASCII without the code page, and
    // 128-255 are decoded one at a time.
    if (b < 32 || b == 127)
        return QStringLiteral(" ");
    if (b < 127)
        return QString(QChar(char16_t(b)));
    return Decode(QByteArray(1, char(b)));
}

qint64 TCrtText::CellSource(int row, int col) const
{
    if (row < 0 || row >= FRows || col < 0 || col >= FCols)
        return -1;
    return At(row, col).Source;
}

QByteArray TCrtText::Bytes(int fromRow, int fromCol, int toRow, int toCol, bool unmarked) const
{
    QByteArray out;
    if (FCols <= 0)
        return out;
    // Cells are addressed as row * FCols + col, clamped to the grid, so either end may lie outside
    // it and an inverted span returns nothing. Example: 80 columns, (1, 5) to (2, 0) gives indexes
    // 85 to 160.
    const qint64 first = std::max<qint64>(qint64(fromRow) * FCols + fromCol, 0);
    const qint64 last = std::min<qint64>(qint64(toRow) * FCols + toCol, qint64(FRows) * FCols - 1);
    // The Source of the previous non-empty cell, so the several cells of one data byte give it
    // once; empty cells leave it unchanged.
    qint64 lastSource = -1;
    for (qint64 i = first; i <= last; ++i) {
        const TTextCell &cell = FCells[size_t(i)];
        if (cell.Kind == TCellKind::Empty)
            continue;
        if (cell.Character != 0) {
            // A UTF-8 character gives its bytes once, from whichever of its cells comes first
            // (a valid sequence encodes back to the very bytes it was read from).
            const bool leadTaken = cell.Kind == TCellKind::Trail && i != first && i % FCols != 0
                && FCells[size_t(i - 1)].Kind == TCellKind::Lead;
            // The lead is taken only when it sits just before on the same row inside the span.
            // With `unmarked` false, a character without a source gives nothing, yet still sets
            // lastSource.
            if (!leadTaken && (cell.Source >= 0 || unmarked))
                out.append(QString::fromUcs4(&cell.Character, 1).toUtf8());
            lastSource = cell.Source;
            continue;
        }
        if (cell.Source >= 0) {
            // The cells of one data byte ("0d", " 41") give it once.
            if (cell.Source != lastSource)
                out.append(char(cell.SourceByte));
            lastSource = cell.Source;
            continue;
        }
        // An unmarked cell breaks the run, so a data byte met again after it is given again.
        lastSource = -1;
        if (!unmarked)
            continue;
        // A single gives its byte and a lead both bytes; a trail gives both only when its lead is
        // not just before it on the same row inside the span.
        if (cell.Kind == TCellKind::Single) {
            out.append(char(cell.Byte1));
        } else if (cell.Kind == TCellKind::Lead) {
            out.append(char(cell.Byte1));
            out.append(char(cell.Byte2));
        } else if (i == first || i % FCols == 0 || FCells[size_t(i - 1)].Kind != TCellKind::Lead) {
            // A trail cell whose lead is not selected, or was replaced, still holds the
            // whole character.
            out.append(char(cell.Byte1));
            out.append(char(cell.Byte2));
        }
    }
    return out;
}
