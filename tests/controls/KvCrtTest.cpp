/*
 * Tests the text view TkvCrt and its scrolling form TkvCrtPanel through the picture they keep:
 * text sits in a grid of cells, at first 3 pixels from the left and 4 from the top, and each write
 * paints an opaque background box as high as the font. Helpers count pixels of a colour in
 * rectangles clipped to the picture. Two seeded random suites compare a view with itself painted
 * after every step and with TReferenceCrt, a plain drawer fed the same operations. The last part
 * covers mouse selection and copying, where cells map back to the source bytes that made them.
 */
#include "controls/KvCrt.h"

#include "controls/KvCrtPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;
constexpr TColor Red = 0x0000FF;

// Converts through the channel accessors so a TColor compares with image pixels.
QRgb Rgb(TColor c)
{
    return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

int BoxHeight(const TkvCrt &crt)
{
    // Height of a painted box: the font's height alone, without the leading and 2 pixels that
    // LineHeight adds, so each row keeps a strip below its boxes.
    return QFontMetrics(crt.font()).height();
}

// Counts the pixels of a rectangle (clipped to the image) that have the colour.
int Count(const QImage &image, const QRect &rect, TColor color)
{
    int n = 0;
    // Clipping first lets rectangles reaching past the picture, as rows above 0 or below the last,
    // count only what is visible.
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (Rgb(color) & 0xFFFFFF);
    return n;
}

bool All(const QImage &image, const QRect &rect, TColor color)
{
    // Also true for a rectangle wholly outside the picture, where both sides are 0.
    return Count(image, rect, color)
        == (rect & image.rect()).width() * (rect & image.rect()).height();
}

// Pixels of the rectangle that are neither of the two colours.
int Others(const QImage &image, const QRect &rect, TColor a, TColor b)
{
    return (rect & image.rect()).width() * (rect & image.rect()).height() - Count(image, rect, a)
        - Count(image, rect, b);
}

QRect CellBox(const TkvCrt &crt, int col, int row, int cells = 1)
{
    // Cell (col,row) starts at col × CharWidth + 3 and row × LineHeight + 4; with a width of 7 and
    // line height of 16, cell (2,1) starts at (17,20).
    return QRect(col * crt.CharWidth() + 3, row * crt.LineHeight() + 4, cells * crt.CharWidth(),
                 BoxHeight(crt));
}

} // namespace

TEST(kvCrt, StartsAsAHundredPixelSquareWithTheGridOfItsSize)
{
    TkvCrt crt;
    const QFontMetrics metrics(crt.font());
    EXPECT_EQ(crt.font().pixelSize(), 12);
    EXPECT_EQ(crt.CharWidth(), metrics.averageCharWidth());
    EXPECT_EQ(crt.LineHeight(), metrics.height() + metrics.leading() + 2);
    // The new view is 100 pixels square; a char width of 7, for one, gives (100 − 3) / 7 = 13
    // columns.
    EXPECT_EQ(crt.ManyCol(), (100 - 3) / crt.CharWidth());
    EXPECT_EQ(crt.ManyRow(), (100 - 4) / crt.LineHeight());
    EXPECT_EQ(crt.Picture().size(), QSize(100, 100));
    // A new view is all black.
    EXPECT_TRUE(All(crt.Picture(), crt.Picture().rect(), clBlack));
}

TEST(kvCrt, GridMarginsFollowTheLastOfFontChangeAndBoundsChange)
{
    TkvCrtPanel crt;
    crt.resize(367, 250);
    EXPECT_EQ(crt.ManyCol(), (367 - 3) / crt.CharWidth());
    EXPECT_EQ(crt.ManyRow(), (250 - 4) / crt.LineHeight());

    QFont font = crt.font();
    // When a font change comes last the margins are 9 left and 8 top; a later bounds change, even
    // a move, brings back 3 and 4.
    font.setPixelSize(16);
    crt.setFont(font);
    EXPECT_EQ(crt.ManyCol(), (367 - 9) / crt.CharWidth());
    EXPECT_EQ(crt.ManyRow(), (250 - 8) / crt.LineHeight());

    crt.move(10, 10); // a move is a bounds change too
    EXPECT_EQ(crt.ManyCol(), (367 - 3) / crt.CharWidth());
    EXPECT_EQ(crt.ManyRow(), (250 - 4) / crt.LineHeight());
}

