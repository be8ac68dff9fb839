#include "core/CrtScreen.h"

#include <gtest/gtest.h>

namespace {

// 6 × 12 boxes on rows 14 pixels apart, in a picture of 68 × 74 pixels.
TCrtScreen MakeScreen(int width = 68, int height = 74)
{
    TCrtScreen screen;
    screen.SetGeometry(width, height, 6, 14, 12);
    screen.Fill(clBlack);
    screen.ResetPending();
    return screen;
}

} // namespace

TEST(CrtScreen, KeepsExactlyTheCellsWhoseBoxesMeetThePicture)
{
    struct TCase
    {
        int Width, Height, CharWidth, LineHeight, BoxHeight;
        int FirstRow, Rows, Cols;
    };
    const TCase cases[] = {
        // Row -1's box ends at y = 2: its lowest two pixels show at the top.
        {68, 74, 6, 14, 12, -1, 6, 11},
        // Leading of 2 makes that box end at y = 0: no longer on the picture.
        {68, 74, 6, 16, 12, 0, 5, 11},
        // Row 5 starts at y = 74, one pixel above the bottom of a 75 pixel picture.
        {68, 75, 6, 14, 12, -1, 7, 11},
        {4, 5, 6, 14, 12, -1, 2, 1},
        // Too narrow or too low for any box.
        {3, 74, 6, 14, 12, 0, 0, 0},
        {68, 4, 6, 14, 12, 0, 0, 0},
    };
    for (const TCase &c : cases) {
        TCrtScreen screen;
        screen.SetGeometry(c.Width, c.Height, c.CharWidth, c.LineHeight, c.BoxHeight);
        EXPECT_EQ(screen.LastRow() - screen.FirstRow() + 1, c.Rows) << c.Width << "x" << c.Height;
        if (c.Rows > 0) {
            EXPECT_EQ(screen.FirstRow(), c.FirstRow) << c.Width << "x" << c.Height;
        }
        EXPECT_EQ(screen.ColCount(), c.Cols) << c.Width << "x" << c.Height;
    }
}

TEST(CrtScreen, TwoByteCharacterTakesTwoCellsWithinOneTextOut)
{
    TCrtScreen screen = MakeScreen();
    screen.TextOut(0, 0,
                   "\xB0\xA1"
                   "A\xB0",
                   clWhite, clBlack);
    EXPECT_EQ(screen.Cell(0, 0).Kind, TCellKind::Lead);
    EXPECT_EQ(screen.Cell(1, 0).Kind, TCellKind::Trail);
    EXPECT_EQ(screen.Cell(1, 0).Byte1, 0xB0);
    EXPECT_EQ(screen.Cell(1, 0).Byte2, 0xA1);
    EXPECT_EQ(screen.Cell(2, 0).Kind, TCellKind::Single);
    // A lead byte at the end of a text-out stands alone.
    EXPECT_EQ(screen.Cell(3, 0).Kind, TCellKind::Single);
    EXPECT_EQ(screen.Cell(3, 0).Byte1, 0xB0);
    // A byte that cannot follow a lead byte leaves it alone too.
    screen.TextOut(0, 1, "\xB0 ", clWhite, clBlack);
    EXPECT_EQ(screen.Cell(0, 1).Kind, TCellKind::Single);
    EXPECT_EQ(screen.Cell(1, 1).Kind, TCellKind::Single);
}

TEST(CrtScreen, LaterTextReplacesEarlierCellByCell)
{
    TCrtScreen screen = MakeScreen();
    screen.TextOut(0, 0, "\xB0\xA1", clWhite, clBlack);
    screen.TextOut(1, 0, "x", clYellow, clGray);
    // The lead keeps its half of the glyph; the trail cell is now x.
    EXPECT_EQ(screen.Cell(0, 0).Kind, TCellKind::Lead);
    EXPECT_EQ(screen.Cell(1, 0).Kind, TCellKind::Single);
    EXPECT_EQ(screen.Cell(1, 0).Back, clGray);
}

