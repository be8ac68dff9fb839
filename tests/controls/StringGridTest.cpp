/*
 * Exercises the string grid both as a store of cell text and as a painted, scrolled and selectable
 * view. TCaptureGrid builds a 501-column, 3-row grid sized and coloured for the capture display,
 * grabs its viewport as RGB32 and counts non-background pixels inside a cell to tell whether text
 * was drawn there. The tests set cells and sizes, read back text and cell rectangles, then compare
 * grabbed pixels with the fixed colour, the cell colour or the palette highlight. Synthetic mouse
 * and key events drive the current row, block selection and copying.
 */
#include "controls/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr TColor CellColour = 0xFFE3DD;
constexpr TColor FixedColour = 0xDCE2E7;

// Builds a QRgb from a TColor's channels so it can be compared with grabbed pixels once alpha is
// masked off with 0xFFFFFF.
QRgb Rgb(TColor c)
{
    return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// The capture grid as the monitor has it.
struct TCaptureGrid
{
    // 501 columns at 25 pixels are far wider than 367 pixels, so the grid has to scroll; the three
    // 16-pixel rows fit in 72 pixels.
    TCaptureGrid()
        : Grid(501, 3)
    {
        Grid.SetDefaultColWidth(25);
        Grid.SetDefaultRowHeight(16);
        Grid.SetColor(CellColour);
        Grid.SetFixedColor(FixedColour);
        Grid.resize(367, 72);
    }

    // Grabs only the viewport, so CellRect coordinates index the image directly; the RGB32
    // conversion keeps pixel() values comparable.
    QImage Shot()
    {
        return Grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels inside a cell (away from its edges) that are not its background.
    int Ink(const QImage &shot, const QRect &cell, TColor background)
    {
        // Skips the cell's outer ring: the loops start one past top and left and stop before
        // QRect's inclusive bottom and right, so a 25x16 cell checks 23x14 pixels and neighbouring
        // edges never count as ink.
        int n = 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                n += (shot.pixel(x, y) & 0xFFFFFF) != (Rgb(background) & 0xFFFFFF);
        return n;
    }

    TStringGrid Grid;
};

} // namespace

TEST(StringGrid, HoldsCellTextAndIgnoresCellsOutsideIt)
{
    // Cells are addressed as (column, row); writes at column 4, column -1 or row 3 fall outside
    // this 4x3 grid and must leave reads there empty.
    TStringGrid grid(4, 3);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 3);
    grid.SetCell(3, 2, u"(0d)"_s);
    EXPECT_EQ(grid.Cell(3, 2), u"(0d)"_s);
    EXPECT_TRUE(grid.Cell(0, 0).isEmpty());
    grid.SetCell(4, 0, u"x"_s);
    grid.SetCell(-1, 0, u"x"_s);
    grid.SetCell(0, 3, u"x"_s);
    EXPECT_TRUE(grid.Cell(4, 0).isEmpty());
    EXPECT_TRUE(grid.Cell(0, 3).isEmpty());
}

TEST(StringGrid, DefaultSizesApplyToEveryColumnAndRowUntilOneIsSetApart)
{
    TStringGrid grid(3, 7);
    grid.SetDefaultColWidth(30);
    grid.SetDefaultRowHeight(18);
    grid.SetColWidth(0, 39);
    grid.SetColWidth(1, 50);
    EXPECT_EQ(grid.ColWidth(0), 39);
    EXPECT_EQ(grid.ColWidth(1), 50);
    EXPECT_EQ(grid.ColWidth(2), 30);
    EXPECT_EQ(grid.RowHeight(6), 18);
    grid.resize(200, 200);
    // Column 2 starts after columns 0 and 1, at 39 + 50 = 89, and keeps the default width 30; row
    // 1 starts one default row height down, at 18.
    EXPECT_EQ(grid.CellRect(2, 1), QRect(89, 18, 30, 18));
}

TEST(StringGrid, PaintsFixedAndNormalCellsInTheirColoursWithText)
{
    TCaptureGrid capture;
    capture.Grid.SetCell(0, 2, u"Rcv"_s);
    capture.Grid.SetCell(1, 0, u"1"_s);
    capture.Grid.SetCell(2, 2, u"A"_s);
    const QImage shot = capture.Shot();
    const QRect fixed = capture.Grid.CellRect(0, 1);
    const QRect normal = capture.Grid.CellRect(1, 1);
    EXPECT_EQ(shot.pixel(fixed.center()) & 0xFFFFFF, Rgb(FixedColour) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(normal.center()) & 0xFFFFFF, Rgb(CellColour) & 0xFFFFFF);
    // The empty normal cell has no ink, while cell (2,2) holding "A" and the fixed cell (1,0)
    // holding "1" must show some.
    EXPECT_EQ(capture.Ink(shot, normal, CellColour), 0);
    EXPECT_GT(capture.Ink(shot, capture.Grid.CellRect(2, 2), CellColour), 0);
    EXPECT_GT(capture.Ink(shot, capture.Grid.CellRect(1, 0), FixedColour), 0);
    // No grid lines between normal cells: the cell colour runs across the border.
    const QRect right = capture.Grid.CellRect(2, 1);
    EXPECT_EQ(shot.pixel(right.left(), right.center().y()) & 0xFFFFFF, Rgb(CellColour) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(right.left() - 1, right.center().y()) & 0xFFFFFF,
              Rgb(CellColour) & 0xFFFFFF);
}