// Text written but not yet painted must survive a move, which is a bounds change that recomputes
// the grid.
TEST(kvCrt, MovingKeepsTextNotYetPainted)
{
    TkvCrtPanel crt;
    crt.ColorBack = Blue;
    crt.Write("  ");
    crt.move(20, 30);
    EXPECT_TRUE(All(crt.Picture(), CellBox(crt, 0, 0, 2), Blue));
}

TEST(kvCrt, TextIsAnOpaqueBoxAsHighAsTheFontAtItsCell)
{
    TkvCrt crt;
    crt.ColorBack = Blue;
    crt.ColorText = clWhite;
    crt.Write("MW");
    const QImage image = crt.Picture();
    const QRect box = CellBox(crt, 0, 0, 2);
    // Only background and text colours appear inside the two cells, so each box is painted whole.
    EXPECT_EQ(Others(image, box, Blue, clWhite), 0);
    EXPECT_GT(Count(image, CellBox(crt, 0, 0), clWhite), 0);
    EXPECT_GT(Count(image, CellBox(crt, 1, 0), clWhite), 0);
    // Margins, the rest of the row and the lowest pixels of the row are untouched.
    EXPECT_TRUE(All(image, QRect(0, 0, 100, 4), clBlack));
    EXPECT_TRUE(All(image, QRect(0, 0, 3, 100), clBlack));
    // Right of the two cells through the top margin and the full row height.
    EXPECT_TRUE(All(image, QRect(box.right() + 1, 0, 100, crt.LineHeight() + 4), clBlack));
    // The strip between the box bottom and the next row, LineHeight − BoxHeight pixels high.
    EXPECT_TRUE(
        All(image, QRect(0, box.bottom() + 1, 100, crt.LineHeight() - BoxHeight(crt)), clBlack));
    // The next write goes to the next cell.
    crt.ColorBack = Green;
    crt.Write(" ");
    EXPECT_TRUE(All(crt.Picture(), CellBox(crt, 2, 0), Green));
}

TEST(kvCrt, OldTextKeepsItsPlaceAfterAFontChangeAndRowBottomsKeepWhatWasThere)
{
    TkvCrt crt;
    crt.resize(200, 100);
    QFont big = crt.font();
    big.setPixelSize(24);
    crt.setFont(big);
    crt.ColorBack = Green;
    crt.Write("    ");
    const QRect bigBox = CellBox(crt, 0, 0, 4);

    QFont small = crt.font();
    small.setPixelSize(12);
    crt.setFont(small);
    crt.ColorBack = Blue;
    // Row 0 of the small grid starts at the same top margin, so the new cells lie inside the old
    // box.
    crt.SetCursorY(0);
    crt.Write("  "); // the cursor stayed at column 4, now of the small grid
    const QImage image = crt.Picture();
    const QRect smallBox = CellBox(crt, 4, 0, 2);
    // The checks below need the small box inside the big one; stop if the fonts do not give that.
    ASSERT_TRUE(bigBox.contains(smallBox));
    EXPECT_TRUE(All(image, smallBox, Blue));
    // Below the small box, inside the old one: still green.
    const QRect below(smallBox.left(), smallBox.bottom() + 1, smallBox.width(),
                      bigBox.bottom() - smallBox.bottom());
    ASSERT_GT(below.height(), 0);
    // Below the small box down to the old box's bottom: the small write paints only its font
    // height, so green remains.
    EXPECT_TRUE(All(image, below, Green));
    // Left of the small box: a font change clears none of the big cells' green.
    EXPECT_TRUE(All(
        image, QRect(bigBox.left(), bigBox.top(), smallBox.left() - bigBox.left(), bigBox.height()),
        Green));
}

TEST(kvCrt, TwoByteCharacterIsOneGlyphOverTwoCells)
{
    TkvCrt crt;
    crt.ColorText = clWhite;
    crt.Write("\xB0\xA1"); // 가 in code page 949
    // Two bytes, two cells.
    EXPECT_EQ(crt.CursorX(), 2);
    const QRect box = CellBox(crt, 0, 0, 2);
    const QImage drawn = crt.Picture().copy(box);

    // The same glyph drawn once on black at the font's ascent; the view must match it pixel for
    // pixel.
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.setFont(crt.font());
    painter.setPen(Qt::white);
    painter.drawText(0, QFontMetrics(crt.font()).ascent(), QString(QChar(0xAC00)));
    painter.end();
    EXPECT_EQ(drawn, expected);
    // The glyph reaches into both cells.
    EXPECT_GT(Count(drawn, QRect(0, 0, crt.CharWidth(), box.height()), clWhite), 0);
    EXPECT_GT(Count(drawn, QRect(crt.CharWidth(), 0, crt.CharWidth(), box.height()), clWhite), 0);
}

