/*
 * Stores text cells row by row in one vector and paints only what lies on the viewport, scrolling
 * by whole columns and rows. FLeftCol and FTopRow are the first non-fixed column and row shown.
 * ColLeft and RowTop walk from them to place a cell, and CellRect, CellAt, UpdateCell and painting
 * build on that. UpdateScrollBars clamps the position and sets the bars in column and row units,
 * scrollContentsBy maps bar moves back, and FSyncingScrollBars keeps the two from feeding each
 * other. SetCurrent moves the current cell, scrolls it into view, tells screen readers and emits
 * CurrentChanged; mouse and key handlers build block selections on top of it.
 */
#include "controls/StringGrid.h"

#include "controls/AccessibleFactory.h"
#include "controls/AccessibleNotice.h"
#include "controls/ColorConv.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget *parent)
    : QAbstractScrollArea(parent),
      FColCount(std::max(colCount, 0)),
      FRowCount(std::max(rowCount, 0))
{
    InstallAccessibleFactory();
    // The product is taken in size_t, not int; a zero count on either side leaves no cells.
    FCells.resize(size_t(FColCount) * size_t(FRowCount));
    FColWidths.assign(size_t(FColCount), FDefaultColWidth);
    FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
    // Fixed counts are capped at one less than the count, so a grid with any columns keeps at
    // least one non-fixed column. Example: with one column FFixedCols becomes 0, and with none it
    // also becomes 0.
    FFixedCols = std::clamp(FFixedCols, 0, std::max(FColCount - 1, 0));
    FFixedRows = std::clamp(FFixedRows, 0, std::max(FRowCount - 1, 0));
    // The current cell and the view start at the first non-fixed column and row.
    FCol = FLeftCol = FFixedCols;
    FRow = FTopRow = FFixedRows;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills its whole area itself, so the viewport needs no background clearing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Needs the width and height vectors sized above; this also clamps FLeftCol and FTopRow to the
    // current viewport.
    UpdateScrollBars();
}

QString TStringGrid::Cell(int col, int row) const
{
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        return QString();
    // Example: with 5 columns, cell (2, 3) is at index 3 * 5 + 2 = 17.
    return FCells[size_t(row) * size_t(FColCount) + size_t(col)];
}

void TStringGrid::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        return;
    QString &cell = FCells[size_t(row) * size_t(FColCount) + size_t(col)];
    // Unchanged text causes no repaint.
    if (cell == text)
        return;
    cell = text;
    // Repaints only if the cell is on screen, since UpdateCell skips an empty CellRect.
    UpdateCell(col, row);
}

