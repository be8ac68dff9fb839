#include "ports/TerminalEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

QString Padded(const QString &text)
{
    return text.leftJustified(TTerminalEngine::DefaultCols, u' ');
}

struct TScreenCase
{
    const char *name;
    QByteArray input;
    QList<std::pair<int, QString>> rows; // row number, its text (padded to the width)
    int cursorRow;
    int cursorCol;
};

const TScreenCase ScreenCases[] = {
    {"PlainText", "Hello"_b, {{0, u"Hello"_s}, {1, u""_s}}, 0, 5},
    {"CrLfStartsTheNextRow", "ab\r\ncd"_b, {{0, u"ab"_s}, {1, u"cd"_s}}, 1, 2},
    {"LfAloneKeepsTheColumn", "ab\ncd"_b, {{0, u"ab"_s}, {1, u"  cd"_s}}, 1, 4},
    {"CupMovesOneBased", "\x1b[5;10HX"_b, {{4, u"         X"_s}}, 4, 10},
    {"HomeWithoutParameters", "abc\r\ndef\x1b[HZ"_b, {{0, u"Zbc"_s}, {1, u"def"_s}}, 0, 1},
    {"EraseDisplayKeepsTheCursor", "abc\r\ndef\x1b[2J"_b, {{0, u""_s}, {1, u""_s}}, 1, 3},
    {"EraseDisplayThenHome", "abc\x1b[2J\x1b[Hq"_b, {{0, u"q"_s}}, 0, 1},
    {"EraseToEndOfLine", "ABCDEF\x1b[1;3H\x1b[K"_b, {{0, u"AB"_s}}, 0, 2},
    {"EraseToStartOfLine", "ABCDEF\x1b[1;3H\x1b[1K"_b, {{0, u"   DEF"_s}}, 0, 2},
    {"CupClampsToTheScreen", "\x1b[99;99HE"_b, {{19, u"                          E"_s}}, 19, 26},
    {"WrapAtColumn27", QByteArray(27, 'a') + "b", {{0, QString(27, u'a')}, {1, u"b"_s}}, 1, 1},
    {"BackspaceMovesLeft", "abc\bX"_b, {{0, u"abX"_s}}, 0, 3},
    {"TabStops", "a\tb"_b, {{0, u"a       b"_s}}, 0, 9},
    {"Cp949IsOneWideCharacter", "A\xc7\xd1\xb1\xdb"_b, {{0, u"A한글"_s}}, 0, 5},
    {"LoneHighBytesAreQuestionMarks",
     "\x80x\xffy\xc7"_b
     "z"_b,
     {{0, u"?x?y?z"_s}},
     0,
     6},
    // 0x90 (DCS) and 0x9B (CSI) would be C1 controls to an 8-bit terminal; here they are a syllable.
    {"HighBytesAreNotC1Controls",
     "\x90\x9b"
     "after"_b,
     {{0, u"맀after"_s}},
     0,
     7},
};

class TerminalScreen : public testing::TestWithParam<TScreenCase>
{};

TEST_P(TerminalScreen, Cells)
{
    const TScreenCase &c = GetParam();
    TTerminalEngine engine;
    engine.Feed(c.input);
    for (const auto &[row, text] : c.rows)
        EXPECT_EQ(engine.RowText(row), Padded(text).left(engine.RowText(row).size()))
            << "row " << row;
    EXPECT_EQ(engine.CursorRow(), c.cursorRow);
    EXPECT_EQ(engine.CursorCol(), c.cursorCol);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalScreen, testing::ValuesIn(ScreenCases),
                         [](const testing::TestParamInfo<TScreenCase> &test) {
                             return std::string(test.param.name);
                         });

TEST(TerminalEngine, ScrollsWithoutScrollBack)
{
    TTerminalEngine engine;
    for (int line = 0; line <= 20; ++line)
        engine.Feed((line ? "\r\nL"_b : "L"_b) + QByteArray::number(line));
    EXPECT_EQ(engine.RowText(0).trimmed(), u"L1"_s);
    EXPECT_EQ(engine.RowText(19).trimmed(), u"L20"_s);
    engine.Feed("\x1b[1;1H\x1b[1L"_b); // insert a line at the top: nothing comes back from above
    EXPECT_EQ(engine.RowText(0).trimmed(), u""_s);
}