TEST(kvCrt, ControlBytesTakeACellAndShowOnlyTheBackground)
{
    TkvCrt crt;
    crt.ColorBack = Blue;
    crt.ColorText = clWhite;
    // Newline, tab, 0x01 and DEL take a cell each with no glyph; the newline does not move to
    // another row here.
    crt.Write(QByteArray("\n\t\x01\x7f", 4));
    EXPECT_EQ(crt.CursorX(), 4);
    EXPECT_TRUE(All(crt.Picture(), CellBox(crt, 0, 0, 4), Blue));
}

TEST(kvCrt, ColorChangeClearsButTextColoursDoNot)
{
    TkvCrtPanel crt;
    crt.Write("text");
    crt.WriteLn("");
    const QImage before = crt.Picture();
    // Changing the text colours alone repaints nothing.
    crt.ColorBack = Blue;
    crt.ColorText = Green;
    EXPECT_EQ(crt.Picture(), before);
    EXPECT_EQ(crt.CursorY(), 1);

    // SetColor fills the whole picture with the colour and homes the cursor to (0,0).
    crt.SetColor(Red);
    EXPECT_TRUE(All(crt.Picture(), crt.Picture().rect(), Red));
    EXPECT_EQ(crt.CursorX(), 0);
    EXPECT_EQ(crt.CursorY(), 0);
}

TEST(kvCrt, PlainViewDrawsPastItsPictureWithoutGrowingIt)
{
    TkvCrt crt;
    crt.resize(100, 80);
    ASSERT_EQ(crt.ManyRow(), (80 - 4) / crt.LineHeight());
    crt.ColorBack = Blue;
    // Row ManyRow is one below the last full row; the plain view draws there without scrolling.
    crt.SetCursorY(crt.ManyRow());
    crt.Write("  ");
    // Row −1 lies mostly above the picture; the clipped counts below allow for whatever part
    // shows.
    crt.SetCursorY(-1);
    crt.Write("  ");
    // Far below the picture: nothing shows.
    crt.SetCursorY(crt.ManyRow() + 5);
    crt.Write("  ");
    const QImage image = crt.Picture();
    EXPECT_EQ(image.size(), QSize(100, 80));
    const QRect low = CellBox(crt, 0, crt.ManyRow(), 2);
    const QRect high = CellBox(crt, 2, -1, 2); // the cursor kept its column
    EXPECT_TRUE(All(image, low, Blue));
    EXPECT_TRUE(All(image, high, Blue));
    // Exactly the visible parts of those two boxes are blue, so nothing else was touched.
    EXPECT_EQ(Count(image, image.rect(), Blue),
              (low & image.rect()).width() * (low & image.rect()).height()
                  + (high & image.rect()).width() * (high & image.rect()).height());
}

TEST(kvCrtPanel, ScrollsThePictureOneRowAndBlanksTheBottomWithColor)
{
    TkvCrtPanel crt;
    crt.SetColor(Red);
    crt.ColorBack = Blue;
    crt.Write("  ");
    // ManyRow newlines from row 0 scroll once, and the cursor stays on the last row.
    for (int i = 0; i < crt.ManyRow(); ++i)
        crt.WriteLn("");
    EXPECT_EQ(crt.CursorY(), crt.ManyRow() - 1);
    const QImage image = crt.Picture();
    // Row −1: where the first row's text lies after one scroll.
    const QRect moved = CellBox(crt, 0, -1, 2);
    EXPECT_TRUE(All(image, moved, Blue));
    EXPECT_EQ(Count(image, image.rect(), Blue),
              (moved & image.rect()).width() * (moved & image.rect()).height());
    // Every other pixel is Red: the bottom row is blanked with the view colour, not black.
    EXPECT_EQ(Count(image, image.rect(), Red), 100 * 100 - Count(image, image.rect(), Blue));
}

TEST(kvCrtPanel, ScrollUpMovesPictureAndCursor)
{
    TkvCrtPanel crt;
    // The next write goes to row 1, column 0.
    crt.WriteLn("a");
    crt.ColorBack = Blue;
    crt.Write(" ");
    // Picture and cursor move up one row together, so the blue cell now sits at row 0.
    crt.ScrollUp();
    EXPECT_EQ(crt.CursorY(), 0);
    EXPECT_TRUE(All(crt.Picture(), CellBox(crt, 0, 0), Blue));
}