int TStringGrid::ColWidth(int col) const
{
    return col >= 0 && col < FColCount ? FColWidths[size_t(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= FColCount)
        return;
    // Negative widths become 0. A zero-width column is not drawn, but the position walks still
    // pass over it.
    FColWidths[size_t(col)] = std::max(width, 0);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::RowHeight(int row) const
{
    return row >= 0 && row < FRowCount ? FRowHeights[size_t(row)] : 0;
}

void TStringGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= FRowCount)
        return;
    FRowHeights[size_t(row)] = std::max(height, 0);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = std::max(width, 0);
    // Overwrites any width set earlier with SetColWidth.
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    FDefaultRowHeight = std::max(height, 0);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedCols(int count)
{
    FFixedCols = std::clamp(count, 0, std::max(FColCount - 1, 0));
    // Raising the fixed count pushes the view and the current cell out of the new fixed area;
    // lowering it leaves them where they are.
    FLeftCol = std::max(FLeftCol, FFixedCols);
    FCol = std::max(FCol, FFixedCols);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedRows(int count)
{
    FFixedRows = std::clamp(count, 0, std::max(FRowCount - 1, 0));
    FTopRow = std::max(FTopRow, FFixedRows);
    FRow = std::max(FRow, FFixedRows);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetColor(TColor color)
{
    FColor = color;
    viewport()->update();
}

void TStringGrid::SetFixedColor(TColor color)
{
    FFixedColor = color;
    viewport()->update();
}

void TStringGrid::SetRowSelect(bool rowSelect)
{
    FRowSelect = rowSelect;
    viewport()->update();
}

void TStringGrid::SetCurrent(int col, int row)
{
    // With no cells at all, nothing can be current.
    if (FColCount == 0 || FRowCount == 0)
        return;
    // The clamps keep the current cell non-fixed. Example: Left on the first non-fixed column
    // lands on the same cell and returns just below.
    col = std::clamp(col, FFixedCols, FColCount - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    if (col == FCol && row == FRow)
        return;
    // With row selection the highlight spans whole rows, so both the old and the new row are
    // repainted in full.
    if (FRowSelect && row != FRow) {
        UpdateRow(FRow);
        UpdateRow(row);
    } else {
        UpdateCell(FCol, FRow);
        UpdateCell(col, row);
    }
    FCol = col;
    FRow = row;
    ScrollIntoView(col, row);
    if (AccessibleListening()) {
        // Focus while the grid has focus, otherwise Selection. The child index counts over all
        // cells, fixed ones included, as TStringGridAccessible::child does.
        QAccessibleEvent event(this, hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        event.setChild(row * FColCount + col);
        NotifyAccessible(&event);
    }
    // Emitted only when the cell really changed.
    emit CurrentChanged(col, row);
}

void TStringGrid::SetLeftCol(int col)
{
    // MaxLeftCol keeps the view from scrolling beyond the point where the last column is at the
    // right.
    col = std::clamp(col, FFixedCols, MaxLeftCol());
    if (col == FLeftCol)
        return;
    FLeftCol = col;
    // Keeps the scroll bar in step with the new column.
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, FFixedRows, MaxTopRow());
    if (row == FTopRow)
        return;
    FTopRow = row;
    UpdateScrollBars();
    viewport()->update();
}

// Columns on screen, left to right: the fixed ones, then from LeftCol on.
int TStringGrid::FirstCol() const
{
    // Example: with one fixed column and FLeftCol 4, the walk visits 0, then 4, 5 and on.
    return FFixedCols > 0 ? 0 : FLeftCol;
}

int TStringGrid::NextCol(int col) const
{
    return col + 1 == FFixedCols ? FLeftCol : col + 1;
}

int TStringGrid::FirstRow() const
{
    return FFixedRows > 0 ? 0 : FTopRow;
}

int TStringGrid::NextRow(int row) const
{
    return row + 1 == FFixedRows ? FTopRow : row + 1;
}

int TStringGrid::FixedWidth() const
{
    int width = 0;
    for (int c = 0; c < FFixedCols; ++c)
        width += FColWidths[size_t(c)];
    return width;
}

int TStringGrid::FixedHeight() const
{
    int height = 0;
    for (int r = 0; r < FFixedRows; ++r)
        height += FRowHeights[size_t(r)];
    return height;
}

int TStringGrid::ColLeft(int col) const
{
    if (col < 0 || col >= FColCount)
        return -1;
    const int limit = viewport()->width();
    // A fixed column is missing only when it starts at or past the viewport's right edge.
    if (col < FFixedCols) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += FColWidths[size_t(c)];
        return x < limit ? x : -1;
    }
    // Columns scrolled off to the left have no position.
    if (col < FLeftCol)
        return -1;
    int x = FixedWidth();
    // Bounded by the columns that fit on screen, not by the column count.
    for (int c = FLeftCol; c < col; ++c) {
        x += FColWidths[size_t(c)];
        if (x >= limit)
            return -1;
    }
    return x < limit ? x : -1;
}

// Same walk as ColLeft, over rows and the viewport height.
int TStringGrid::RowTop(int row) const
{
    if (row < 0 || row >= FRowCount)
        return -1;
    const int limit = viewport()->height();
    if (row < FFixedRows) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += FRowHeights[size_t(r)];
        return y < limit ? y : -1;
    }
    if (row < FTopRow)
        return -1;
    int y = FixedHeight();
    for (int r = FTopRow; r < row; ++r) {
        y += FRowHeights[size_t(r)];
        if (y >= limit)
            return -1;
    }
    return y < limit ? y : -1;
}

QRect TStringGrid::CellRect(int col, int row) const
{
    const int x = ColLeft(col);
    const int y = RowTop(row);
    if (x < 0 || y < 0)
        return QRect();
    // Both positions are non-negative only when col and row are in range, so both vector indexes
    // are valid.
    return QRect(x, y, FColWidths[size_t(col)], FRowHeights[size_t(row)]);
}

void TStringGrid::UpdateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TStringGrid::UpdateRow(int row)
{
    const int y = RowTop(row);
    // Spans the full viewport width from x 0, fixed columns included.
    if (y >= 0)
        viewport()->update(0, y, viewport()->width(), FRowHeights[size_t(row)]);
}

// Packs columns leftwards from the last one while they fit beside the fixed columns; the last
// column always counts, even if wider than the room. Example: viewport 200, fixed width 64 and all
// widths 64 leave a room of 136. The last column uses 64 and one more makes 128, but a third would
// make 192. The result is ColCount - 2.
int TStringGrid::MaxLeftCol() const
{
    const int room = viewport()->width() - FixedWidth();
    int left = FColCount - 1;
    int used = left >= FFixedCols ? FColWidths[size_t(left)] : 0;
    while (left - 1 >= FFixedCols && used + FColWidths[size_t(left - 1)] <= room) {
        --left;
        used += FColWidths[size_t(left)];
    }
    // Lifts a result below FFixedCols, as when the grid has no non-fixed column, such as -1 for an
    // empty grid.
    return std::max(left, FFixedCols);
}

int TStringGrid::MaxTopRow() const
{
    // Same packing as MaxLeftCol, over rows and the viewport height.
    const int room = viewport()->height() - FixedHeight();
    int top = FRowCount - 1;
    int used = top >= FFixedRows ? FRowHeights[size_t(top)] : 0;
    while (top - 1 >= FFixedRows && used + FRowHeights[size_t(top - 1)] <= room) {
        --top;
        used += FRowHeights[size_t(top)];
    }
    return std::max(top, FFixedRows);
}

void TStringGrid::UpdateScrollBars()
{
    // setRange and setValue below can move the bars and call scrollContentsBy; the flag keeps that
    // from re-reading a half-set bar or re-entering here.
    if (FSyncingScrollBars)
        return;
    FSyncingScrollBars = true;
    const int maxLeft = MaxLeftCol();
    const int maxTop = MaxTopRow();
    FLeftCol = std::clamp(FLeftCol, FFixedCols, maxLeft);
    FTopRow = std::clamp(FTopRow, FFixedRows, maxTop);
    // Bar values are offsets past the fixed columns: 0 means FLeftCol equals FFixedCols.
    horizontalScrollBar()->setRange(0, maxLeft - FFixedCols);
    // The page step is the number of columns shown when scrolled fully right, and at least 1.
    // PageUp and PageDown use the vertical one as a row count.
    horizontalScrollBar()->setPageStep(std::max(FColCount - maxLeft, 1));
    horizontalScrollBar()->setValue(FLeftCol - FFixedCols);
    verticalScrollBar()->setRange(0, maxTop - FFixedRows);
    verticalScrollBar()->setPageStep(std::max(FRowCount - maxTop, 1));
    verticalScrollBar()->setValue(FTopRow - FFixedRows);
    FSyncingScrollBars = false;
}

void TStringGrid::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars)
        return;
    // Turns bar values back into a column and row; the clamp guards against values from a range
    // set for another viewport size.
    FLeftCol = std::clamp(horizontalScrollBar()->value() + FFixedCols, FFixedCols, MaxLeftCol());
    FTopRow = std::clamp(verticalScrollBar()->value() + FFixedRows, FFixedRows, MaxTopRow());
    viewport()->update();
}

