#include "core/CodePage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Hex(const char *spacedHex)
{
    return QByteArray::fromHex(QByteArray(spacedHex));
}

struct TRoundTripCase
{
    QString text;
    const char *bytesHex;
};

TEST(CodePage, RoundTrip)
{
    const std::vector<TRoundTripCase> cases = {
        {u"ABC"_s, "41 42 43"},
        {u"가"_s, "B0 A1"},
        {u"한글 OK"_s, "C7 D1 B1 DB 20 4F 4B"},
        {u"€"_s, "A2 E6"},
        {QString(QChar(u'\0')) + u"~^\x7f"_s, "00 7E 5E 7F"},
    };
    for (const TRoundTripCase &c : cases) {
        SCOPED_TRACE(c.bytesHex);
        EXPECT_EQ(ToCodePage(c.text).toHex(' '), Hex(c.bytesHex).toHex(' '));
        EXPECT_EQ(FromCodePage(Hex(c.bytesHex)), c.text);
    }
}

TEST(CodePage, EveryAsciiByteRoundTrips)
{
    QByteArray ascii;
    for (int b = 0; b < 128; ++b)
        ascii.append(char(b));
    EXPECT_EQ(ToCodePage(FromCodePage(ascii)), ascii);
}

TEST(CodePage, UnmappableCharacterBecomesQuestionMark)
{
    // Thai, and a character outside the basic plane (a surrogate pair in the string).
    EXPECT_EQ(ToCodePage(u"Aก가B"_s),
              QByteArray("A?\xB0\xA1"
                         "B"));
    EXPECT_EQ(ToCodePage(u"x😀y"_s), QByteArray("x?y"));
    EXPECT_EQ(ToCodePage(u"กข"_s), QByteArray("??"));
    // A lone surrogate cannot be written in any code page.
    EXPECT_EQ(ToCodePage(u"a"_s + QChar(char16_t(0xD800)) + u"b"_s), QByteArray("a?b"));
}

TEST(CodePage, InvalidBytesDecodeAsReplacementCharacter)
{
    const QString fffd(QChar(char16_t(0xFFFD)));
    struct
    {
        const char *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"byte no character starts with",
         "A\xFF"
         "B",
         u"A"_s + fffd + u"B"_s},
        {"lead byte cut off at the end", "A\xB0", u"A"_s + fffd},
        {"lead byte followed by a blank", "\xB0 B", fffd + u" B"_s},
        {"only invalid bytes", "\xFF\xFF", fffd + fffd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromCodePage(c.bytes), c.text);
    }
}

TEST(CodePage, EmptyStaysEmpty)
{
    EXPECT_TRUE(ToCodePage(QString()).isEmpty());
    EXPECT_TRUE(FromCodePage(QByteArray()).isEmpty());
}

} // namespace
