#include "core/CrtLayout.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Row arithmetic that saturates instead of overflowing: a plain view's cursor may be set
// to any value and then moved on.
int Step(int value, int delta)
{
    return int(std::clamp<qint64>(qint64(value) + delta, INT_MIN, INT_MAX));
}

// Bytes above 128 among the first n: an odd count means the row would end inside a
// two-byte character.
bool OddHighBytes(const char *data, qsizetype n)
{
    const auto *p = reinterpret_cast<const quint8 *>(data);
    int count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += p[i] > 128;
    return (count & 1) != 0;
}

} // namespace

TCrtLayout::TCrtLayout(bool scrolls)
    : FScrolls(scrolls)
{
    FScreen.Fill(FColor);
}

void TCrtLayout::SetCodePage(TCodePage codePage)
{
    FScreen.SetCodePage(codePage);
}

void TCrtLayout::FontChanged(int charWidth, int charHeight, int externalLeading)
{
    FCharWidth = std::max(charWidth, 1);
    FCharHeight = std::max(charHeight, 0);
    FLineHeight = FCharHeight + std::max(externalLeading, 0) + 2;
    FManyCol = (FWidth - 9) / FCharWidth;
    FManyRow = (FHeight - 8) / FLineHeight;
    UpdateScreenGeometry();
}

void TCrtLayout::BoundsChanged(int width, int height)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FManyCol = (FWidth - 3) / FCharWidth;
    FManyRow = (FHeight - 4) / FLineHeight;
    UpdateScreenGeometry();
}

void TCrtLayout::UpdateScreenGeometry()
{
    FScreen.SetGeometry(FWidth, FHeight, FCharWidth, FLineHeight, FCharHeight);
}

void TCrtLayout::SetColor(TColor color)
{
    if (color == FColor)
        return;
    FColor = color;
    Clear();
}

void TCrtLayout::Clear()
{
    FCursorX = 0;
    FCursorY = 0;
    FScreen.Fill(FColor);
}

void TCrtLayout::Write(QByteArrayView s, const TCrtSource *source)
{
    if (s.isEmpty())
        return;
    FSource = source;
    FSourceStart = s.data();
    WriteText(s);
    FSource = nullptr;
}

void TCrtLayout::WriteLn(QByteArrayView s)
{
    Write(s);
    FCursorX = 0;
    SetCursorY(Step(FCursorY, 1));
}

void TCrtLayout::SetCursorY(int value)
{
    FCursorY = value;
    if (!FScrolls)
        return;
    if (FManyRow >= 1 && FCursorY == FManyRow)
        ScrollUp();
    else if (FCursorY < 0)
        FCursorY = 0;
}

void TCrtLayout::ScrollUp()
{
    FScreen.ScrollUp(1);
    SetCursorY(Step(FCursorY, -1));
}

void TCrtLayout::ScrollBy(qint64 rows)
{
    // The same as scrolling one row at a time until the cursor is on the last row.
    FScreen.ScrollUp(rows);
    FCursorY = FManyRow - 1;
}

bool TCrtLayout::CursorInGrid() const
{
    return FScrolls && FManyCol >= 1 && FManyRow >= 1 && FCursorX >= 0 && FCursorX <= FManyCol
        && FCursorY >= 0 && FCursorY < FManyRow;
}

void TCrtLayout::MoveDown(qint64 rows)
{
    // As one row at a time with SetCursorY: the picture scrolls once the last row is passed.
    if (FCursorY + rows < FManyRow)
        FCursorY += int(rows);
    else
        ScrollBy(FCursorY + rows - (FManyRow - 1));
}