void TStringGrid::ScrollIntoView(int col, int row)
{
    // Fixed columns and rows never scroll, so only non-fixed targets move the view.
    if (col >= FFixedCols) {
        if (col < FLeftCol)
            SetLeftCol(col);
        else
            while (FLeftCol < MaxLeftCol() && ColLeft(col) < 0)
                SetLeftCol(FLeftCol + 1);
    }
    if (row >= FFixedRows) {
        if (row < FTopRow)
            SetTopRow(row);
        else
            while (FTopRow < MaxTopRow() && RowTop(row) < 0)
                SetTopRow(FTopRow + 1);
    }
}

void TStringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes MaxLeftCol and MaxTopRow, so the position is clamped again and
    // the bars are reset.
    UpdateScrollBars();
}

bool TStringGrid::CellAt(const QPoint &pos, int &col, int &row) const
{
    // Both stay -1 until found, and each loop stops at the first hit.
    col = row = -1;
    for (int c = FirstCol(); c < FColCount && col < 0; c = NextCol(c)) {
        const int x = ColLeft(c);
        // Once a column starts past the right edge, no later one is on screen.
        if (x < 0)
            break;
        if (pos.x() >= x && pos.x() < x + FColWidths[size_t(c)])
            col = c;
    }
    for (int r = FirstRow(); r < FRowCount && row < 0; r = NextRow(r)) {
        const int y = RowTop(r);
        if (y < 0)
            break;
        // Rows are searched the same way as columns, in on-screen order.
        if (pos.y() >= y && pos.y() < y + FRowHeights[size_t(r)])
            row = r;
    }
    return col >= 0 && row >= 0;
}