TEST(StringGrid, ScrollsByWholeColumnsAndKeepsTheFixedColumn)
{
    TCaptureGrid capture;
    capture.Grid.SetCell(0, 2, u"Rcv"_s);
    capture.Grid.SetCell(400, 2, u"(ff)"_s);
    // Before scrolling, column 400 lies beyond the 367-pixel viewport, so its rectangle is empty.
    EXPECT_TRUE(capture.Grid.CellRect(400, 2).isEmpty());

    capture.Grid.SetLeftCol(400);
    EXPECT_EQ(capture.Grid.LeftCol(), 400);
    // Once scrolled, the fixed column 0 stays at x 0 and column 400 follows right after its 25
    // pixels; scrolled-off columns such as 399 get empty rectangles.
    EXPECT_EQ(capture.Grid.CellRect(400, 2).left(), 25);
    EXPECT_EQ(capture.Grid.CellRect(0, 2).left(), 0);
    EXPECT_TRUE(capture.Grid.CellRect(399, 2).isEmpty());
    const QImage shot = capture.Shot();
    EXPECT_GT(capture.Ink(shot, capture.Grid.CellRect(400, 2), CellColour), 0);
    EXPECT_GT(capture.Ink(shot, capture.Grid.CellRect(0, 2), FixedColour), 0);

    // No scrolling past the point where the last column is on screen.
    capture.Grid.SetLeftCol(100000);
    EXPECT_LT(capture.Grid.LeftCol(), 500);
    EXPECT_FALSE(capture.Grid.CellRect(500, 2).isEmpty());
    // The scroll bar counts from the first non-fixed column, so its value is LeftCol minus one;
    // LeftCol 1 would give 0.
    EXPECT_EQ(capture.Grid.horizontalScrollBar()->value(), capture.Grid.LeftCol() - 1);
}

TEST(StringGrid, RowSelectShowsTheCurrentRowSelected)
{
    TStringGrid grid(3, 7);
    grid.SetDefaultColWidth(30);
    grid.SetDefaultRowHeight(18);
    grid.SetRowSelect(true);
    grid.resize(200, 200);
    const QRgb highlight = grid.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    auto colourAt = [&grid](int col, int row) {
        const QImage shot = grid.viewport()->grab().toImage();
        return shot.pixel(grid.CellRect(col, row).center()) & 0xFFFFFF;
    };
    // With row select on and nothing clicked, the current row starts at 1, the first row below the
    // fixed one.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(colourAt(1, 1), highlight);
    EXPECT_EQ(colourAt(2, 1), highlight);
    EXPECT_NE(colourAt(0, 1), highlight); // fixed cells are never selected
    EXPECT_NE(colourAt(1, 2), highlight);

    // A click on another row selects it.
    const QPointF at = grid.CellRect(2, 4).center();
    // Only a press is sent, with no release; that alone must move the current row to 4.
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(colourAt(1, 4), highlight);
    EXPECT_NE(colourAt(1, 1), highlight);
}

TEST(StringGrid, DragSelectsABlockThatCopiesRowByRowAndAPlainClickDropsIt)
{
    TCaptureGrid capture;
    TStringGrid &grid = capture.Grid;
    grid.show();
    for (int c = 1; c <= 4; ++c) {
        grid.SetCell(c, 1, QString(QChar(u'a' + c - 1)));
        grid.SetCell(c, 2, QString(QChar(u'A' + c - 1)));
    }
    grid.SetCell(3, 2, QString()); // empty cells are left out of the copy
    const QPoint from = grid.CellRect(2, 1).center();
    const QPoint to = grid.CellRect(4, 2).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), to);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(grid.HasRangeSelection());
    EXPECT_EQ(grid.Selection(), QRect(QPoint(2, 1), QPoint(4, 2)));
    // Cells in a row are joined by spaces and rows by a newline; the emptied cell (3,2) is left
    // out, so the second row reads "B D".
    EXPECT_EQ(grid.SelectedText(), u"b c d\nB D"_s);
    // Selected cells show in the highlight colour.
    const QRgb highlight = grid.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    const QImage shot = capture.Shot();
    EXPECT_EQ(shot.pixel(grid.CellRect(3, 2).center()) & 0xFFFFFF, highlight);

    grid.setFocus();
    // Ctrl+C on the viewport puts the same block text on the clipboard.
    QTest::keyClick(grid.viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"b c d\nB D"_s);

    // CopyText replaces how each cell's text is taken for copying; upper-casing changes only the
    // first row, and the empty cell (3,2) is still left out.
    grid.CopyText = [&grid](int col, int row) { return grid.Cell(col, row).toUpper(); };
    EXPECT_EQ(grid.SelectedText(), u"B C D\nB D"_s);

    // A plain click drops the block, so SelectedText falls back to the current cell (1,1), "a"
    // upper-cased by CopyText, and cell (3,2) returns to the cell colour.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 1).center());
    EXPECT_FALSE(grid.HasRangeSelection());
    EXPECT_EQ(grid.SelectedText(), u"A"_s); // the current cell
    EXPECT_EQ(capture.Shot().pixel(grid.CellRect(3, 2).center()) & 0xFFFFFF,
              Rgb(CellColour) & 0xFFFFFF);
}

TEST(StringGrid, ShiftWithArrowsGrowsTheBlockAndSelectAllTakesEveryNonFixedCell)
{
    TStringGrid grid(4, 3);
    grid.show();
    grid.setFocus();
    grid.SetCurrent(1, 1);
    // From (1,1), Shift+Right then Shift+Down grow the block to (1,1)-(2,2); a plain arrow
    // afterwards drops it.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), QRect(QPoint(1, 1), QPoint(2, 2)));
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_FALSE(grid.HasRangeSelection());
    // With the fixed column 0 and fixed row 0 left out, selecting all in a 4x3 grid covers columns
    // 1-3 and rows 1-2.
    grid.SelectAll();
    EXPECT_EQ(grid.Selection(), QRect(QPoint(1, 1), QPoint(3, 2)));
    EXPECT_EQ(grid.Col(), 1); // the view stays where it was
}