// Too narrow for one cell plus margin, too short for one row, or empty: writes and cursor moves
// are dropped, the cursor stays at column 0 and the picture keeps the widget size.
TEST(kvCrtPanel, TooSmallForOneCellDropsTextAndStops)
{
    for (const QSize size : {QSize(5, 100), QSize(100, 10), QSize(0, 0)}) {
        TkvCrtPanel crt;
        crt.resize(size);
        crt.Write("some text\r\xB0\xA1");
        crt.WriteLn("more");
        crt.SetCursorY(5);
        crt.Write("x");
        EXPECT_EQ(crt.CursorX(), 0);
        EXPECT_EQ(crt.Picture().size(), size);
    }
}

TEST(kvCrt, GrowingKeepsThePictureAndShowsColorInTheNewArea)
{
    TkvCrt crt;
    crt.SetColor(Red);
    crt.ColorBack = Blue;
    crt.Write("  ");
    // Growing keeps the old pixels and fills the new strips, right and bottom, with the view
    // colour.
    crt.resize(150, 120);
    const QImage image = crt.Picture();
    EXPECT_TRUE(All(image, CellBox(crt, 0, 0, 2), Blue));
    EXPECT_TRUE(All(image, QRect(100, 0, 50, 120), Red));
    EXPECT_TRUE(All(image, QRect(0, 100, 150, 20), Red));
}

// A view keeps no picture until it draws something: painted before, through colour changes,
// resizes and clears, it shows its colour, and what it draws later is shown as drawn.
TEST(kvCrt, ViewWithoutPictureShowsItsColourAndThenWhatItDraws)
{
    struct Case
    {
        const char *name;
        std::function<void(TkvCrtPanel &)> steps;
        bool drawn;
    };
    const Case cases[] = {
        {"new", [](TkvCrtPanel &) {}, false},
        {"coloured", [](TkvCrtPanel &crt) { crt.SetColor(Red); }, false},
        {"grown and coloured",
         [](TkvCrtPanel &crt) {
             crt.resize(150, 120);
             crt.SetColor(Blue);
         },
         false},
        {"cleared",
         [](TkvCrtPanel &crt) {
             crt.SetColor(Green);
             crt.Clear();
         },
         false},
        {"text then grown",
         [](TkvCrtPanel &crt) {
             crt.SetColor(Red);
             crt.ColorBack = Blue;
             crt.Write("  ");
             crt.resize(150, 120);
         },
         true},
        {"grown then text",
         [](TkvCrtPanel &crt) {
             crt.resize(150, 120);
             crt.ColorBack = Blue;
             crt.Write("  ");
         },
         true},
    };
    for (const Case &c : cases) {
        TkvCrtPanel crt;
        // A paint before the steps, as the main window's first paint comes before any data.
        crt.grab();
        c.steps(crt);
        // grab paints the widget; converted to RGB32 to compare with Picture().
        const QImage shown = crt.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.size(), crt.size()) << c.name;
        if (c.drawn)
            EXPECT_TRUE(All(shown, CellBox(crt, 0, 0, 2), Blue)) << c.name;
        else
            EXPECT_TRUE(All(shown, shown.rect(), crt.Color())) << c.name;
        // In each case what the widget paints equals the kept picture.
        EXPECT_EQ(shown, crt.Picture()) << c.name;
    }
}

TEST(kvCrt, ScreenShowsThePicture)
{
    TkvCrtPanel crt;
    crt.ColorBack = Blue;
    crt.ColorText = clYellow;
    // The return starts a second row, so two rows of text are compared as painted.
    crt.Write("screen\rtext");
    const QImage shown = crt.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, crt.Picture());
}

// Painting pending work folded at the end must give the picture that painting after every
// single operation gives.
struct TFoldingRun
{
    QImage Lazy;
    QImage Eager;
    int LazyCursorY;
    int EagerCursorY;
};

