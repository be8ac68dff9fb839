#include "core/CrtLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A 6 × 12 pixel font without leading: rows are 14 pixels apart.
constexpr int CharWidth = 6;
constexpr int CharHeight = 12;
// 68 × 74 pixels: 10 columns (plus room for the cell one past the edge) and 5 rows.
constexpr int Width = 68;
constexpr int Height = 74;
constexpr int Cols = 10;
constexpr int Rows = 5;

TCrtLayout MakeLayout(bool scrolls, int width = Width, int height = Height)
{
    TCrtLayout layout(scrolls);
    layout.FontChanged(CharWidth, CharHeight, 0);
    layout.BoundsChanged(width, height);
    return layout;
}

// The bytes pending in one row of the picture, '.' for a cell nothing was drawn in; both
// halves of a two-byte character show their bytes.
std::string RowText(const TCrtLayout &layout, int row)
{
    std::string text;
    const TCrtScreen &screen = layout.Screen();
    for (int col = 0; col < screen.ColCount(); ++col) {
        const TCrtCell &cell = screen.Cell(col, row);
        switch (cell.Kind) {
        case TCellKind::Empty:
            text += '.';
            break;
        case TCellKind::Single:
        case TCellKind::Lead:
            text += char(cell.Byte1);
            break;
        case TCellKind::Trail:
            text += char(cell.Byte2);
            break;
        }
    }
    return text.substr(0, text.find_last_not_of('.') + 1);
}

struct TCursor
{
    int X;
    int Y;
    bool operator==(const TCursor &) const = default;
};

void PrintTo(const TCursor &c, std::ostream *os)
{
    *os << "(" << c.X << ", " << c.Y << ")";
}

TCursor CursorOf(const TCrtLayout &layout)
{
    return {layout.CursorX(), layout.CursorY()};
}

} // namespace

TEST(CrtLayout, GridMarginsDependOnWhichChangeCameLast)
{
    TCrtLayout layout(false);
    layout.FontChanged(CharWidth, CharHeight, 0);
    layout.BoundsChanged(Width, Height);
    EXPECT_EQ(layout.LineHeight(), 14);
    EXPECT_EQ(layout.ManyCol(), (Width - 3) / 6);
    EXPECT_EQ(layout.ManyRow(), (Height - 4) / 14);

    layout.FontChanged(CharWidth, CharHeight, 0);
    EXPECT_EQ(layout.ManyCol(), (Width - 9) / 6);
    EXPECT_EQ(layout.ManyRow(), (Height - 8) / 14);

    layout.FontChanged(8, 16, 2); // external leading adds to the row height
    EXPECT_EQ(layout.LineHeight(), 20);
    EXPECT_EQ(layout.ManyCol(), (Width - 9) / 8);
    EXPECT_EQ(layout.ManyRow(), (Height - 8) / 20);
}

TEST(CrtLayout, EmptyWriteChangesNothing)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Write("AB");
    layout.Screen().ResetPending();
    layout.Write("");
    EXPECT_EQ(CursorOf(layout), (TCursor{2, 0}));
    EXPECT_FALSE(layout.Screen().HasPending());
}

// Each case starts on a fresh view, optionally with the cursor moved to a column first.
struct TLayoutCase
{
    const char *Name;
    int StartCol;
    std::string Text;
    TCursor End;
    std::string Row0; // from column 0
    std::string Row1;
};

class CrtLayoutCases : public ::testing::TestWithParam<TLayoutCase>
{};