TEST(TerminalEngine, WideCharacterCells)
{
    TTerminalEngine engine;
    engine.Feed("\xc7\xd1"_b);
    EXPECT_EQ(engine.Cell(0, 0).text, u"한"_s);
    EXPECT_EQ(engine.Cell(0, 0).width, 2);
    EXPECT_EQ(engine.Cell(0, 1).width, 0);
    EXPECT_EQ(engine.Cell(0, 2).width, 1);
}

TEST(TerminalEngine, LeadByteWaitsForItsTrailInTheNextFeed)
{
    TTerminalEngine engine;
    engine.Feed("\xc7"_b);
    EXPECT_EQ(engine.RowText(0).trimmed(), u""_s);
    engine.Feed("\xd1!"_b);
    EXPECT_EQ(engine.RowText(0).trimmed(), u"한!"_s);
}

TEST(TerminalEngine, ColoursAndAttributes)
{
    TTerminalEngine engine;
    engine.Feed("n\x1b[31;44;1;4mc\x1b[0;7mr"_b);
    const TTermCell plain = engine.Cell(0, 0);
    EXPECT_EQ(plain.fg, clSilver);
    EXPECT_EQ(plain.bg, clBlack);
    EXPECT_FALSE(plain.bold);
    const TTermCell coloured = engine.Cell(0, 1);
    EXPECT_GT(ColorRed(coloured.fg), 0x80);
    EXPECT_EQ(ColorGreen(coloured.fg), 0);
    EXPECT_GT(ColorBlue(coloured.bg), 0x80);
    EXPECT_EQ(ColorRed(coloured.bg), 0);
    EXPECT_TRUE(coloured.bold);
    EXPECT_TRUE(coloured.underline);
    const TTermCell reversed = engine.Cell(0, 2);
    EXPECT_TRUE(reversed.reverse);
    EXPECT_FALSE(reversed.bold);
    EXPECT_EQ(reversed.fg, clSilver);
}

TEST(TerminalEngine, ClearBlanksAndHomes)
{
    TTerminalEngine engine;
    engine.Feed("\x1b[31mabc\r\ndef\x1b[?5h\x1b[10;10H"_b);
    ASSERT_TRUE(engine.Cell(0, 0).reverse) << "the whole screen in reverse";
    engine.Clear();
    for (int row = 0; row < engine.Rows(); ++row)
        EXPECT_EQ(engine.RowText(row), Padded(QString())) << row;
    EXPECT_EQ(engine.CursorRow(), 0);
    EXPECT_EQ(engine.CursorCol(), 0);
    engine.Feed("x"_b);
    EXPECT_EQ(engine.Cell(0, 0).fg, clSilver) << "colours reset too";
    EXPECT_FALSE(engine.Cell(0, 0).reverse) << "and the screen's reverse mode";
}

bool Covers(const QList<QRect> &runs, int row, int col)
{
    return std::any_of(runs.begin(), runs.end(),
                       [&](const QRect &r) { return r.contains(col, row); });
}

TEST(TerminalEngine, DamageNamesTheChangedCellsOnly)
{
    TTerminalEngine engine;
    engine.TakeDamage();
    EXPECT_FALSE(engine.HasDamage());
    engine.Feed("\x1b[3;4HZ"_b);
    const QList<QRect> runs = engine.TakeDamage();
    EXPECT_TRUE(Covers(runs, 2, 3)) << "the new character";
    EXPECT_TRUE(Covers(runs, 0, 0)) << "the cursor's old cell";
    EXPECT_TRUE(Covers(runs, 2, 4)) << "the cursor's new cell";
    EXPECT_FALSE(Covers(runs, 10, 10));
    EXPECT_FALSE(Covers(runs, 2, 20));
    EXPECT_TRUE(engine.TakeDamage().isEmpty()) << "taken once";

    engine.Clear();
    const QList<QRect> all = engine.TakeDamage();
    for (int row = 0; row < engine.Rows(); ++row)
        EXPECT_TRUE(Covers(all, row, engine.Cols() - 1)) << row;
}

TEST(TerminalEngine, CursorKeysFollowTheCursorKeyMode)
{
    TTerminalEngine engine;
    EXPECT_EQ(engine.KeySequence(TTermKey::Up), "\x1b[A"_b);
    EXPECT_EQ(engine.KeySequence(TTermKey::Left), "\x1b[D"_b);
    engine.Feed("\x1b[?1h"_b);
    EXPECT_EQ(engine.KeySequence(TTermKey::Down), "\x1bOB"_b);
    EXPECT_EQ(engine.KeySequence(TTermKey::Right), "\x1bOC"_b);
}