// Runs the same seeded operations on two views: the eager one paints after every step, the lazy
// one only at the end, so whatever pending work the lazy one folds together must give the same
// picture and cursor row.
TFoldingRun RunRandomSteps(bool scrolls, quint32 seed, int steps)
{
    const TColor colours[] = {clBlack, clWhite, Blue, clYellow, clGray};
    // High bytes alone, as 0x80, 0xFF and a B0 without its partner, mixed with the whole pair B0
    // A1, returns, newlines and long runs, so two-byte characters get split across writes and row
    // ends.
    static const QByteArray pieces[] = {"A",    "Wx",   "\r",   "\n", "\xB0\xA1",
                                        "\x80", "\xFF", "\xB0", " ",  "0123456789"};
    std::unique_ptr<TkvCrt> lazy(scrolls ? new TkvCrtPanel : new TkvCrt);
    std::unique_ptr<TkvCrt> eager(scrolls ? new TkvCrtPanel : new TkvCrt);
    QRandomGenerator random(seed);
    // Applies a step to both, then makes the eager one paint at once.
    const auto both = [&](const std::function<void(TkvCrt &)> &step) {
        step(*lazy);
        step(*eager);
        eager->Picture();
    };
    both([](TkvCrt &c) { c.resize(97, 75); });
    for (int i = 0; i < steps; ++i) {
        // Out of 100: 70 text, 10 newlines, 8 colours, 5 cursor rows, 2 fonts, 2 resizes, 1 clear,
        // and 2 scrolls that only the panel performs.
        const int op = random.bounded(100);
        if (op < 70) {
            QByteArray text;
            for (int n = random.bounded(8); n > 0; --n)
                text += pieces[random.bounded(int(std::size(pieces)))];
            both([&](TkvCrt &c) { c.Write(text); });
        } else if (op < 80) {
            both([](TkvCrt &c) { c.WriteLn(""); });
        } else if (op < 88) {
            const TColor back = colours[random.bounded(5)];
            const TColor text = colours[random.bounded(5)];
            both([&](TkvCrt &c) {
                c.ColorBack = back;
                c.ColorText = text;
            });
        } else if (op < 93) {
            // Rows −2 to ManyRow + 2, so writes above and below the grid are covered.
            const int y = random.bounded(-2, lazy->ManyRow() + 3);
            both([&](TkvCrt &c) { c.SetCursorY(y); });
        } else if (op < 95) {
            // Fonts of 11 to 14 pixels.
            const int pixels = 11 + random.bounded(4);
            both([&](TkvCrt &c) {
                QFont font = c.font();
                font.setPixelSize(pixels);
                c.setFont(font);
            });
        } else if (op < 97) {
            // Sizes from 60×40 to 119×99.
            const QSize size(60 + random.bounded(60), 40 + random.bounded(60));
            both([&](TkvCrt &c) { c.resize(size); });
        } else if (op < 98) {
            both([](TkvCrt &c) { c.Clear(); });
        } else if (scrolls) {
            // Reached only when both views are panels, so the cast holds.
            both([](TkvCrt &c) { static_cast<TkvCrtPanel &>(c).ScrollUp(); });
        }
    }
    return {lazy->Picture(), eager->Picture(), lazy->CursorY(), eager->CursorY()};
}

class kvCrtFolding : public ::testing::TestWithParam<bool>
{};

TEST_P(kvCrtFolding, LazyPictureEqualsPictureDrawnAfterEveryStep)
{
    // 40 seeds of 400 steps; the assertion stops at the first seed that differs and names it.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        const TFoldingRun run = RunRandomSteps(GetParam(), seed, 400);
        ASSERT_EQ(run.Lazy, run.Eager) << "seed " << seed;
        ASSERT_EQ(run.LazyCursorY, run.EagerCursorY);
    }
}

// false runs the plain view, true the scrolling panel.
INSTANTIATE_TEST_SUITE_P(PlainAndPanel, kvCrtFolding, ::testing::Values(false, true));

namespace {

// The view drawn the plain way, straight into an image operation by operation, with the
// same font: what the widget shows must be exactly this.
class TReferenceCrt
{
public:
    // Grid from the same font metrics as the view, with the start margins 3 and 4, on black.
    TReferenceCrt(bool scrolls, const QFont &font, QSize size)
        : FScrolls(scrolls),
          FFont(font),
          FImage(size, QImage::Format_RGB32)
    {
        const QFontMetrics metrics(font);
        FCharWidth = metrics.averageCharWidth();
        FBoxHeight = metrics.height();
        FAscent = metrics.ascent();
        FLineHeight = metrics.height() + metrics.leading() + 2;
        FManyCol = (size.width() - 3) / FCharWidth;
        FManyRow = (size.height() - 4) / FLineHeight;
        FImage.fill(Qt::black);
    }

    TColor ColorBack = clBlack;
    TColor ColorText = clSilver;
    const QImage &Image() const { return FImage; }