TEST_P(CrtLayoutCases, LaysOutText)
{
    const TLayoutCase &c = GetParam();
    for (bool scrolls : {false, true}) {
        TCrtLayout layout = MakeLayout(scrolls);
        layout.Write(std::string(size_t(c.StartCol), '-'));
        layout.Write(c.Text);
        EXPECT_EQ(CursorOf(layout), c.End) << (scrolls ? "panel" : "plain");
        EXPECT_EQ(RowText(layout, 0), std::string(size_t(c.StartCol), '-') + c.Row0);
        EXPECT_EQ(RowText(layout, 1), c.Row1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CrtLayoutCases,
    ::testing::Values(
        // A row filled exactly keeps the cursor at ManyCol until the next write.
        TLayoutCase{"ExactRow", 0, "0123456789", {Cols, 0}, "0123456789", ""},
        TLayoutCase{"WrapOnNextWrite", 0, "0123456789X", {1, 1}, "0123456789", "X"},
        TLayoutCase{"CrFirst", 0, "\rAB", {2, 1}, "", "AB"},
        TLayoutCase{"CrBetween", 0, "AB\rCD", {2, 1}, "AB", "CD"},
        // A line feed is an ordinary cell.
        TLayoutCase{"CrLf", 0, "AB\r\nCD", {3, 1}, "AB", "\nCD"},
        // 3 cells left: one byte above 128 among them, so the character is drawn whole one
        // cell past the edge.
        TLayoutCase{"PairPastEdge",
                    Cols - 3,
                    "AB\xB0\xA1"
                    "C",
                    {1, 1},
                    "AB\xB0\xA1",
                    "C"},
        TLayoutCase{"PairEndsPastEdge", Cols - 3, "AB\xB0\xA1", {Cols + 1, 0}, "AB\xB0\xA1", ""},
        // Two such bytes among the 3: the row ends at the edge.
        TLayoutCase{"PairInsideEdge",
                    Cols - 3,
                    "A\xB0\xA1"
                    "B",
                    {1, 1},
                    "A\xB0\xA1",
                    "B"},
        // 128 itself is no half of a two-byte character.
        TLayoutCase{"Byte128",
                    Cols - 3,
                    "AB\x80"
                    "C",
                    {1, 1},
                    "AB\x80",
                    "C"},
        TLayoutCase{"Byte129",
                    Cols - 3,
                    "AB\x81"
                    "C",
                    {Cols + 1, 0},
                    "AB\x81"
                    "C",
                    ""},
        // A carriage return in the last cell that fits ends the row; one after a full row
        // comes after the wrap and so starts a second new row.
        TLayoutCase{"CrInLastCell", Cols - 2, "A\rC", {1, 1}, "A", "C"},
        TLayoutCase{"CrAfterFullRow", Cols - 2, "AB\rC", {1, 2}, "AB", ""}),
    [](const auto &test) { return std::string(test.param.Name); });

TEST(CrtLayout, WriteLnAfterExactRowMovesOnce)
{
    TCrtLayout layout = MakeLayout(false);
    layout.Write("0123456789");
    layout.WriteLn("");
    EXPECT_EQ(CursorOf(layout), (TCursor{0, 1}));
    layout.Write("X");
    EXPECT_EQ(RowText(layout, 1), "X");
}

TEST(CrtLayout, TextTakesTheColoursOfItsWrite)
{
    TCrtLayout layout = MakeLayout(false);
    layout.Write("A");
    layout.ColorBack = clGray;
    layout.ColorText = clYellow;
    layout.Write("0d");
    const TCrtScreen &screen = layout.Screen();
    EXPECT_EQ(screen.Cell(0, 0).Text, clSilver);
    EXPECT_EQ(screen.Cell(0, 0).Back, clBlack);
    for (int col : {1, 2}) {
        EXPECT_EQ(screen.Cell(col, 0).Text, clYellow);
        EXPECT_EQ(screen.Cell(col, 0).Back, clGray);
    }
}

TEST(CrtLayout, PanelScrollsExactlyOneRowAtTheLastRow)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Write("top");
    for (int i = 0; i < Rows - 1; ++i)
        layout.WriteLn("");
    layout.Write("last");
    layout.Screen().ResetPending();
    // The picture is painted; what follows is folded afresh.
    layout.Write("x");
    layout.WriteLn("");
    EXPECT_EQ(layout.Screen().ScrollRows(), 1);
    EXPECT_EQ(CursorOf(layout), (TCursor{0, Rows - 1}));
    EXPECT_EQ(RowText(layout, Rows - 2), "....x");
    EXPECT_EQ(RowText(layout, Rows - 1), "");
}

TEST(CrtLayout, PanelKeepsRowsThatScrolledUpWhilePending)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Write("top");
    for (int i = 0; i < Rows; ++i)
        layout.WriteLn("");
    // Row 0 went to row -1, whose box still shows in the top pixels of the picture.
    EXPECT_EQ(layout.Screen().FirstRow(), -1);
    EXPECT_EQ(RowText(layout, -1), "top");
    EXPECT_EQ(RowText(layout, 0), "");
}