TEST(TerminalEngine, QueriesAreNotAnswered)
{
    TTerminalEngine engine;
    engine.Feed("\x1b[c\x1b[6n"_b);
    // Nothing to observe but that the next key sequence carries no stale answer.
    EXPECT_EQ(engine.KeySequence(TTermKey::Up), "\x1b[A"_b);
}

TEST(TerminalEngine, TypedTextBecomesCp949)
{
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"a한"_s), "a\xc7\xd1"_b);
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"\u20ac"_s).size(), 2) << "CP949 holds the euro sign";
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"\U0001F600"_s), "?"_b);
}

// A monitor set to UTF-8: Korean and accented text, a sequence split across feeds, C1 bytes
// that stay no controls, and an invalid byte that does not swallow what follows.
TEST(TerminalEngine, Utf8ShowsKoreanAndAccentedText)
{
    TTerminalEngine engine;
    engine.SetCodePage(TCodePage::Utf8);
    engine.Feed("A\xed\x95\x9c\xea\xb8"_b);
    engine.Feed("\x80 caf\xc3\xa9"_b);
    EXPECT_EQ(engine.RowText(0), Padded(u"A한글 café"_s).left(engine.RowText(0).size()));
    EXPECT_EQ(engine.Cell(0, 1).width, 2);
    EXPECT_EQ(engine.CursorCol(), 10);

    engine.Feed("\r\n\x90\x9b"
                "after\xff!"_b);
    EXPECT_TRUE(engine.RowText(1).contains(u"after"_s)) << engine.RowText(1).toStdString();
    EXPECT_TRUE(engine.RowText(1).contains(u"!"_s)) << engine.RowText(1).toStdString();

    // Back to the default: the same bytes are CP949 again.
    engine.SetCodePage(TCodePage::Korean);
    engine.Feed("\r\n\xc7\xd1"_b);
    EXPECT_EQ(engine.RowText(2).trimmed(), u"한"_s);
}

TEST(TerminalEngine, TypedTextBecomesUtf8)
{
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"a한é"_s, TCodePage::Utf8), "a\xed\x95\x9c\xc3\xa9"_b);
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"\U0001F600"_s, TCodePage::Utf8), "\xf0\x9f\x98\x80"_b);
}

// Plain lines that scroll off within one feed skip libvterm's drawing; the screen must come
// out as if every line had been drawn. Each case goes to an engine with that fast path and
// one without, in the same pieces, and the two must agree on every cell, the cursor and
// the damage.

// A step of a case that clears the terminal instead of feeding it.
const QByteArray ClearStep = QByteArrayLiteral("<clear>");

// Printable ASCII lines ended by CR LF, of the lengths given, over and over.
QByteArray Lines(int count, std::initializer_list<int> lengths, QByteArray end = "\r\n"_b)
{
    QByteArray text;
    int line = 0;
    while (line < count) {
        for (const int length : lengths) {
            if (line++ == count)
                break;
            QByteArray body = QByteArray::number(line) + ':';
            while (body.size() < length)
                body += char(0x20 + (line * 7 + body.size()) % 95);
            text += body.left(length) + end;
        }
    }
    return text;
}

struct TScrollCase
{
    const char *name;
    int rows;
    int cols;
    TCodePage codePage;
    QList<QByteArray> steps;
    bool skips; // whether the fast path is expected to take lines
};

