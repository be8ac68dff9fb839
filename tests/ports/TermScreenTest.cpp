// The screen against libvterm's own: two libvterm terminals read the same bytes, one drawing
// into libvterm's screen and one into TTermScreen; every cell, the cursor and its visibility
// must agree after every piece, and the damage must name every cell that changed.
#include "tests/support/TermScreenPair.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using TermScreenPair::TScreenPair;

// Each piece is fed on its own, and the two screens are compared after every one.
struct TScreenCase
{
    const char *name;
    std::vector<std::string> pieces;
};

std::string Lines(int count, const std::string &prefix = "line ")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += prefix + std::to_string(i) + " of the flood\r\n";
    return text;
}

// Escapes are split into adjacent literals, such as "\x1b" "c", because a hex escape takes every
// hex digit after it: "\x1bc" would be one character, not ESC then 'c'.
const TScreenCase ScreenCases[] = {
    {"LineFeedsScrollTheWholeScreen", {Lines(7), "\x1b[31;44m" + Lines(45) + "tail"}},
    {"WrappedTextScrolls", {std::string(400, 'w') + "\x1b[7m" + std::string(333, 'x')}},
    {"ScrollRegion",
     {"\x1b[2;4r" + Lines(3), "\x1b[4;1H\n\n\n\n\x1b[42mdown", "\x1b[2;1H\x1bM\x1bM\x1bMup",
      "\x1b[r" + Lines(2)}},
    {"ScrollUpAndDown", {Lines(6), "\x1b[2S", "\x1b[43m\x1b[3T", "\x1b[99S", Lines(3), "\x1b[99T"}},
    {"InsertAndDeleteLines",
     {Lines(6), "\x1b[2;1H\x1b[2L", "\x1b[45m\x1b[3M", "\x1b[3;5r\x1b[4;1H\x1b[9L\x1b[r"}},
    {"InsertAndDeleteCharacters",
     {"abcdefghijklmnop\r\n\xea\xb0\x80\xeb\x82\x98qrstuv", "\x1b[1;3H\x1b[2@", "\x1b[2;2H\x1b[3P",
      "\x1b[46m\x1b[1;1H\x1b[99P", "\x1b[2;1H\x1b[99@"}},
    {"LeftAndRightMargins",
     {Lines(5), "\x1b[?69h\x1b[2;4s\x1b[1;3r\x1b[3;2H\n\n\n", "\x1b[1;2H\x1b[2@\x1b[3P",
      "\x1b[2;3H\x1b[L\x1b[M", "\x1b[?69l\x1b[r"}},
    {"EraseWithColours",
     {Lines(5), "\x1b[41m\x1b[2J", "\x1b[1;1Habc\x1b[44;1m\x1b[K", "\x1b[2;3Hxyz\x1b[1K",
      "\x1b[3;1H12345\x1b[3;2H\x1b[2X", "\x1b[0J\x1b[1J"}},
    {"SelectiveErase",
     {"ab\x1b[1\"qPROT\x1b[0\"qcd\r\nef\x1b[1\"qXY\x1b[0\"q", "\x1b[?2J", "\x1b[1;1H\x1b[?K",
      "\x1b[2J"}},
    {"WideCharactersAndCombiningMarks",
     {"\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4"
      "e\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86",
      "\x1b[1;2Hx", "\x1b[1;3H\xe4\xb8\xad", std::string(3, 'q') + "\xe4\xb8\xad\xe4\xb8\xad"}},
    {"DoubleWidthLines",
     {Lines(4), "\x1b[1;1H\x1b#6", "\x1b[2;1H\x1b#3\x1b[3;1H\x1b#4", "\x1b[1;1H\x1b#5", Lines(9)}},
    {"ReverseScreen",
     {"text\x1b[?5h more", "\x1b[7mreversed", "\x1b[?5l",
      "\x1b[?5h\x1b"
      "c"}},
    {"AlternateScreenIsRefused",
     {Lines(3), "\x1b[?1049halt", "\x1b[?1049l", "\x1b[?47hx\x1b[?47l", "\x1b[?1047h\x1b[?1047l"}},
    {"ColoursAndAttributes",
     {"\x1b[1;4;3;5;9mall\x1b[21mdouble\x1b[0m",
      "\x1b[38;5;196mred\x1b[48;5;21mblue\x1b[38;2;1;2;3mrgb\x1b[97;100mbright",
      "\x1b[22;24;23;25;29;39;49mplain", "\x1b[8mhidden\x1b[28m\x1b[10;11;12mfonts"}},
    {"CursorVisibility",
     {"\x1b[?25l", "a\x1b[5;5H", "\x1b[?25h",
      "\x1b[?25l\x1b"
      "c"}},
    {"HardReset",
     {"\x1b[41;1m" + Lines(9) + "\x1b[3;7r",
      "\x1b"
      "c",
      Lines(30)}},
};