    void Write(const QByteArray &s)
    {
        // An empty write does nothing, not even a scroll.
        if (!s.isEmpty())
            WriteText(s);
    }
    void WriteLn(const QByteArray &s)
    {
        Write(s);
        FCursorX = 0;
        SetCursorY(FCursorY + 1);
    }
    // In the panel, reaching row ManyRow scrolls one row and a negative row clamps to 0; the plain
    // view takes any row.
    void SetCursorY(int value)
    {
        FCursorY = value;
        if (!FScrolls)
            return;
        // Only exactly ManyRow scrolls here; a larger row is kept and WriteText scrolls it back
        // before drawing.
        if (FCursorY == FManyRow)
            ScrollUp();
        else if (FCursorY < 0)
            FCursorY = 0;
    }
    // Copies the picture from one row down to the top, blanks the bottom row in black and moves
    // the cursor up.
    void ScrollUp()
    {
        const QImage copy = FImage.copy(0, FLineHeight, FImage.width(), FImage.height());
        QPainter painter(&FImage);
        painter.drawImage(0, 0, copy);
        painter.fillRect(0, FImage.height() - FLineHeight, FImage.width(), FLineHeight, Qt::black);
        painter.end();
        SetCursorY(FCursorY - 1);
    }

private:
    // Cuts the bytes into pieces that fit the rest of the row. A piece ending on an odd count of
    // high bytes takes one more so a two-byte character is not split: with 2 cells left, "A" B0 A1
    // counts one high byte in "A" B0, so all 3 bytes go and the row runs one cell past its end. A
    // return inside the piece draws what comes before it and starts the next row.
    void WriteText(QByteArray s)
    {
        // Rows left below the grid by SetCursorY are scrolled up before anything is drawn.
        if (FScrolls)
            while (FCursorY >= FManyRow)
                ScrollUp();
        while (!s.isEmpty()) {
            // A full row wraps to the next, which may scroll.
            if (FCursorX >= FManyCol) {
                FCursorX = 0;
                SetCursorY(FCursorY + 1);
            }
            qsizetype n = FManyCol - FCursorX;
            if (n > s.size()) {
                n = s.size();
            } else {
                int high = 0;
                for (qsizetype i = 0; i < n; ++i)
                    high += quint8(s[i]) > 128;
                if (high % 2 == 1)
                    ++n;
            }
            // indexOf gives −1 without a return, so p is 0; p ≤ n means the return lies in this
            // piece.
            const qsizetype p = s.indexOf('\r') + 1;
            if (p > 0 && p <= n) {
                DrawAtCursor(s.left(p - 1));
                s.remove(0, p);
                FCursorX = 0;
                SetCursorY(FCursorY + 1);
            } else {
                DrawAtCursor(s.left(n));
                s.remove(0, n);
                // One cell per byte, so the cursor moves by the byte count.
                FCursorX += int(n);
            }
        }
    }

    // Draws each byte in its own box filled with the background: B0 A1 as one glyph over two
    // cells, printable ASCII as itself, other high bytes as U+FFFD, control bytes with no glyph.
    void DrawAtCursor(const QByteArray &s)
    {
        QPainter painter(&FImage);
        painter.setFont(FFont);
        int x = FCursorX * FCharWidth + 3;
        const int y = FCursorY * FLineHeight + 4;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const quint8 b = quint8(s[i]);
            QString glyph;
            int cells = 1;
            if (b == 0xB0 && i + 1 < s.size() && quint8(s[i + 1]) == 0xA1) {
                glyph = QString(QChar(0xAC00));
                cells = 2;
                ++i;
            } else if (b >= 32 && b < 127) {
                glyph = QString(QChar(char16_t(b)));
            } else if (b >= 128) {
                glyph = QString(QChar(0xFFFD)); // a byte that starts no character
            }
            const QRect box(x, y, cells * FCharWidth, FBoxHeight);
            // The clip keeps a glyph inside its box, so neighbours and the row's lower strip stay
            // untouched.
            painter.setClipRect(box);
            painter.fillRect(box, QColor(Rgb(ColorBack)));
            painter.setPen(QColor(Rgb(ColorText)));
            painter.drawText(x, y + FAscent, glyph);
            x += cells * FCharWidth;
        }
    }

    bool FScrolls;
    QFont FFont;
    QImage FImage;
    int FCharWidth;
    int FBoxHeight;
    int FAscent;
    int FLineHeight;
    int FManyCol;
    int FManyRow;
    int FCursorX = 0;
    int FCursorY = 0;
};

} // namespace

class kvCrtReference : public ::testing::TestWithParam<bool>
{};