TEST(CrtLayout, PanelStoresNegativeCursorYAsZero)
{
    TCrtLayout panel = MakeLayout(true);
    panel.SetCursorY(-3);
    EXPECT_EQ(panel.CursorY(), 0);
    TCrtLayout plain = MakeLayout(false);
    plain.SetCursorY(-3);
    EXPECT_EQ(plain.CursorY(), -3);
}

TEST(CrtLayout, PanelScrollsBackACursorBeyondTheLastRowBeforeDrawing)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Screen().ResetPending(); // the first fill is painted
    layout.Write("keep");
    layout.SetCursorY(Rows + 1); // beyond the last row: stored as it is
    EXPECT_EQ(layout.CursorY(), Rows + 1);
    layout.Write("A");
    EXPECT_EQ(CursorOf(layout), (TCursor{5, Rows - 1}));
    // Scrolled Rows + 1 - Rows + 1 = 2 rows: the first row of text is now at row -2, gone.
    EXPECT_EQ(layout.Screen().ScrollRows(), 2);
    EXPECT_EQ(RowText(layout, -1), "");
    EXPECT_EQ(RowText(layout, Rows - 1), "....A");
}

TEST(CrtLayout, PlainViewRunsOnBelowThePicture)
{
    TCrtLayout layout = MakeLayout(false);
    for (int i = 0; i < Rows + 3; ++i)
        layout.WriteLn("row");
    layout.Write("beyond");
    EXPECT_EQ(CursorOf(layout), (TCursor{6, Rows + 3}));
    EXPECT_EQ(layout.Screen().ScrollRows(), 0);
    EXPECT_EQ(RowText(layout, 0), "row");
    // Row Rows shows its top pixels at the bottom of the picture (74 - 4 - 5 × 14 = 0: none).
    EXPECT_EQ(layout.Screen().LastRow(), Rows - 1);
}

TEST(CrtLayout, ColorChangeClearsAndTextColoursDoNot)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Write("AB");
    layout.WriteLn("");
    layout.Screen().ResetPending();

    layout.ColorBack = clGray;
    layout.ColorText = clYellow;
    EXPECT_FALSE(layout.Screen().HasPending());
    EXPECT_EQ(CursorOf(layout), (TCursor{0, 1}));

    layout.SetColor(clBlack); // no change, nothing happens
    EXPECT_FALSE(layout.Screen().HasPending());

    layout.SetColor(RgbColor(0, 0, 128));
    EXPECT_EQ(CursorOf(layout), (TCursor{0, 0}));
    EXPECT_TRUE(layout.Screen().FillPending());
    EXPECT_EQ(layout.Screen().Background(), RgbColor(0, 0, 128));
}

TEST(CrtLayout, ClearHomesTheCursorAndForgetsPendingText)
{
    TCrtLayout layout = MakeLayout(true);
    layout.Write("text\rmore");
    layout.Clear();
    EXPECT_EQ(CursorOf(layout), (TCursor{0, 0}));
    EXPECT_TRUE(layout.Screen().FillPending());
    EXPECT_EQ(RowText(layout, 0), "");
    EXPECT_EQ(RowText(layout, 1), "");
}

TEST(CrtLayout, TooSmallViewDropsTextAndStops)
{
    struct TSize
    {
        bool Scrolls;
        int Width;
        int Height;
    };
    // No column; or a panel without a row.
    for (const TSize size :
         {TSize{false, 8, 100}, TSize{true, 8, 100}, TSize{true, 100, 17}, TSize{true, 0, 0}}) {
        TCrtLayout layout = MakeLayout(size.Scrolls, size.Width, size.Height);
        layout.Write("text\r\xB0\xA1 more");
        EXPECT_EQ(CursorOf(layout), (TCursor{0, 0}));
        layout.WriteLn("x");
        EXPECT_EQ(layout.CursorX(), 0);
        EXPECT_GE(layout.CursorY(), 0);
    }
}

TEST(CrtLayout, PlainViewCursorSaturatesInsteadOfOverflowing)
{
    TCrtLayout layout = MakeLayout(false);
    layout.SetCursorY(INT_MAX);
    layout.WriteLn("x");
    EXPECT_EQ(layout.CursorY(), INT_MAX);
    layout.SetCursorY(INT_MIN);
    layout.Write("y");
    EXPECT_EQ(layout.CursorY(), INT_MIN);
}