qint64 TCrtLayout::CellsScrolledOut(qint64 cells) const
{
    if (!CursorInGrid() || cells <= 0)
        return 0;
    // Cell k lands (FCursorX + k) / FManyCol rows below the cursor's (a full row wraps at the
    // next cell), and the picture scrolls by as much as the last cell goes past the last row.
    const qint64 rowsDown = (FCursorX + cells - 1) / FManyCol;
    const qint64 scrolled = std::max<qint64>(0, FCursorY + rowsDown - (FManyRow - 1));
    // Rows that end above the first row the picture keeps are gone.
    const qint64 firstKept = scrolled - FCursorY + FScreen.FirstRow();
    return std::clamp<qint64>(firstKept * FManyCol - FCursorX, 0, cells);
}

void TCrtLayout::SkipCells(qint64 cells)
{
    if (!CursorInGrid() || cells <= 0)
        return;
    const qint64 end = FCursorX + cells;
    const qint64 rows = (end - 1) / FManyCol; // a full last row leaves the cursor at its end
    FCursorX = int(end - rows * FManyCol);
    MoveDown(rows);
}

qint64 TCrtLayout::RowsShown() const
{
    return CursorInGrid() ? FManyRow - FScreen.FirstRow() : 0;
}

void TCrtLayout::SkipLines(qint64 lines)
{
    if (!CursorInGrid() || lines <= 0)
        return;
    FCursorX = 0;
    MoveDown(lines);
}

void TCrtLayout::DrawAtCursor(QByteArrayView s)
{
    if (!s.isEmpty())
        FScreen.TextOut(FCursorX, FCursorY, s, ColorText, ColorBack, FSource,
                        FSource ? s.data() - FSourceStart : 0);
}

void TCrtLayout::WriteText(QByteArrayView s)
{
    if (FManyCol < 1)
        return;
    if (FScrolls) {
        if (FManyRow < 1)
            return;
        if (FCursorY >= FManyRow)
            ScrollBy(qint64(FCursorY) - FManyRow + 1);
    }
    while (!s.isEmpty()) {
        if (FCursorX >= FManyCol) {
            FCursorX = 0;
            SetCursorY(Step(FCursorY, 1));
        }
        if (FScreen.CodePage() == TCodePage::Utf8) {
            int cells = 0;
            const qsizetype take = Utf8RowPiece(s, cells);
            DrawAtCursor(s.first(take));
            s = s.sliced(take);
            if (!s.isEmpty() && s.front() == 13) {
                s = s.sliced(1);
                FCursorX = 0;
                SetCursorY(Step(FCursorY, 1));
            } else {
                FCursorX += cells;
            }
            continue;
        }
        qsizetype n = FManyCol - FCursorX;
        if (n > s.size())
            n = s.size();
        else if (OddHighBytes(s.data(), n))
            ++n; // draw the two-byte character whole, one cell past the edge
        const qsizetype take = std::min(n, s.size());
        const void *cr = std::memchr(s.data(), 13, size_t(take));
        if (cr) {
            const qsizetype p = static_cast<const char *>(cr) - s.data();
            DrawAtCursor(s.first(p));
            s = s.sliced(p + 1);
            FCursorX = 0;
            SetCursorY(Step(FCursorY, 1));
        } else {
            DrawAtCursor(s.first(take));
            s = s.sliced(take);
            FCursorX += int(n);
        }
    }
}

qsizetype TCrtLayout::Utf8RowPiece(QByteArrayView s, int &cells) const
{
    // Characters up to a carriage return or until the row is full; the last one may end one
    // cell past the edge, drawn whole rather than split.
    const int room = FManyCol - FCursorX;
    const auto *data = reinterpret_cast<const quint8 *>(s.data());
    const qsizetype size = s.size();
    qsizetype take = 0;
    cells = 0;
    while (take < size && cells < room) {
        const quint8 b = data[take];
        if (b == 13)
            break;
        char32_t c = 0;
        const int length = b < 0x80 ? -1 : Utf8SequenceAt(s.sliced(take), &c);
        if (length > 0) {
            take += length;
            cells += CharacterCells(c);
        } else {
            ++take;
            ++cells;
        }
    }
    return take;
}
