#include "ports/TerminalEngine.h"

#include <gtest/gtest.h>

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
    engine.Feed("\x1b[31mabc\r\ndef\x1b[10;10H"_b);
    engine.Clear();
    for (int row = 0; row < engine.Rows(); ++row)
        EXPECT_EQ(engine.RowText(row), Padded(QString())) << row;
    EXPECT_EQ(engine.CursorRow(), 0);
    EXPECT_EQ(engine.CursorCol(), 0);
    engine.Feed("x"_b);
    EXPECT_EQ(engine.Cell(0, 0).fg, clSilver) << "colours reset too";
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