void PrintTo(const TScrollCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray Flood = Lines(90, {0, 5, 26, 27, 28, 40, 54, 55, 81, 82, 1, 13});

const TScrollCase ScrollCases[] = {
    {"PlainFlood", 20, 27, TCodePage::Korean, {Flood}, true},
    {"LinesOfWholeRows", 20, 27, TCodePage::Korean, {Lines(80, {27, 54, 81})}, true},
    {"EmptyLines",
     20,
     27,
     TCodePage::Korean,
     {"top\r\n"_b + QByteArray(60, 'x').replace('x', "\r\n") + "end"},
     true},
    {"StartsMidLine", 20, 27, TCodePage::Korean, {Lines(25, {3}), "partial"_b, Flood}, true},
    {"MidLineAtTheBottom",
     20,
     27,
     TCodePage::Korean,
     {Lines(30, {30}) + "abcdefghijklmnopqrstuvwxyz0123\r" + Flood},
     true},
    {"ColourBetweenFloods", 20, 27, TCodePage::Korean, {Flood + "\x1b[31;44;1m"_b + Flood}, true},
    {"ScrollRegion", 20, 27, TCodePage::Korean, {Flood + "\x1b[5;10r"_b + Flood}, true},
    {"NoAutowrap", 20, 27, TCodePage::Korean, {"\x1b[?7l"_b + Flood}, false},
    {"NewlineMode",
     20,
     27,
     TCodePage::Korean,
     {"\x1b[20h"_b + Lines(60, {3, 30}, "\n"_b) + Flood},
     false},
    {"CursorHidden", 20, 27, TCodePage::Korean, {Flood + "\x1b[?25l"_b + Flood}, true},
    {"BareLineFeeds", 20, 27, TCodePage::Korean, {Lines(80, {4, 30}, "\n"_b)}, false},
    {"CarriageReturnsAlone", 20, 27, TCodePage::Korean, {Lines(80, {4, 30}, "\r"_b) + Flood}, true},
    {"TabsAndBackspaces",
     20,
     27,
     TCodePage::Korean,
     {Lines(30, {6}) + "a\tb\tc\r\nxyz\b\bQ\r\n"_b + Lines(30, {29}) + "\t\t\t\t\r\n"_b + Flood},
     true},
    {"ShiftOut", 20, 27, TCodePage::Korean, {Flood + "\x0e"_b + Flood + "\x0f"_b + Flood}, true},
    {"Cp949Lines",
     20,
     27,
     TCodePage::Korean,
     {Flood + QByteArray("\xc7\xd1\xb1\xdb \xc7\xd1\xb1\xdb\r\n").repeated(30) + Flood},
     true},
    {"Cp949PairAcrossFeeds",
     20,
     27,
     TCodePage::Korean,
     {Flood + "\xc7"_b, "\xd1\r\n"_b + Flood},
     true},
    {"Utf8Lines",
     20,
     27,
     TCodePage::Utf8,
     {Flood + QByteArray("\xed\x95\x9c\xea\xb8\x80 caf\xc3\xa9\r\n").repeated(30) + Flood},
     true},
    {"Utf8CharacterAcrossFeeds",
     20,
     27,
     TCodePage::Utf8,
     {Flood + "\xed\x95"_b, "\x9c\r\n"_b + Flood},
     true},
    // Broken UTF-8 reaches libvterm as whole U+FFFD characters: plain lines go on being fast.
    {"BrokenUtf8",
     20,
     27,
     TCodePage::Utf8,
     {"a\xe4\r\n"_b + Flood + "\xff\xfe\r\n\x80"_b + Flood},
     true},
    // A C1 control shows as "?" and never reaches libvterm.
    {"Utf8C1Control", 20, 27, TCodePage::Utf8, {"\xc2\x9b"_b + Flood}, true},
    // libvterm keeps the last drawn character for a combining mark or a REP that follows: a
    // mark drawn alone at the start of the bottom row, or a Z, must not be the one it keeps.
    {"MarkAfterEmptyLines",
     4,
     5,
     TCodePage::Utf8,
     {"\r\n\r\n\r\n\xcc\x81\r\n"_b + Lines(8, {1}) + QByteArray(8, 'x').replace('x', "\r\n")
      + "\xcc\x81"_b},
     true},
    {"RepeatAfterEmptyLines",
     4,
     5,
     TCodePage::Korean,
     {"\r\n\r\n\r\nZ\t\r\n"_b + Lines(8, {1}) + QByteArray(8, 'x').replace('x', "\r\n")
      + "\x1b[3b"_b},
     true},
    {"ClearBringsTheFastPathBack",
     20,
     27,
     TCodePage::Korean,
     {Flood + "\x1b[7m\x1b(B"_b, ClearStep, Flood},
     true},
    // The start of a sequence waits in the engine for its end; a clear drops it.
    {"ClearInsideASequence", 20, 27, TCodePage::Korean, {"\x1b["_b, ClearStep, "5S"_b + Flood}, true},
    // A clear ends the string: what follows is text again.
    {"ClearInsideAString",
     20,
     27,
     TCodePage::Korean,
     {"\x1b]0;title"_b, ClearStep, Flood + "\x07"_b + Flood},
     true},
    {"SmallScreen", 4, 5, TCodePage::Korean, {Lines(120, {0, 1, 4, 5, 6, 9, 10, 11, 16})}, true},
    {"OneRow", 1, 5, TCodePage::Korean, {Lines(60, {0, 3, 5, 6, 12})}, true},
    {"ThreeColumns",
     5,
     3,
     TCodePage::Korean,
     {Lines(40, {0, 2, 3, 4}) + "\xc7\xd1\xb1\xdb\r\n\xc7\xd1\r\n"_b + Lines(40, {1, 3, 7})},
     true},
    // A wide character fills a two-column row with the cursor still in column 0.
    {"TwoColumns",
     3,
     2,
     TCodePage::Korean,
     {"\r\n\r\n\xc7\xd1\r\n"_b + Lines(20, {0, 1, 2, 3}) + "\xc7\xd1\r\n"_b + Lines(20, {2})},
     false},
};

testing::AssertionResult SameScreen(const TTerminalEngine &fast, const TTerminalEngine &slow)
{
    for (int row = 0; row < slow.Rows(); ++row)
        for (int col = 0; col < slow.Cols(); ++col)
            if (!(fast.Look(row, col) == slow.Look(row, col)))
                return testing::AssertionFailure()
                    << "cell " << row << "," << col << ": \""
                    << fast.Cell(row, col).text.toStdString() << "\" instead of \""
                    << slow.Cell(row, col).text.toStdString() << "\"";
    if (fast.CursorRow() != slow.CursorRow() || fast.CursorCol() != slow.CursorCol()
        || fast.CursorVisible() != slow.CursorVisible())
        return testing::AssertionFailure()
            << "cursor " << fast.CursorRow() << "," << fast.CursorCol() << " instead of "
            << slow.CursorRow() << "," << slow.CursorCol();
    return testing::AssertionSuccess();
}

// The damage may name more cells than without the fast path, never fewer.
testing::AssertionResult CoversDamage(TTerminalEngine &fast, TTerminalEngine &slow)
{
    const QList<QRect> more = fast.TakeDamage();
    for (const QRect &run : slow.TakeDamage())
        for (int col = run.left(); col <= run.right(); ++col)
            if (!Covers(more, run.top(), col))
                return testing::AssertionFailure() << "cell " << run.top() << "," << col;
    return testing::AssertionSuccess();
}

// How a case's bytes are cut into feeds.
enum class TCut { AsGiven, EveryByte, AtEachPoint, Random };

class TerminalFastScroll : public testing::TestWithParam<TScrollCase>
{
protected:
    // Feeds the case, cut as told; at is the cut point for AtEachPoint. Returns the lines
    // the fast engine skipped.
    qint64 Run(TCut cut, qsizetype at = 0, unsigned seed = 0)
    {
        const TScrollCase &c = GetParam();
        TTerminalEngine fast(c.rows, c.cols);
        TTerminalEngine slow(c.rows, c.cols);
        slow.SetFastScroll(false);
        fast.SetCodePage(c.codePage);
        slow.SetCodePage(c.codePage);
        std::mt19937 random(seed);
        const auto feed = [&](const QByteArray &bytes) {
            fast.Feed(bytes);
            slow.Feed(bytes);
            EXPECT_TRUE(CoversDamage(fast, slow));
        };
        for (const QByteArray &step : c.steps) {
            if (step == ClearStep) {
                fast.Clear();
                slow.Clear();
                continue;
            }
            switch (cut) {
            case TCut::AsGiven:
                feed(step);
                break;
            case TCut::EveryByte:
                for (const char b : step)
                    feed(QByteArray(1, b));
                break;
            case TCut::AtEachPoint:
                feed(step.left(at));
                feed(step.mid(at));
                break;
            case TCut::Random:
                for (qsizetype i = 0; i < step.size();) {
                    const qsizetype length = 1 + qsizetype(random() % 300);
                    feed(step.mid(i, length));
                    i += length;
                }
                break;
            }
            if (HasFailure())
                return 0;
        }
        EXPECT_TRUE(SameScreen(fast, slow));
        return fast.SkippedLines();
    }
};

TEST_P(TerminalFastScroll, SameScreenAsDrawingEveryLine)
{
    const qint64 skipped = Run(TCut::AsGiven);
    if (GetParam().skips)
        EXPECT_GT(skipped, 0) << "the fast path was never taken";
    else
        EXPECT_EQ(skipped, 0);
}

TEST_P(TerminalFastScroll, FedByteByByte)
{
    Run(TCut::EveryByte);
}

TEST_P(TerminalFastScroll, FedInRandomPieces)
{
    for (unsigned seed = 1; seed <= 4 && !HasFailure(); ++seed)
        Run(TCut::Random, 0, seed);
}

// Each step cut in two at every point (every few points in long steps).
TEST_P(TerminalFastScroll, CutInTwoAnywhere)
{
    qsizetype longest = 0;
    for (const QByteArray &step : GetParam().steps)
        longest = std::max(longest, step.size());
    const qsizetype stride = std::max<qsizetype>(1, longest / 400);
    for (qsizetype at = 1; at < longest && !HasFailure(); at += stride)
        Run(TCut::AtEachPoint, at);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalFastScroll, testing::ValuesIn(ScrollCases),
                         [](const testing::TestParamInfo<TScrollCase> &test) {
                             return std::string(test.param.name);
                         });

// Runs of printable ASCII the engine draws itself, past libvterm, wherever libvterm would draw
// them as they stand. Around them: every way the line can change how libvterm draws ASCII or
// where it puts it (character sets and shifts, insert and origin modes, margins, double-width
// lines, protected cells, autowrap off, strings and sequences the text sits inside, a mark
// that combines with the run's last character, a reset). An engine drawing them and one that
// leaves all to libvterm get the same pieces and must agree on every cell, the cursor and the
// damage.
struct TTextCase
{
    const char *name;
    QByteArray input;
    bool own; // whether the engine is expected to draw some of it
};

const QByteArray Text = "The quick brown fox jumps over the lazy dog; 0123456789 ~!@#$%^&*()_+"_b;

const TTextCase TextCases[] = {
    {"AfterAnEscape", "\x1b[m"_b + Text + Text + "\r\n"_b + Text, true},
    {"ColoursChangeInARun", "\x1b[1;31m"_b + Text + "\x1b[42;7m"_b + Text + "\x1b[m"_b + Text,
     true},
    {"FillsRowsExactly", "\x1b[m"_b + QByteArray(27 * 3, 'x') + "yz\r\n"_b + Text, true},
    {"CombiningMarkAfterTheRun", "\x1b[m"_b + Text + "\xcc\x81"_b + Text + "\xcc\x81\xcc\x82"_b,
     true},
    {"DecGraphicsAndBack", "\x1b(0"_b + Text + "\x1b(B"_b + Text + "\x1b(A"_b + Text, true},
    {"UnknownSetChangesNothing", "\x1b(0\x1b(Z"_b + Text + "\x1b(B\x1b(Z"_b + Text, true},
    {"TwoIntermediatesAreNoSet", "\x1b((0"_b + Text, true},
    {"ShiftOutAndIn",
     "\x1b)0\x0e"_b + Text + "\x0f"_b + Text + "\x1b*0\x1bn"_b + Text + "\x0f"_b + Text, true},
    {"SingleShift", "\x1b*0\x1bN"_b + Text + "\x1b+0\x1bO"_b + Text + "\r\n"_b + Text, true},
    {"ShiftInsideAString", "\x1b)0\x1b]0;a\x0e b\x07"_b + Text + "\x1bP\x0f\x1b\\"_b + Text, true},
    {"InsertMode",
     Text.left(20) + "\r\x1b[4h0123456789\x1b[4l\r\n"_b + Text.left(20) + "\r0123456789"_b, true},
    // SM and RM set only the mode they name first: insert mode stays on throughout.
    {"InsertModeAsFirstOfTwo", "\x1b[4;20h"_b + Text + "\x1b[20;4l"_b + Text, false},
    {"InsertModeWithMoreFlag", "\x1b[4:1h"_b + Text + "\x1b[04l"_b + Text, true},
    {"PrivateFourIsNoInsert", "\x1b[?4h\x1b[>4h\x1b[4 h"_b + Text, true},
    {"OriginModeAndMargins",
     "\x1b[?69h\x1b[3;20s\x1b[?6h"_b + Text + "\x1b[?6l\x1b[5;9H"_b + Text + "\x1b[?69l"_b + Text,
     true},
    {"DoubleWidthLines", "\x1b#6"_b + Text + "\x1b#3"_b + Text + "\x1b#5"_b + Text, true},
    {"ProtectedCells", "\x1b[1\"q"_b + Text + "\x1b[0\"q"_b + Text + "\x1b[?1J\x1b[?2K"_b + Text,
     true},
    {"AutowrapOff", "\x1b[?7l"_b + Text + Text + "\x1b[?7h"_b + Text, true},
    {"TextInsideStrings", "\x1b]0;"_b + Text + "\x07\x1bP"_b + Text + "\x1b\\"_b + Text, true},
    {"EscapeEndsAString", "\x1b]0;"_b + Text + "\x1b[31m"_b + Text, true},
    {"ControlsInsideASequence",
     "\x1b[1\r;3\n1m"_b + Text
         + "\x1b(\x0e"
           "0"_b
         + Text,
     true},
    {"SequenceCutByHighByte", "\x1b[4\xc3\xa9h"_b + Text + "\x1b\xc3\xa9(0"_b + Text, true},
    {"CancelledSequence",
     "\x1b[4\x18h"_b + Text
         + "\x1b(\x1a"
           "0"_b
         + Text,
     true},
    {"ResetRestoresSets",
     "\x1b(0\x1b[4h\x0e"_b + Text
         + "\x1b"
           "c"_b
         + Text,
     true},
    {"WideCharactersBetween", "\x1b[m\xea\xb0\x80"_b + Text + "\xea\xb0\x80\xea\xb0\x80"_b + Text,
     true},
    {"ScrollRegion", "\x1b[3;6r\x1b[6;1H"_b + Text + Text + Text + "\x1b[r"_b + Text, true},
    {"TabsAndBackspaces", "\x1b[m"_b + Text + "\t\b\b"_b + Text + "\x1bH\t"_b + Text, true},
};

void PrintTo(const TTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class TerminalOwnText : public testing::TestWithParam<TTextCase>
{
protected:
    // Feeds the case in pieces of the lengths `cut` gives; returns the cells the engine drew.
    qint64 Run(const std::function<qsizetype()> &cut)
    {
        TTerminalEngine own(12, 27);
        TTerminalEngine libvterm(12, 27);
        own.SetCodePage(TCodePage::Utf8);
        libvterm.SetCodePage(TCodePage::Utf8);
        libvterm.SetFastScroll(false);
        const QByteArray &input = GetParam().input;
        for (qsizetype at = 0; at < input.size() && !HasFailure();) {
            const QByteArray piece = input.mid(at, cut());
            own.Feed(piece);
            libvterm.Feed(piece);
            EXPECT_TRUE(CoversDamage(own, libvterm)) << "after byte " << at;
            at += piece.size();
        }
        EXPECT_TRUE(SameScreen(own, libvterm));
        return own.OwnTextCells();
    }
};

TEST_P(TerminalOwnText, SameScreenAsLibvtermDrawingAll)
{
    const qint64 own = Run([] { return qsizetype(1) << 20; });
    if (GetParam().own) {
        EXPECT_GT(own, 0) << "the engine drew nothing itself";
    } else {
        EXPECT_EQ(own, 0);
    }
}

TEST_P(TerminalOwnText, FedByteByByteAndInRandomPieces)
{
    Run([] { return qsizetype(1); });
    std::mt19937 random(7);
    for (int i = 0; i < 4 && !HasFailure(); ++i)
        Run([&random] { return qsizetype(1 + random() % 40); });
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalOwnText, testing::ValuesIn(TextCases),
                         [](const testing::TestParamInfo<TTextCase> &test) {
                             return std::string(test.param.name);
                         });

// Mostly text with random bytes between, as a noisy line sends it: every sequence and mode
// change libvterm knows turns up now and then.
TEST(TerminalOwnText, RandomBytesAmongTextLookTheSame)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        TTerminalEngine own(8, 20);
        TTerminalEngine libvterm(8, 20);
        libvterm.SetFastScroll(false);
        for (int piece = 0; piece < 60; ++piece) {
            QByteArray bytes;
            for (int i = 0; i < 200; ++i) {
                const bool noise = (i / 16) % 4 == 3;
                bytes += noise ? char(random() % 256) : char(0x20 + random() % 95);
            }
            own.Feed(bytes);
            libvterm.Feed(bytes);
            ASSERT_TRUE(CoversDamage(own, libvterm)) << "seed " << seed << ", piece " << piece;
        }
        ASSERT_TRUE(SameScreen(own, libvterm)) << "seed " << seed;
        EXPECT_GT(own.OwnTextCells(), 0) << "seed " << seed;
    }
}