TEST(CrtScreen, ScrollMovesPendingCellsUpAndCountsRows)
{
    TCrtScreen screen = MakeScreen();
    screen.TextOut(0, 0, "a", clWhite, clBlack);
    screen.TextOut(0, 4, "e", clWhite, clBlack);
    screen.ScrollUp(1);
    EXPECT_EQ(screen.ScrollRows(), 1);
    EXPECT_EQ(screen.Cell(0, -1).Byte1, 'a');
    EXPECT_EQ(screen.Cell(0, 3).Byte1, 'e');
    EXPECT_EQ(screen.Cell(0, 4).Kind, TCellKind::Empty);
    screen.ScrollUp(1);
    EXPECT_EQ(screen.ScrollRows(), 2);
    EXPECT_EQ(screen.Cell(0, -1).Kind, TCellKind::Empty); // scrolled off the picture
    EXPECT_EQ(screen.Cell(0, 2).Byte1, 'e');
}

TEST(CrtScreen, ScrollingEverythingAwayIsAFillWithTheBackground)
{
    TCrtScreen screen = MakeScreen();
    screen.Fill(clGray);
    screen.ResetPending();
    screen.TextOut(0, 0, "a", clWhite, clBlack);
    screen.ScrollUp(3);
    EXPECT_FALSE(screen.FillPending());
    screen.ScrollUp(3); // 6 × 14 = 84 pixels ≥ 74
    EXPECT_TRUE(screen.FillPending());
    EXPECT_EQ(screen.Background(), clGray);
    EXPECT_EQ(screen.ScrollRows(), 0);
    EXPECT_EQ(screen.Cell(0, -1).Kind, TCellKind::Empty);
    // Any number of rows stays cheap and bounded.
    screen.ScrollUp(qint64(1) << 40);
    EXPECT_TRUE(screen.FillPending());
}

TEST(CrtScreen, ScrollAfterFillOnlyMovesCellsDrawnSince)
{
    TCrtScreen screen = MakeScreen();
    screen.Fill(clBlack);
    screen.ScrollUp(2); // a picture of one colour does not change
    EXPECT_EQ(screen.ScrollRows(), 0);
    screen.TextOut(0, 1, "b", clWhite, clBlack);
    screen.ScrollUp(1);
    EXPECT_TRUE(screen.FillPending());
    EXPECT_EQ(screen.ScrollRows(), 0);
    EXPECT_EQ(screen.Cell(0, 0).Byte1, 'b');
}

TEST(CrtScreen, TextDrawnBetweenScrollsOutlivesTheFillThatTheyAddUpTo)
{
    TCrtScreen screen = MakeScreen();
    screen.TextOut(0, 4, "x", clWhite, clBlack);
    screen.ScrollUp(3);
    screen.TextOut(0, 4, "y", clWhite, clBlack);
    screen.ScrollUp(3); // 6 rows in all: the old picture is gone, y has moved up only 3
    EXPECT_TRUE(screen.FillPending());
    EXPECT_EQ(screen.Cell(0, 1).Byte1, 'y');
    EXPECT_EQ(screen.Cell(0, -1).Kind, TCellKind::Empty);
    EXPECT_EQ(screen.Cell(0, -2).Kind, TCellKind::Empty);
}

TEST(CrtScreen, CellsOutsideThePictureAreDropped)
{
    TCrtScreen screen = MakeScreen();
    screen.TextOut(10, 0, "xyz", clWhite, clBlack); // column 10 starts at x = 63 < 68
    EXPECT_EQ(screen.Cell(10, 0).Byte1, 'x');
    EXPECT_EQ(screen.Cell(11, 0).Kind, TCellKind::Empty);
    screen.TextOut(0, 5, "below", clWhite, clBlack);
    screen.TextOut(0, -2, "above", clWhite, clBlack);
    screen.TextOut(20, 0, "right", clWhite, clBlack);
    for (int row = screen.FirstRow(); row <= screen.LastRow(); ++row) {
        for (int col = 0; col < screen.ColCount(); ++col) {
            if (!(row == 0 && col == 10)) {
                EXPECT_EQ(screen.Cell(col, row).Kind, TCellKind::Empty) << col << "," << row;
            }
        }
    }
}