class TermScreenDiff : public testing::TestWithParam<TScreenCase>
{};

// Every case also runs on a 4x6 and a 1x2 screen, where scrolling, wrapping and wide characters
// reach the edges sooner.
TEST_P(TermScreenDiff, SameCellsAsLibvtermsScreen)
{
    for (const auto &[rows, cols] : {std::pair{20, 27}, std::pair{4, 6}, std::pair{1, 2}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
        TScreenPair pair(rows, cols);
        // Feed returns an empty string when the screens agree, else a description. ASSERT ends the
        // test at the first mismatch, and the printed piece shows what was just fed.
        for (const std::string &piece : GetParam().pieces)
            ASSERT_EQ(pair.Feed(piece), "") << testing::PrintToString(piece);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TermScreenDiff, testing::ValuesIn(ScreenCases),
                         [](const testing::TestParamInfo<TScreenCase> &test) {
                             return std::string(test.param.name);
                         });

// Random input heavy with the sequences that move, scroll and erase cells.
TEST(TermScreen, RandomInputAgreesWithLibvtermsScreen)
{
    // Fragments, not whole sequences: random joins give complete CSI sequences with parameters as
    // well as broken and interrupted ones.
    static const char *const parts[] = {
        "\x1b[",
        "\x1b[?",
        ";",
        "0",
        "1",
        "2",
        "3",
        "5",
        "9",
        "H",
        "J",
        "K",
        "L",
        "M",
        "P",
        "@",
        "S",
        "T",
        "X",
        "r",
        "s",
        "m",
        "h",
        "l",
        "\"q",
        "#6",
        "#3",
        "#5",
        "\x1b"
        "D",
        "\x1b"
        "M",
        "\x1b"
        "E",
        "\r\n",
        "\n",
        "\r",
        "\b",
        "\t",
        "69",
        "25",
        "5",
        "4",
        "\xea\xb0\x80",
        "e\xcc\x81",
        "\xe4\xb8\xad",
        "abc",
        "xyz 123",
        "\x1b"
        "7",
        "\x1b"
        "8",
    };
    // A fixed seed makes every round reproducible from its failure message.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        // 1 to 8 rows and 2 to 11 columns, so small screens are hit often.
        const int rows = 1 + int(random() % 8);
        const int cols = 2 + int(random() % 10);
        TScreenPair pair(rows, cols);
        std::string fed;
        for (int piece = 0; piece < 20; ++piece) {
            std::string bytes;
            // Each piece joins 1 to 30 fragments, and a round feeds 20 pieces.
            const int count = 1 + int(random() % 30);
            for (int i = 0; i < count; ++i)
                bytes += parts[random() % std::size(parts)];
            // Collects the round's bytes so a failure prints the whole input that led to it.
            fed += bytes;
            ASSERT_EQ(pair.Feed(bytes), "")
                << rows << "x" << cols << " after " << testing::PrintToString(fed);
        }
    }
}

} // namespace