// Input a peer can send that would hang libvterm (REP after nothing, or after a mark of no
// width) or move its cursor off the screen (a C1 control read as text of width -1, then an
// erase or an insert): the terminal goes on, on its screen.
TEST(TerminalEngine, HostileSequencesNeitherHangNorLeaveTheScreen)
{
    const struct
    {
        TCodePage codePage;
        QByteArray input;
    } cases[] = {
        {TCodePage::Korean, "\x1b[b"_b},
        {TCodePage::Korean, "\x1b[999999999b"_b},
        {TCodePage::Utf8, "\xcc\x81\x1b[5b"_b},
        {TCodePage::Utf8, "\xc2\x97\x1b[K"_b},
        {TCodePage::Utf8, "\xc2\x97\xc2\x97\x1b[X\x1b[K\x1b[P"_b},
        {TCodePage::Utf8,
         "\x1b[\xc2\x9b"
         "3b"_b},
        // libvterm's decoder finishes a C2 with a continuation byte after an FF, a control or
        // a whole sequence: a C1 control again, here drawn at the start of a row.
        {TCodePage::Utf8, QByteArray(26, 'x') + "\xc2\xff\x86\x1b[K\x1b[4@"_b},
        {TCodePage::Utf8, "\r\xc2\n\x86\x1b[3@\x1b[K"_b},
        {TCodePage::Utf8, "\r\xc2\x1b[m\x86\x1b[P\x1b[X"_b},
        {TCodePage::Korean, "\x1b[" + QByteArray(200, ';') + "m"_b},
    };
    for (const auto &c : cases) {
        TTerminalEngine engine;
        engine.SetCodePage(c.codePage);
        engine.Feed(c.input);
        const std::string input = c.input.toHex(' ').toStdString();
        EXPECT_GE(engine.CursorCol(), 0) << input;
        engine.Feed("\r\nok"_b);
        EXPECT_GE(engine.CursorCol(), 0) << input;
        EXPECT_LT(engine.CursorCol(), engine.Cols()) << input;
        EXPECT_TRUE(engine.RowText(engine.CursorRow()).startsWith(u"ok"_s)) << input;
    }
}