TEST_P(kvCrtReference, PictureIsThatOfDrawingEveryWriteStraightIntoTheImage)
{
    const bool scrolls = GetParam();
    const TColor colours[] = {clBlack, clWhite, Blue, clYellow, clGray};
    // Bytes that pair only as 가 (B0 A1) or stand alone; no lead byte before a trail byte.
    static const QByteArray pieces[] = {"A",    "Wx",   "\r", "\n",         "\xB0\xA1",
                                        "\x80", "\xFF", " ",  "0123456789", "_|"};
    for (quint32 seed = 1; seed <= 20; ++seed) {
        std::unique_ptr<TkvCrt> crt(scrolls ? new TkvCrtPanel : new TkvCrt);
        crt->resize(97, 75);
        // Built after the resize so its grid matches the view's.
        TReferenceCrt reference(scrolls, crt->font(), crt->size());
        QRandomGenerator random(seed);
        for (int i = 0; i < 300; ++i) {
            const int op = random.bounded(100);
            if (op < 75) {
                QByteArray text;
                for (int n = random.bounded(8); n > 0; --n)
                    text += pieces[random.bounded(int(std::size(pieces)))];
                crt->Write(text);
                reference.Write(text);
            } else if (op < 85) {
                crt->WriteLn("");
                reference.WriteLn("");
            } else if (op < 95) {
                crt->ColorBack = reference.ColorBack = colours[random.bounded(5)];
                crt->ColorText = reference.ColorText = colours[random.bounded(5)];
            } else {
                const int y = random.bounded(-2, crt->ManyRow() + 3);
                crt->SetCursorY(y);
                reference.SetCursorY(y);
            }
            if (random.bounded(10) == 0)
                crt->Picture(); // the screen paints now and then
        }
        ASSERT_EQ(crt->Picture(), reference.Image()) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndPanel, kvCrtReference, ::testing::Values(false, true));

// ---------------------------------------------------------------------------------------------
// Selection and copy

namespace {

QPoint CellCentre(const TkvCrt &crt, int col, int row)
{
    // Uses the full line height, so the point lies inside the row.
    return QPoint(col * crt.CharWidth() + 3 + crt.CharWidth() / 2,
                  row * crt.LineHeight() + 4 + crt.LineHeight() / 2);
}

// Press, two moves and release, as a user's drag.
void Drag(TkvCrt &crt, QPoint from, QPoint to)
{
    QTest::mousePress(&crt, Qt::LeftButton, {}, from);
    QTest::mouseMove(&crt, (from + to) / 2);
    QTest::mouseMove(&crt, to);
    QTest::mouseRelease(&crt, Qt::LeftButton, {}, to);
}

// A view of 10 columns, as the monitor feeds it: text bytes as themselves, codes "0d" for
// other bytes, both marked with the data they stand for.
struct SourcedView
{
    TkvCrtPanel crt;
    QByteArray data;

    SourcedView()
    {
        crt.show();
        // Ten columns plus half a cell leaves no room for an eleventh; 5 × LineHeight + 6 gives
        // exactly 5 rows.
        crt.resize(10 * crt.CharWidth() + 3 + crt.CharWidth() / 2, 5 * crt.LineHeight() + 6);
    }
    void Text(const QByteArray &bytes)
    {
        // Offset of these bytes in data, the bytes, and a cell count of 1 each here, 2 in Codes,
        // where each byte shows as two hex characters.
        const TCrtSource source{data.size(), bytes.constData(), 1};
        crt.Write(bytes, source);
        data += bytes;
    }
    void Codes(const QByteArray &bytes)
    {
        const TCrtSource source{data.size(), bytes.constData(), 2};
        crt.Write(bytes.toHex(), source);
        data += bytes;
    }
};

} // namespace

TEST(kvCrtSelection, DragCopiesTheBytesThatMadeTheCellsAcrossARowEnd)
{
    SourcedView view;
    ASSERT_EQ(view.crt.ManyCol(), 10);
    view.Text("ABCDEFGH");
    view.Codes("\r\n"); // "0d0a" crosses the row end after "0d"
    view.Text("xyz");
    // From "G" (col 6) to "y" on the next row, where "0a" takes cols 0 and 1.
    Drag(view.crt, CellCentre(view.crt, 6, 0), CellCentre(view.crt, 3, 1));
    ASSERT_TRUE(view.crt.HasSelection());
    // Cells map back to data: the two cells of "0d" give one \r, those of "0a" one \n.
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("GH\r\nxy"));

    QApplication::clipboard()->clear();
    view.crt.setFocus();
    // Ctrl+C puts the selection on the clipboard as text and as raw bytes.
    QTest::keyClick(&view.crt, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), u"GH\r\nxy"_s);
    EXPECT_EQ(mime->data(u"application/octet-stream"_s), QByteArray("GH\r\nxy"));

    // Hex form writes each selected byte as two lower-case digits, space separated.
    view.crt.CopyForm = TCrtCopyForm::Hex;
    EXPECT_EQ(view.crt.SelectedText(), u"47 48 0d 0a 78 79"_s);
}