void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    int col = 0;
    int row = 0;
    // Clicks outside any cell or on a fixed cell do nothing here but still reach the base class.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row)
        && col >= FFixedCols && row >= FFixedRows) {
        ClearSelection();
        SetCurrent(col, row);
        // The anchor is taken from FCol and FRow after SetCurrent has clamped them.
        FAnchorCol = FCol;
        FAnchorRow = FRow;
        FDragging = true;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    int col = 0;
    int row = 0;
    if (FDragging && (event->buttons() & Qt::LeftButton)
        && CellAt(event->position().toPoint(), col, row)
        && (FRangeSelected || col != FAnchorCol || row != FAnchorRow))
        SelectRange(FAnchorCol, FAnchorRow, col, row);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

QRect TStringGrid::Selection() const
{
    // Without a block this is the current cell as a 1 by 1 rectangle.
    return FRangeSelected ? FBlock : QRect(FCol, FRow, 1, 1);
}

void TStringGrid::SelectRange(int fromCol, int fromRow, int toCol, int toRow)
{
    // No non-fixed cell exists to select.
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return;
    FAnchorCol = std::clamp(fromCol, FFixedCols, FColCount - 1);
    FAnchorRow = std::clamp(fromRow, FFixedRows, FRowCount - 1);
    // SetCurrent clamps the far corner, and the block is built from the clamped FCol and FRow, so
    // it holds only non-fixed cells.
    SetCurrent(toCol, toRow);
    // QRect from two corner points includes both. Example: anchor (3, 2) and current (1, 5) give
    // left 1, top 2, right 3, bottom 5.
    FBlock = QRect(QPoint(std::min(FAnchorCol, FCol), std::min(FAnchorRow, FRow)),
                   QPoint(std::max(FAnchorCol, FCol), std::max(FAnchorRow, FRow)));
    FRangeSelected = true;
    viewport()->update();
}

void TStringGrid::SelectAll()
{
    // The current cell stays where it is, so the view does not jump.
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return;
    FBlock = QRect(QPoint(FFixedCols, FFixedRows), QPoint(FColCount - 1, FRowCount - 1));
    FRangeSelected = true;
    viewport()->update();
}

void TStringGrid::ClearSelection()
{
    if (!FRangeSelected)
        return;
    FRangeSelected = false;
    viewport()->update();
}

QString TStringGrid::SelectedText() const
{
    const QRect block = Selection();
    QStringList rows;
    for (int row = block.top(); row <= block.bottom(); ++row) {
        QStringList cells;
        for (int col = block.left(); col <= block.right(); ++col) {
            // CopyText, when set, replaces each cell's text.
            const QString text = CopyText ? CopyText(col, row) : Cell(col, row);
            // Empty results are dropped rather than padded: "a", "" and "b" give "a b". A row with
            // nothing in it is dropped whole.
            if (!text.isEmpty())
                cells.append(text);
        }
        if (!cells.isEmpty())
            rows.append(cells.join(QLatin1Char(' ')));
    }
    return rows.join(QLatin1Char('\n'));
}

void TStringGrid::CopySelection() const
{
    QGuiApplication::clipboard()->setText(SelectedText());
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    // Shift with a move grows the block from where it started; a plain move drops it.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    // The first Shift move anchors at the current cell before it moves; an existing block keeps
    // the anchor it had.
    if (extend && !FRangeSelected) {
        FAnchorCol = FCol;
        FAnchorRow = FRow;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        SetCurrent(FCol - 1, FRow);
        break;
    case Qt::Key_Right:
        SetCurrent(FCol + 1, FRow);
        break;
    case Qt::Key_Up:
        SetCurrent(FCol, FRow - 1);
        break;
    case Qt::Key_Down:
        SetCurrent(FCol, FRow + 1);
        break;
    case Qt::Key_Home:
        // Home goes to the first non-fixed column, not column 0.
        SetCurrent(FFixedCols, FRow);
        break;
    case Qt::Key_End:
        SetCurrent(FColCount - 1, FRow);
        break;
    case Qt::Key_PageUp:
        // Moves by the vertical page step; SetCurrent clamps the row to the grid.
        SetCurrent(FCol, FRow - std::max(verticalScrollBar()->pageStep(), 1));
        break;
    case Qt::Key_PageDown:
        SetCurrent(FCol, FRow + std::max(verticalScrollBar()->pageStep(), 1));
        break;
    default:
        // Other keys go to the base class and leave the selection alone.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (extend)
        SelectRange(FAnchorCol, FAnchorRow, FCol, FRow);
    else
        ClearSelection();
    event->accept();
}

void TStringGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the current cell so its focus frame appears; focusOutEvent does the same so it
    // goes.
    UpdateCell(FCol, FRow);
}

void TStringGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    UpdateCell(FCol, FRow);
}

void TStringGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // Only the area Qt asks for is drawn; cells outside it are skipped.
    const QRect area = event->rect();
    const QPalette &pal = palette();
    const QColor cellColor = TColorToQColor(FColor, pal);
    const QColor fixedColor = TColorToQColor(FFixedColor, pal);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Mid);
    const QColor textColor = pal.color(QPalette::Text);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor highlightText = pal.color(QPalette::HighlightedText);
    const bool focused = hasFocus();
    const QRect block = Selection();
    painter.setFont(font());

    // Space beyond the last column and row shows the grid colour.
    painter.fillRect(area, cellColor);

    const int width = viewport()->width();
    const int height = viewport()->height();
    int y = 0;
    // Rows are walked in on-screen order, adding up y and stopping past the bottom edge. Rows
    // outside the area are not drawn but still advance y.
    for (int r = FirstRow(); r < FRowCount && y < height; r = NextRow(r)) {
        const int h = FRowHeights[size_t(r)];
        if (y + h > area.top() && y <= area.bottom()) {
            int x = 0;
            for (int c = FirstCol(); c < FColCount && x < width; c = NextCol(c)) {
                const int w = FColWidths[size_t(c)];
                const QRect rect(x, y, w, h);
                // Zero-sized cells draw nothing.
                if (w > 0 && h > 0 && rect.intersects(area)) {
                    const bool fixed = c < FFixedCols || r < FFixedRows;
                    // Fixed cells never show selected. With row selection the current row is
                    // highlighted whether or not a block exists.
                    const bool selected = !fixed
                        && ((FRowSelect && r == FRow) || (FRangeSelected && block.contains(c, r)));
                    painter.fillRect(rect, fixed ? fixedColor : selected ? highlight : cellColor);
                    if (fixed) {
                        // A raised inner edge, as fixed cells have without grid lines.
                        painter.setPen(light);
                        painter.drawLine(rect.topLeft(), rect.topRight());
                        painter.drawLine(rect.topLeft(), rect.bottomLeft());
                        painter.setPen(shadow);
                        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
                        painter.drawLine(rect.topRight(), rect.bottomRight());
                    }
                    const QString &text = FCells[size_t(r) * size_t(FColCount) + size_t(c)];
                    if (!text.isEmpty()) {
                        painter.setPen(selected ? highlightText : textColor);
                        // Text starts 2 pixels in from the cell's top-left corner.
                        painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                         text);
                    }
                    // The focus frame is drawn only without row selection, while focused, and on
                    // the current cell.
                    if (!fixed && !FRowSelect && focused && c == FCol && r == FRow) {
                        QStyleOptionFocusRect option;
                        option.initFrom(this);
                        option.rect = rect;
                        option.backgroundColor = cellColor;
                        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
                    }
                }
                x += w;
            }
        }
        y += h;
    }
}