TEST(TerminalEngine, RepeatIsLeftOutAndC1ControlsShowAsQuestionMarks)
{
    TTerminalEngine engine;
    engine.Feed("A\x1b[3bB"_b);
    EXPECT_TRUE(engine.RowText(0).startsWith(u"AB "_s)) << engine.RowText(0).toStdString();
    TTerminalEngine utf8;
    utf8.SetCodePage(TCodePage::Utf8);
    utf8.Feed("a\xc2\x85"_b);
    utf8.Feed("b\xc2"_b);
    utf8.Feed("\x9b"_b);
    EXPECT_TRUE(utf8.RowText(0).startsWith(u"a?b?"_s)) << utf8.RowText(0).toStdString();
}

TEST(TerminalEngine, FastScrollComesBackAfterAClear)
{
    TTerminalEngine engine;
    engine.Feed(Flood);
    qint64 skipped = engine.SkippedLines();
    EXPECT_GT(skipped, 0);
    engine.Feed("\x1b[1m"_b + Flood);
    EXPECT_EQ(engine.SkippedLines(), skipped) << "an escape leaves libvterm's modes unknown";
    // Sequences that end: SGR, a character set, save cursor, reverse index, keypad mode.
    engine.Feed("\x1b[0;1;4m\x1b(B\x1b"
                "7\x1bM\x1b="_b);
    engine.Clear();
    engine.Feed(Flood);
    EXPECT_GT(engine.SkippedLines(), skipped) << "a reset restores them";

    // Whatever sequence or string a clear cuts off, what follows it is text on a fresh screen.
    for (const QByteArray &open :
         {"\x1b[12;"_b, "\x1b"_b, "\x1b]0;unfinished title"_b, "\x1bP1$r"_b, "\x1b[?"_b}) {
        TTerminalEngine fresh;
        fresh.Feed(open);
        fresh.Clear();
        fresh.Feed("shown"_b);
        EXPECT_TRUE(fresh.RowText(0).startsWith(u"shown"_s)) << open.toHex(' ').toStdString();
        fresh.Feed(Flood);
        EXPECT_GT(fresh.SkippedLines(), 0) << open.toHex(' ').toStdString();
    }
}

} // namespace

// libvterm 0.1.4 writes through a null pointer for a wide character on a one-column
// screen: such sizes are refused before libvterm sees them.
TEST(TerminalEngine, RefusesSizesTheTerminalCannotHold)
{
    const struct
    {
        int rows, cols;
    } refused[] = {{20, 1}, {20, 0}, {0, 27}, {-1, 27}, {20, -5}, {100000, 27}, {20, 100000}};
    for (const auto &c : refused)
        EXPECT_THROW(TTerminalEngine(c.rows, c.cols), std::invalid_argument)
            << c.rows << "x" << c.cols;

    TTerminalEngine narrow(1, 2);
    narrow.Feed("\xB0\xA1\xB0\xA1x\r\n\xB0\xA1");
    EXPECT_EQ(narrow.Rows(), 1);
    EXPECT_EQ(narrow.Cols(), 2);
}