namespace {

// A row of a UTF-8 view: each character where its first cell is, "_" for the second cell of
// a wide one, "?" for a byte that starts no character, "." for an empty cell.
std::string Utf8RowText(const TCrtLayout &layout, int row)
{
    QString text;
    const TCrtScreen &screen = layout.Screen();
    for (int col = 0; col < screen.ColCount(); ++col) {
        const TCrtCell &cell = screen.Cell(col, row);
        if (cell.Kind == TCellKind::Empty)
            text += u'.';
        else if (cell.Kind == TCellKind::Trail)
            text += u'_';
        else if (cell.Character != 0)
            text += QString::fromUcs4(&cell.Character, 1);
        else
            text += cell.Byte1 < 0x80 ? QChar(char16_t(cell.Byte1)) : QChar(u'?');
    }
    while (text.endsWith(u'.'))
        text.chop(1);
    return text.toStdString();
}

class CrtLayoutUtf8Cases : public ::testing::TestWithParam<TLayoutCase>
{};

} // namespace

// The rule that keeps a Korean two-byte character whole at the row's end holds for UTF-8
// sequences of 2, 3 and 4 bytes: a character is drawn whole in the row it starts in, a wide
// one one cell past the edge; a narrow one never needs more than its cell.
TEST_P(CrtLayoutUtf8Cases, LaysOutText)
{
    const TLayoutCase &c = GetParam();
    for (bool scrolls : {false, true}) {
        TCrtLayout layout = MakeLayout(scrolls);
        layout.SetCodePage(TCodePage::Utf8);
        layout.Write(std::string(size_t(c.StartCol), '-'));
        layout.Write(c.Text);
        EXPECT_EQ(CursorOf(layout), c.End) << (scrolls ? "panel" : "plain");
        EXPECT_EQ(Utf8RowText(layout, 0), std::string(size_t(c.StartCol), '-') + c.Row0);
        EXPECT_EQ(Utf8RowText(layout, 1), c.Row1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CrtLayoutUtf8Cases,
    ::testing::Values(
        TLayoutCase{"Mixed", 0, "a\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80z", {7, 0}, "aé한_😀_z", ""},
        // Last cell of the row: two bytes fit in it, three and four bytes are wide and end
        // one cell past the edge; what follows goes to the next row.
        TLayoutCase{"TwoBytesInLastCell", Cols - 1, "\xC3\xA9X", {1, 1}, "é", "X"},
        TLayoutCase{"ThreeBytesPastEdge", Cols - 1, "\xED\x95\x9CX", {1, 1}, "한_", "X"},
        TLayoutCase{"FourBytesPastEdge", Cols - 1, "\xF0\x9F\x98\x80X", {1, 1}, "😀_", "X"},
        TLayoutCase{"WideEndsPastEdge", Cols - 1, "\xED\x95\x9C", {Cols + 1, 0}, "한_", ""},
        // Two cells left: the wide character fits exactly.
        TLayoutCase{"WideInLastTwoCells", Cols - 2, "\xED\x95\x9CX", {1, 1}, "한_", "X"},
        TLayoutCase{"OddStartKorean",
                    1,
                    "\xED\x95\x9C\xEA\xB8\x80\xED\x95\x9C\xEA\xB8\x80\xED\x95\x9C\xEA\xB8\x80",
                    {2, 1},
                    "한_글_한_글_한_",
                    "글_"},
        TLayoutCase{"CrAfterWide", 0, "\xED\x95\x9C\rB", {1, 1}, "한_", "B"},
        // Bytes that start no character, and a sequence cut off at the end of the write,
        // take a cell each.
        TLayoutCase{"InvalidBytes",
                    0,
                    "\xFF"
                    "A\x80\xC0\xAF",
                    {5, 0},
                    "?A???",
                    ""},
        TLayoutCase{"CutOffAtEnd", Cols - 3, "A\xED\x95", {Cols, 0}, "A??", ""}),
    [](const auto &test) { return std::string(test.param.Name); });

// A sequence split across two writes is not joined: the writer keeps sequences whole.
TEST(CrtLayout, Utf8SequenceSplitAcrossWritesTakesACellPerByte)
{
    TCrtLayout layout = MakeLayout(false);
    layout.SetCodePage(TCodePage::Utf8);
    layout.Write("\xED\x95");
    layout.Write("\x9C");
    EXPECT_EQ(CursorOf(layout), (TCursor{3, 0}));
    EXPECT_EQ(Utf8RowText(layout, 0), "???");
}

TEST(CrtLayout, KoreanCodePageIsTheDefaultAndStaysByteCounted)
{
    TCrtLayout layout = MakeLayout(false);
    EXPECT_EQ(layout.CodePage(), TCodePage::Korean);
    layout.Write("\xED\x95\x9C");
    EXPECT_EQ(CursorOf(layout), (TCursor{3, 0}));
}

namespace {

// The same cursor, scroll, fill and pending cells.
void ExpectSamePending(const TCrtLayout &actual, const TCrtLayout &expected,
                       const std::string &where)
{
    EXPECT_EQ(CursorOf(actual), CursorOf(expected)) << where;
    EXPECT_EQ(actual.Screen().ScrollRows(), expected.Screen().ScrollRows()) << where;
    EXPECT_EQ(actual.Screen().FillPending(), expected.Screen().FillPending()) << where;
    for (int row = expected.Screen().FirstRow(); row <= expected.Screen().LastRow(); ++row)
        EXPECT_EQ(RowText(actual, row), RowText(expected, row)) << where << ", row " << row;
}

} // namespace

// Passing over the cells a write would scroll out of sight leaves the same cursor, scroll and
// pending cells as the write itself, from any cursor position and for writes of any length.
TEST(CrtLayout, PassingOverHiddenCellsMatchesWritingThem)
{
    for (int startCells = 0; startCells <= Cols * Rows + Cols; ++startCells) {
        for (const int cells : {1, Cols - 1, Cols, Cols + 1, Cols * Rows, Cols * (Rows + 1) + 3,
                                Cols * (Rows + 2), 1000}) {
            TCrtLayout written = MakeLayout(true);
            TCrtLayout passed = MakeLayout(true);
            const QByteArray start(startCells, 's');
            written.Write(start);
            passed.Write(start);
            QByteArray text;
            for (int i = 0; i < cells; ++i)
                text += char('a' + i % 26);
            written.Write(text);
            const qint64 hidden = passed.CellsScrolledOut(cells);
            ASSERT_GE(hidden, 0);
            ASSERT_LE(hidden, cells);
            passed.SkipCells(hidden);
            passed.Write(text.mid(hidden));

            const std::string where = "after " + std::to_string(startCells) + " cells, "
                + std::to_string(cells);
            ExpectSamePending(passed, written, where);
            // A long write hides all but what the picture keeps.
            if (cells == 1000) {
                EXPECT_GT(hidden, 1000 - Cols * (Rows + 2)) << where;
            }
        }
    }
}

TEST(CrtLayout, PassingOverLinesMatchesEmptyWriteLns)
{
    for (int startCells = 0; startCells <= Cols * Rows + Cols; startCells += 3) {
        for (const int lines : {1, Rows - 1, Rows, Rows + 1, 40}) {
            TCrtLayout written = MakeLayout(true);
            TCrtLayout passed = MakeLayout(true);
            const QByteArray start(startCells, 's');
            written.Write(start);
            passed.Write(start);
            for (int i = 0; i < lines; ++i)
                written.WriteLn("");
            passed.SkipLines(lines);
            const std::string where = "after " + std::to_string(startCells) + " cells, "
                + std::to_string(lines);
            ExpectSamePending(passed, written, where);
        }
    }
}

// A view that does not scroll, or a cursor left outside the grid, is never passed over.
TEST(CrtLayout, NothingIsPassedOverOutsideAScrollingGrid)
{
    TCrtLayout plain = MakeLayout(false);
    plain.Write(QByteArray(Cols * Rows * 3, 'x'));
    EXPECT_EQ(plain.CellsScrolledOut(1000), 0);
    EXPECT_EQ(plain.RowsShown(), 0);

    TCrtLayout panel = MakeLayout(true);
    panel.SetCursorY(Rows + 3);
    EXPECT_EQ(panel.CellsScrolledOut(1000), 0);
    const TCursor before = CursorOf(panel);
    panel.SkipCells(1000);
    panel.SkipLines(10);
    EXPECT_EQ(CursorOf(panel), before);
}