TEST(kvCrtSelection, HalfACodeOrHalfATwoByteCharacterSelectsItsWholeByte)
{
    SourcedView view;
    view.Codes("\xb0\xa1"); // "b0a1": the code page's "가" shown as codes
    view.Text("\xb0\xa1");  // and as the character itself, one glyph over two cells
    // The last cell of "b0", all of "a1" and the lead half of the character.
    view.crt.Select(0, 1, 0, 4);
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("\xb0\xa1\xb0"));
    // Cells 0 to 5 take both forms whole, and as text both read as the same character.
    view.crt.Select(0, 0, 0, 5);
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("\xb0\xa1\xb0\xa1"));
    EXPECT_EQ(view.crt.SelectedText(), u"가가"_s);
}

TEST(kvCrtSelection, CellsWithoutDataCopyWhatTheyShow)
{
    TkvCrt crt;
    crt.resize(200, 60);
    crt.Write("ab\xb0\xa1");
    crt.Select(0, 0, 0, 3);
    // Without source data, cells give back the bytes written to them.
    EXPECT_EQ(crt.SelectedBytes(), QByteArray("ab\xb0\xa1"));
    // The trail half alone still stands for the whole character.
    crt.Select(0, 3, 0, 3);
    EXPECT_EQ(crt.SelectedBytes(), QByteArray("\xb0\xa1"));
}

TEST(kvCrtSelection, SelectionInvertsItsCellsAndLeavesThePictureAsItWasWhenCleared)
{
    SourcedView view;
    view.Text("ABCDEFGHIJKL");
    const QImage plain = view.crt.Picture();
    view.crt.Select(0, 2, 0, 3);
    const QImage selected = view.crt.Picture();
    // Cells 2 and 3 of row 0 over the full line height: the selection inverts the whole row, not
    // just the box.
    const QRect cell(2 * view.crt.CharWidth() + 3, 4, 2 * view.crt.CharWidth(),
                     view.crt.LineHeight());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ASSERT_EQ(selected.pixel(x, y) & 0xFFFFFF, ~plain.pixel(x, y) & 0xFFFFFF);
    QImage outside = selected;
    // Putting the plain cells back over the selection must give the plain picture, so nothing
    // outside changed.
    QPainter(&outside).drawImage(cell.topLeft(), plain.copy(cell));
    EXPECT_EQ(outside, plain);
    view.crt.ClearSelection();
    EXPECT_EQ(view.crt.Picture(), plain);
}

TEST(kvCrtSelection, SelectionScrollsWithThePictureAndAClearDropsIt)
{
    SourcedView view;
    view.Text("0123456789abcdefghij"); // rows 0 and 1
    view.crt.Select(1, 0, 1, 2);
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("abc"));
    // The selection moves up with the picture to row 0 and still stands for the same bytes.
    view.crt.ScrollUp();
    ASSERT_TRUE(view.crt.HasSelection());
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("abc"));
    // A second scroll pushes the selected row off the top, which drops the selection.
    view.crt.ScrollUp();
    EXPECT_FALSE(view.crt.HasSelection());
    view.Text("klm");
    view.crt.SelectAll();
    view.crt.Clear();
    EXPECT_FALSE(view.crt.HasSelection());
    EXPECT_TRUE(view.crt.SelectedBytes().isEmpty());
}

TEST(kvCrtSelection, SelectSourcesFindsTheCellsOfDataStillShown)
{
    SourcedView view;
    view.Text("hello ");
    view.Codes("\r");
    view.Text("OK");
    // The \r follows "hello ", at offset 6.
    const qint64 ok = view.data.indexOf("\rOK");
    // The range end is exclusive: 6 to 9 covers \r, O and K.
    ASSERT_TRUE(view.crt.SelectSources(ok, ok + 3));
    EXPECT_EQ(view.crt.SelectedBytes(), QByteArray("\rOK"));
    // Offsets past the data written find no cells and give false.
    EXPECT_FALSE(view.crt.SelectSources(100, 200));
    // Row 0 starts at data offset 0.
    EXPECT_EQ(view.crt.RowFirstSource(0), 0);
}
