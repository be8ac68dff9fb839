/*
 * Tests ParseSendText, which turns send-box text into the bytes to send, by feeding it a fixed
 * clock so that clock codes give known digits. Each case pairs a text with the bytes it must give,
 * written as spaced hex. The cases cover plain text, brace hex groups, caret and tilde codes,
 * clock codes, and codes cut off by the end of the text. The last two tests check that each clock
 * code reads the clock once and that the default clock is the local time.
 */
#include "core/SendText.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *spacedHex)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces only make the
    // cases easier to read; "" gives an empty array.
    return QByteArray::fromHex(QByteArray(spacedHex));
}

// 5 March 2024, 14:05:09.987 local time.
QDateTime FixedTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 987));
}

struct TParseCase
{
    QByteArray text;
    const char *expectedHex;
};

void ExpectParses(const std::vector<TParseCase> &cases)
{
    for (const TParseCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both sides go through toHex(' '), so a failure prints readable spaced hex, and "0D"
        // against "0d" compares equal.
        EXPECT_EQ(ParseSendText(c.text, FixedTime).toHex(' '), Hex(c.expectedHex).toHex(' '));
    }
}

TEST(ParseSendText, Notation)
{
    ExpectParses({
        {"ABC", "41 42 43"},
        {"AB{0d 0a}", "41 42 0D 0A"},
        {"{4142}", "41 42"},
        {"{1 2 3}", "01 02 03"},
        {"{123}", "12 03"},
        {"{ 7F }", "7F"},
        {"{}", ""},
        {"{41 42", "41 42"},
        {"^C", "03"},
        {"^c", "03"},
        {"^[", "1B"},
        {"^?", "FF"},
        {"^1", "F1"},
        {"^@", "00"},
        {"^{^}", "7B 7D"},
        {"~1B[2J", "1B 5B 32 4A"},
        {"~G0", "00"},
        {"~zz", "53"},
        {"~\xFF\xFF", "48"}, // bytes above 127 keep their value: 16 * 200 + 200 wraps
        {"12:30", "31 32 30"},
        {":m", ""},
        {"a}b", "61 7D 62"},
        {"\xB0\xA1", "B0 A1"}, // a Korean character passes as its two bytes
        {"{41\xB0\xA1}", "41 FA"},
    });
}

TEST(ParseSendText, ClockCodes)
{
    ExpectParses({
        {"T:H:N", "54 31 34 30 35"},
        {":Y-:M-:D", "32 30 32 34 2D 30 33 2D 30 35"},
        {":y", "32 34"},
        {":S:Z", "30 39 39 38"}, // 987 ms gives hundredths 98
    });
}

TEST(ParseSendText, UnfinishedCodeEndsWithTheText)
{
    ExpectParses({
        {"AB:", "41 42"},
        {"AB^", "41 42"},
        {"AB~", "41 42"},
        {"AB{", "41 42"},
        {"AB{ ", "41 42"},
    });
}

// A digit whose partner is cut off by the end counts as a one-digit byte, as before "}".
TEST(ParseSendText, CutShortPairIsOneDigitByte)
{
    ExpectParses({
        {"AB~7", "41 42 07"},
        {"~f", "0F"},
        {"{4", "04"},
        {"{41 4", "41 04"},
        {"{123", "12 03"},
    });
}

TEST(ParseSendText, EachClockCodeReadsTheClockOnce)
{
    int readings = 0;
    // Each read moves the clock one more minute on from 14:05, so every read shows up as a
    // different minute.
    const TClock ticking = [&readings] {
        ++readings;
        return FixedTime().addSecs(60 * readings);
    };
    // The first :N reads 14:06, :m gives nothing, and the second :N reads 14:07, so two readings
    // prove that :m never reads the clock.
    EXPECT_EQ(ParseSendText(":N:m:N", ticking), QByteArray("0607"));
    EXPECT_EQ(readings, 2);
}

TEST(ParseSendText, DefaultClockIsLocalTimeNow)
{
    // The year is taken before and after the call, so the test still passes if the year turns over
    // during it.
    const QByteArray before = QDateTime::currentDateTime().toString(u"yyyy").toLatin1();
    const QByteArray year = ParseSendText(":Y");
    const QByteArray after = QDateTime::currentDateTime().toString(u"yyyy").toLatin1();
    EXPECT_TRUE(year == before || year == after) << year.toStdString();
}

} // namespace
