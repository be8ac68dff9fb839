/*
 * Keeps a fixed grid of cells for a libvterm state by handling its state callbacks itself, and
 * records per row which columns changed so a view can redraw only those. FRowAt maps each screen
 * row to a stored row, so full-width scrolls rotate that map instead of copying cells. Each
 * callback changes cells first and then marks damage; TakeDamage hands the marks out as one-row
 * rectangles and clears them. Cells written or erased take the current pen, and FProtectedPen
 * mirrors it with the protected flag.
 */
#include "ports/TermScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TTermScreen::TTermScreen(VTermState *state, int rows, int cols)
    : FState(state),
      FRows(rows),
      FCols(cols),
      FCells(size_t(rows) * size_t(cols)),
      FRowAt(size_t(rows)),
      FDamageStart(size_t(rows), cols),
      FDamageEnd(size_t(rows), 0)
{
    // The row map starts as the identity, and each row's damage starts empty, with start FCols
    // past end 0.
    for (int row = 0; row < rows; ++row)
        FRowAt[size_t(row)] = row;
    FProtectedPen.protectedCell = true;
    // What libvterm's screen does with each call, except where the class comment says.
    static const VTermStateCallbacks callbacks = {
        &OnPutGlyph,    &OnMoveCursor,  &OnScrollRect, &OnMoveRect, &OnErase,
        nullptr, // initpen
        &OnSetPenAttr,  &OnSetTermProp,
        nullptr, // bell
        nullptr, // resize: the size is fixed
        &OnSetLineInfo,
    };
    // The table is static, so the pointer handed to libvterm stays valid after the constructor
    // returns; this comes back to every callback as self.
    vterm_state_set_callbacks(state, &callbacks, this);
}

void TTermScreen::Damage(int startRow, int endRow, int startCol, int endCol)
{
    // Nothing is marked when the column span, widened by one on each side and clipped to the
    // screen, is empty; rows are clipped below.
    if (std::max(startCol - 1, 0) >= std::min(endCol + 1, FCols))
        return;
    for (int row = std::max(startRow, 0); row < std::min(endRow, FRows); ++row)
        DamageRow(row, startCol, endCol);
}

QList<QRect> TTermScreen::TakeDamage()
{
    QList<QRect> runs;
    if (!FHasDamage)
        return runs;
    for (int row = 0; row < FRows; ++row) {
        int &start = FDamageStart[size_t(row)];
        int &end = FDamageEnd[size_t(row)];
        // A row damaged over columns 2 to 4 gives QRect(2, row, 3, 1). Every row is then reset to
        // empty.
        if (start < end)
            runs.append(QRect(start, row, end - start, 1));
        start = FCols;
        end = 0;
    }
    FHasDamage = false;
    return runs;
}

void TTermScreen::Erase(VTermRect rect, bool selective)
{
    const int startCol = std::max(rect.start_col, 0);
    const int endCol = std::min(rect.end_col, FCols);
    for (int row = std::max(rect.start_row, 0); row < rect.end_row && row < FRows; ++row) {
        TCell *cells = RowCells(row);
        for (int col = startCol; col < endCol; ++col) {
            TCell &cell = cells[col];
            // A selective erase spares cells written with the protected pen.
            if (selective && cell.pen.protectedCell)
                continue;
            cell.chars[0] = 0;
            // Blanked cells take the current pen, so the erased area shows its colours.
            cell.pen = FPen;
        }
    }
}

void TTermScreen::MoveRect(VTermRect dest, VTermRect src)
{
    const int cols = src.end_col - src.start_col;
    // downward is how far the source lies below the destination.
    const int downward = src.start_row - dest.start_row;
    const auto move = [&](int row) {
        std::memmove(&CellAt(row, dest.start_col), &CellAt(row + downward, src.start_col),
                     size_t(cols) * sizeof(TCell));
    };
    // When the source lies above, rows are copied from the bottom up so none is overwritten before
    // it is read. Moving rows 0–3 to 1–4 copies 3 to 4 first. memmove covers overlap within a row.
    if (downward < 0) {
        for (int row = dest.end_row - 1; row >= dest.start_row; --row)
            move(row);
    } else {
        for (int row = dest.start_row; row < dest.end_row; ++row)
            move(row);
    }
}

int TTermScreen::OnPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *self)
{
    // Called for every character of a flood: kept to the few stores a cell needs.
    auto *screen = static_cast<TTermScreen *>(self);
    const int cols = screen->FCols;
    // The unsigned compare rejects negative positions as well as those past the edge.
    if (unsigned(pos.row) >= unsigned(screen->FRows) || unsigned(pos.col) >= unsigned(cols))
        return 0;
    TCell *cells = screen->RowCells(pos.row);
    TCell &cell = cells[pos.col];
    const uint32_t *chars = info->chars;
    cell.chars[0] = chars[0];
    // Combining characters follow the base, up to MaxChars; a zero ends them when there is room.
    if (chars[0] != 0) {
        int i = 1;
        for (; i < MaxChars && chars[i]; ++i)
            cell.chars[i] = chars[i];
        if (i < MaxChars)
            cell.chars[i] = 0;
    }
    cell.pen = info->protected_cell ? screen->FProtectedPen : screen->FPen;
    // A wide glyph marks the cells it spans: width 2 at column 10 makes column 11 Covered, clipped
    // at the right edge.
    const int end = std::min(pos.col + info->width, cols);
    for (int col = pos.col + 1; col < end; ++col)
        cells[col].chars[0] = Covered;
    screen->DamageRow(pos.row, pos.col, end);
    return 1;
}

