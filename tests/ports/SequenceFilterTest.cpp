#include "ports/SequenceFilter.h"

#include <QList>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// What the filter passes on for the pieces fed one after another.
QByteArray Passed(TSequenceFilter &filter, const QList<QByteArray> &pieces)
{
    QByteArray all;
    QByteArray passed;
    for (const QByteArray &piece : pieces)
        all += filter.Filter(piece.constData(), piece.size(), passed) ? passed : piece;
    return all;
}

struct TCase
{
    const char *name;
    QList<QByteArray> pieces;
    QByteArray expected;
};

const TCase Cases[] = {
    {"PlainText", {"hello\r\n"_ba}, "hello\r\n"_ba},
    {"Repeat", {"A\x1b[3bB"_ba}, "AB"_ba},
    {"RepeatWithoutCount", {"\x1b[b"_ba}, ""_ba},
    {"RepeatSplitAcrossPieces", {"A\x1b"_ba, "[1"_ba, "2"_ba, "bB"_ba}, "AB"_ba},
    {"OtherSequencesPass",
     {"\x1b[1;31m\x1b[2J\x1b(B\x1b"
      "7x"_ba},
     "\x1b[1;31m\x1b[2J\x1b(B\x1b"
     "7x"_ba},
    {"ControlInsideARepeatStays", {"\x1b[2\nb"_ba}, "\n"_ba},
    {"IgnoredBytesInsideARepeatGo",
     {"\x1b[\x7f"
      "2\0b"_ba},
     ""_ba},
    // A leader or an intermediate byte makes another command of it.
    {"LeaderIsNotRepeat", {"\x1b[?5b"_ba}, "\x1b[?5b"_ba},
    {"IntermediateIsNotRepeat", {"\x1b[5 b"_ba}, "\x1b[5 b"_ba},
    // libvterm drops a sequence at a byte it does not allow there; the b after it is text.
    {"ParameterAfterIntermediateEndsIt", {"\x1b[1!2b"_ba}, "\x1b[1!2b"_ba},
    {"LeaderAfterParameterEndsIt", {"\x1b[5?b"_ba}, "\x1b[5?b"_ba},
    {"CancelEndsIt",
     {"\x1b[5\x18"
      "b"_ba},
     "\x1b[5\x18"
     "b"_ba},
    // libvterm has room for 16 arguments; a 17th would be written past them.
    {"SixteenArgumentsPass",
     {"\x1b[" + QByteArray(15, ';') + "1m"_ba},
     "\x1b[" + QByteArray(15, ';') + "1m"_ba},
    {"SeventeenArgumentsAreDropped",
     {"A\x1b[1" + QByteArray(8, ';') + "\n"_ba, QByteArray(8, ':') + "2;3mB"_ba},
     "A\nB"_ba},
    {"EscapeStartsAgain", {"\x1b[5\x1b[3b"_ba}, "\x1b[5"_ba},
    {"HighByteEndsIt",
     {"\x1b[5\xc3\xa9"
      "b"_ba},
     "\x1b[5\xc3\xa9"
     "b"_ba},
    {"EscapeThenBracketOnly",
     {"\x1b"
      "b"_ba},
     "\x1b"
     "b"_ba},
    {"ControlBetweenEscapeAndBracket", {"\x1b\r[4b"_ba}, "\r"_ba},
    {"SequenceCutOffWaits", {"ab\x1b[12"_ba}, "ab"_ba},
};

class SequenceFilterCases : public testing::TestWithParam<TCase>
{};

TEST_P(SequenceFilterCases, PassesAllButWhatHangsOrCrashesLibvterm)
{
    TSequenceFilter filter;
    EXPECT_EQ(Passed(filter, GetParam().pieces).toHex(' '), GetParam().expected.toHex(' '));
    // Fed a byte at a time, the same.
    TSequenceFilter byByte;
    QList<QByteArray> bytes;
    for (const QByteArray &piece : GetParam().pieces) {
        for (const char c : piece)
            bytes.append(QByteArray(1, c));
    }
    EXPECT_EQ(Passed(byByte, bytes).toHex(' '), GetParam().expected.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceFilterCases, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase> &test) {
                             return std::string(test.param.name);
                         });

TEST(SequenceFilter, ResetDropsWhatWaits)
{
    TSequenceFilter filter;
    EXPECT_EQ(Passed(filter, {"\x1b[12"_ba}), ""_ba);
    filter.Reset();
    EXPECT_EQ(Passed(filter, {"b"_ba}), "b"_ba);
}

// A peer that opens a sequence and never ends it cannot make the filter hold without bound.
TEST(SequenceFilter, OverlongSequenceIsDroppedKeepingItsControls)
{
    TSequenceFilter filter;
    QByteArray passed;
    const QByteArray digits(64 * 1024, '1');
    filter.Filter("\x1b[", 2, passed);
    filter.Filter(digits.constData(), digits.size(), passed);
    EXPECT_TRUE(passed.isEmpty());
    EXPECT_EQ(Passed(filter, {"\r22b"_ba, "after"_ba}), "\rafter"_ba);
}

} // namespace
