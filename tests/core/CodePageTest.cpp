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

// Every byte and every pair of bytes, valid or not, comes back exactly through the text.
TEST(CodePageExact, EveryOneAndTwoByteSequenceRoundTrips)
{
    int mismatches = 0;
    for (int first = 0; first < 256; ++first) {
        const QByteArray one(1, char(first));
        if (ToCodePage(FromCodePageExact(one)) != one && ++mismatches < 10)
            ADD_FAILURE() << one.toHex().toStdString();
        for (int second = 0; second < 256; ++second) {
            const QByteArray two = one + char(second);
            if (ToCodePage(FromCodePageExact(two)) != two && ++mismatches < 10)
                ADD_FAILURE() << two.toHex(' ').toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePageExact, UndecodableBytesBecomePrivateUseCharacters)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("a\xB0", 2), u"a"_s + QChar(0xF7B0)},
        {QByteArray("\xB0 ", 2), QString(QChar(0xF7B0)) + u" "_s},
        {QByteArray("\x80\xFF", 2), QString(QChar(0xF780)) + QChar(0xF7FF)},
        {QByteArray("\xB0\xA1", 2), u"가"_s},
        // A pair that decodes but does not encode back, then a stray byte before a
        // character: the character still reads as itself.
        {QByteArray("\xA2\xE8\xFF\xB0\xA1", 5),
         QString(QChar(0xF7A2)) + QChar(0xF7E8) + QChar(0xF7FF) + u"가"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FromCodePageExact(c.bytes), c.text) << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(ToCodePage(c.text), c.bytes);
        // The views keep showing U+FFFD for the same bytes.
        EXPECT_FALSE(FromCodePage(c.bytes).contains(QChar(0xF7B0)));
    }
}