void TTermScreen::PutAscii(int row, int col, const char *text, int count)
{
    TCell *cells = RowCells(row);
    // The run takes the pen of the cell left of col, not FPen. col must be at least 1 and col +
    // count at most FCols; neither is checked here.
    const TPen pen = cells[col - 1].pen;
    for (int i = 0; i < count; ++i) {
        TCell &cell = cells[col + i];
        cell.chars[0] = static_cast<unsigned char>(text[i]);
        cell.chars[1] = 0;
        cell.pen = pen;
    }
    DamageRow(row, col, col + count);
}

int TTermScreen::OnMoveCursor(VTermPos pos, VTermPos oldPos, int, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    // Both cells are damaged so the cursor is cleared at one and drawn at the other.
    screen->DamageCell(oldPos.row, oldPos.col);
    screen->DamageCell(pos.row, pos.col);
    return 1;
}

int TTermScreen::OnScrollRect(VTermRect rect, int downward, int rightward, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    const int height = rect.end_row - rect.start_row;
    if (rightward == 0 && rect.start_col == 0 && rect.end_col == screen->FCols
        && std::abs(downward) < height) {
        // Whole lines: turn the ring instead of copying cells, then blank the lines that
        // came in, as moving the cells and erasing would.
        const auto first = screen->FRowAt.begin() + rect.start_row;
        const auto last = screen->FRowAt.begin() + rect.end_row;
        VTermRect vacated = rect;
        if (downward > 0) {
            // For rows 0–24 with downward 2, rows 2–24 move up to 0–22. The stored rows that held
            // 0 and 1 come round to 23–24 and are blanked.
            std::rotate(first, first + downward, last);
            vacated.start_row = rect.end_row - downward;
        } else {
            // With downward -2, the last two stored rows come to the top, and those top two rows
            // are blanked.
            std::rotate(first, last + downward, last);
            vacated.end_row = rect.start_row - downward;
        }
        screen->Erase(vacated, false);
    } else {
        // libvterm's helper moves and erases through OnMoveRect and OnErase, which also mark
        // damage.
        vterm_scroll_rect(rect, downward, rightward, &OnMoveRect, &OnErase, self);
    }
    screen->Damage(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
    return 1;
}

int TTermScreen::OnMoveRect(VTermRect dest, VTermRect src, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    screen->MoveRect(dest, src);
    screen->Damage(dest.start_row, dest.end_row, dest.start_col, dest.end_col);
    return 1;
}

int TTermScreen::OnErase(VTermRect rect, int selective, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    screen->Erase(rect, selective != 0);
    screen->Damage(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
    return 1;
}

int TTermScreen::OnSetPenAttr(VTermAttr attr, VTermValue *value, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    TPen &pen = screen->FPen;
    switch (attr) {
    case VTERM_ATTR_BOLD:
        pen.bold = value->boolean;
        break;
    case VTERM_ATTR_UNDERLINE:
        // Only the low two bits are kept, so the underline style is 0 to 3.
        pen.underline = unsigned(value->number) & 3;
        break;
    case VTERM_ATTR_ITALIC:
        pen.italic = value->boolean;
        break;
    case VTERM_ATTR_BLINK:
        pen.blink = value->boolean;
        break;
    case VTERM_ATTR_REVERSE:
        pen.reverse = value->boolean;
        break;
    case VTERM_ATTR_STRIKE:
        pen.strike = value->boolean;
        break;
    case VTERM_ATTR_FONT: // one font for all
        break;
    case VTERM_ATTR_FOREGROUND:
        pen.fg = value->color;
        break;
    case VTERM_ATTR_BACKGROUND:
        pen.bg = value->color;
        break;
    case VTERM_N_ATTRS:
        // VTERM_N_ATTRS is no attribute; 0 reports it unhandled.
        return 0;
    }
    // FProtectedPen follows every pen change and differs only in the protected flag.
    screen->FProtectedPen = pen;
    screen->FProtectedPen.protectedCell = true;
    return 1;
}

int TTermScreen::OnSetTermProp(VTermProp prop, VTermValue *value, void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        // Refused: the line's text stays on the one screen.
        if (value->boolean)
            return 0;
        // Leaving the alternate screen repaints everything.
        screen->Damage(0, screen->FRows, 0, screen->FCols);
        break;
    case VTERM_PROP_REVERSE:
        screen->FGlobalReverse = value->boolean;
        screen->Damage(0, screen->FRows, 0, screen->FCols);
        break;
    case VTERM_PROP_CURSORVISIBLE: {
        screen->FCursorVisible = value->boolean;
        VTermPos cursor;
        vterm_state_get_cursorpos(screen->FState, &cursor);
        screen->Damage(cursor.row, cursor.row + 1, cursor.col, cursor.col + 1);
        break;
    }
    default:
        break;
    }
    return 1;
}

int TTermScreen::OnSetLineInfo(int row, const VTermLineInfo *newInfo, const VTermLineInfo *oldInfo,
                               void *self)
{
    auto *screen = static_cast<TTermScreen *>(self);
    // Only a change of double width or double height matters here.
    if (newInfo->doublewidth == oldInfo->doublewidth
        && newInfo->doubleheight == oldInfo->doubleheight)
        return 1;
    // Cells are drawn at single size; a line turned double-width loses its right half, as
    // the columns it can no longer show.
    screen->Damage(row, row + 1, 0, screen->FCols);
    if (newInfo->doublewidth)
        screen->Erase(VTermRect{row, row + 1, screen->FCols / 2, screen->FCols}, false);
    return 1;
}
