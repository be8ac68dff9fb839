/*
 * Keeps the cells of a text view's visible rows along with what is still to paint: a fill of the
 * whole picture in the background colour, a count of rows the pixels scrolled up, and the rows
 * that got text. Rows form a ring starting at FHead, which a scroll moves on instead of copying
 * cells. Dropping a row bumps its generation rather than clearing it, and Cell reads a cell of
 * another generation as empty. Cells therefore hold only text written since ResetPending, Fill or
 * a scroll last dropped their row.
 */
#include "core/CrtScreen.h"

#include <algorithm>

namespace {

// Division rounding towards minus infinity.
int FloorDiv(int a, int b)
{
    // FloorDiv(-7, 2) is -4, where -7 / 2 gives -3.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool IsLeadByte(quint8 b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool IsTrailByte(quint8 b)
{
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// This is what Cell reads for any position outside the grid, or for any cell that its row's
// generation has left behind.
const TCrtCell EmptyCell{};

} // namespace

void TCrtScreen::SetGeometry(int width, int height, int charWidth, int lineHeight, int boxHeight)
{
    // An unchanged geometry keeps the cells; any change discards them and the scroll, but not a
    // pending fill.
    if (width == FWidth && height == FHeight && charWidth == FCharWidth && lineHeight == FLineHeight
        && boxHeight == FBoxHeight)
        return;
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FCharWidth = std::max(charWidth, 1);
    FLineHeight = std::max(lineHeight, 1);
    FBoxHeight = std::clamp(boxHeight, 0, FLineHeight);

    // A box meets the picture when OriginY + row × lineHeight < height and
    // OriginY + row × lineHeight + boxHeight > 0; likewise for columns.
    FFirstRow = FloorDiv(-OriginY - FBoxHeight, FLineHeight) + 1;
    const int lastRow = FHeight > OriginY ? FloorDiv(FHeight - OriginY - 1, FLineHeight)
                                          : FFirstRow - 1;
    FRows = FBoxHeight > 0 ? std::max(lastRow - FFirstRow + 1, 0) : 0;
    // Counts the columns whose left edge falls inside the width: width − OriginX of 25 and
    // charWidth 8 give FloorDiv(24, 8) + 1 = 4.
    FCols = FWidth > OriginX ? FloorDiv(FWidth - OriginX - 1, FCharWidth) + 1 : 0;
    // This lets the bounds tests elsewhere check FRows alone.
    if (FRows == 0 || FCols == 0)
        FRows = FCols = 0;
    FHead = 0;
    FCells.assign(size_t(FRows) * size_t(FCols), TCrtCell{});
    FRowPending.assign(size_t(FRows), 0);
    FRowGeneration.assign(size_t(FRows), 1);
    FCellsPending = false;
    FScrollRows = 0;
}

void TCrtScreen::Fill(TColor color)
{
    if (FCellsPending)
        ClearCells();
    FFillPending = true;
    FBackground = color;
    FScrollRows = 0;
}

void TCrtScreen::ScrollUp(qint64 rows)
{
    if (rows <= 0)
        return;
    if (FCellsPending) {
        // This also covers an empty grid, and it bounds the loop below by FRows however large rows
        // is.
        if (rows >= FRows) {
            ClearCells();
        } else {
            for (qint64 i = 0; i < rows; ++i) {
                // The first row leaves the picture; its storage becomes the new last row.
                DropRow(size_t(FHead));
                FHead = FHead + 1 == FRows ? 0 : FHead + 1;
            }
        }
    }
    // A picture of one colour stays as it is.
    if (FFillPending)
        return;
    const qint64 total = qint64(FScrollRows) + rows;
    // Height 100 and lineHeight 20: three rows and then two more make 100 ≥ 100, and the scroll
    // turns into a fill.
    if (total * FLineHeight >= FHeight) {
        // Every pixel that was there leaves: the picture is the background alone.
        FFillPending = true;
        FScrollRows = 0;
    } else {
        FScrollRows = int(total);
    }
}

TCrtCell *TCrtScreen::RowCells(int row, quint8 &generation)
{
    const size_t storage = size_t(Storage(row));
    // Writing marks the row pending; TextOut stamps its cells with the returned generation.
    FRowPending[storage] = 1;
    generation = FRowGeneration[storage];
    return FCells.data() + storage * size_t(FCols);
}

void TCrtScreen::DropRow(size_t storage)
{
    // A row not written since its last drop keeps its generation, so dropping it again costs
    // nothing.
    if (!FRowPending[storage])
        return;
    FRowPending[storage] = 0;
    if (++FRowGeneration[storage] == 0) {
        // Once in 255 times the cells themselves are emptied, so that no old cell can ever
        // carry the current generation.
        std::fill_n(FCells.begin() + ptrdiff_t(storage * size_t(FCols)), FCols, TCrtCell{});
        // Generations thus stay in 1..255, since they start at 1.
        FRowGeneration[storage] = 1;
    }
}

void TCrtScreen::TextOut(int col, int row, QByteArrayView bytes, TColor text, TColor back,
                         const TCrtSource *source, qsizetype sourceIndex)
{
    if (FRows == 0 || row < FFirstRow || row > LastRow() || col < 0 || col >= FCols
        || bytes.isEmpty())
        return;
    quint8 generation = 0;
    TCrtCell *cells = RowCells(row, generation);
    FCellsPending = true;
    const auto *data = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype size = bytes.size();
    const auto mark = [source, sourceIndex](TCrtCell &cell, qsizetype i) {
        if (!source || source->FFirst < 0)
            return;
        // Each source byte stands for FStride written bytes: sourceIndex 4, i 2 and stride 3 give
        // k 2, so the cell shows FFirst + 2 and FBytes[2].
        const qsizetype k = (sourceIndex + i) / std::max(source->FStride, 1);
        cell.Source = source->FFirst + k;
        cell.SourceByte = quint8(source->FBytes[k]);
    };
    if (FCodePage == TCodePage::Utf8) {
        // A character's cells all stand for the byte its sequence starts at.
        for (qsizetype i = 0; i < size && col < FCols; ++i, ++col) {
            const quint8 b = data[i];
            char32_t c = 0;
            const int length = b < 0x80 ? -1 : Utf8SequenceAt(bytes.sliced(i), &c);
            // ASCII, a stray byte or a sequence cut off at the write's end takes one cell, holding
            // the raw byte and character 0.
            if (length <= 0) {
                cells[col] = TCrtCell{text, back, b, 0, TCellKind::Single, generation, 0};
                mark(cells[col], i);
                continue;
            }
            const qsizetype start = i;
            i += length - 1;
            if (CharacterCells(c) == 1) {
                cells[col] = TCrtCell{text, back, b, 0, TCellKind::Single, generation, c};
                mark(cells[col], start);
                continue;
            }
            cells[col] = TCrtCell{text, back, b, 0, TCellKind::Lead, generation, c};
            mark(cells[col], start);
            // At the last column a wide character loses its second cell instead of wrapping.
            if (++col < FCols) {
                cells[col] = TCrtCell{text, back, b, 0, TCellKind::Trail, generation, c};
                mark(cells[col], start);
            }
        }
        return;
    }
    for (qsizetype i = 0; i < size && col < FCols; ++i, ++col) {
        const quint8 b = data[i];
        // A lead byte that ends the write, or that has no trail byte after it, stands alone in one
        // cell.
        if (IsLeadByte(b) && i + 1 < size && IsTrailByte(data[i + 1])) {
            const quint8 t = data[++i];
            cells[col] = TCrtCell{text, back, b, t, TCellKind::Lead, generation, 0};
            mark(cells[col], i - 1);
            if (++col < FCols) {
                cells[col] = TCrtCell{text, back, b, t, TCellKind::Trail, generation, 0};
                mark(cells[col], i);
            }
        } else {
            cells[col] = TCrtCell{text, back, b, 0, TCellKind::Single, generation, 0};
            mark(cells[col], i);
        }
    }
}

const TCrtCell &TCrtScreen::Cell(int col, int row) const
{
    if (FRows == 0 || row < FFirstRow || row > LastRow() || col < 0 || col >= FCols)
        return EmptyCell;
    const size_t storage = size_t(Storage(row));
    const TCrtCell &cell = FCells[storage * size_t(FCols) + size_t(col)];
    // A stale generation means the row was dropped after this cell was written.
    return cell.Generation == FRowGeneration[storage] ? cell : EmptyCell;
}

bool TCrtScreen::RowPending(int row) const
{
    if (FRows == 0 || row < FFirstRow || row > LastRow())
        return false;
    return FRowPending[size_t(Storage(row))] != 0;
}

void TCrtScreen::ClearCells()
{
    for (size_t r = 0; r < FRowPending.size(); ++r)
        DropRow(r);
    FCellsPending = false;
}

void TCrtScreen::ResetPending()
{
    if (FCellsPending)
        ClearCells();
    FFillPending = false;
    FScrollRows = 0;
}
