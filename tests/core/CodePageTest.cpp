/*
 * Checks conversion between text and bytes in the Korean two-byte code page, which the
 * one-argument calls use, and in UTF-8. The plain readers turn bytes they cannot decode into
 * U+FFFD and the writer turns characters it cannot encode into '?', while FromCodePageExact keeps
 * every byte by reading undecodable ones as private-use characters that ToCodePage writes back
 * unchanged. The UTF-8 helpers are checked one by one: measuring a sequence, finding an unfinished
 * tail, cleaning bytes for the terminal, a character's cell width and the code page number lookup.
 */
#include "core/CodePage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a spaced string such as "B0 A1"
// gives two bytes.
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
        // Both sides are compared as spaced hex so that a failure prints readable bytes rather
        // than raw text.
        EXPECT_EQ(ToCodePage(c.text).toHex(' '), Hex(c.bytesHex).toHex(' '));
        EXPECT_EQ(FromCodePage(Hex(c.bytesHex)), c.text);
    }
}

TEST(CodePage, EveryAsciiByteRoundTrips)
{
    QByteArray ascii;
    for (int b = 0; b < 128; ++b)
        ascii.append(char(b));
    // All 128 bytes, including NUL and DEL at either end of the range, must survive a read
    // followed by a write unchanged.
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
    // A stray or cut-off lead byte becomes one U+FFFD and does not swallow a following byte that
    // cannot finish the pair, so the blank or letter after it still reads as itself.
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
        // The increment runs only on a mismatch, so every mismatch is counted but only the first
        // nine are reported one by one; the final check still fails with the full count.
        if (ToCodePage(FromCodePageExact(one)) != one && ++mismatches < 10)
            ADD_FAILURE() << one.toHex().toStdString();
        for (int second = 0; second < 256; ++second) {
            // All 65,536 two-byte inputs are tried, pairing every lead byte with every possible
            // second byte, whether the pair is valid or not.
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
    // As the cases show, an undecodable byte b reads as U+F700 + b, so B0 becomes U+F7B0 and FF
    // becomes U+F7FF, while a decodable pair such as B0 A1 still reads as its character.
    for (const auto &c : cases) {
        EXPECT_EQ(FromCodePageExact(c.bytes), c.text) << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(ToCodePage(c.text), c.bytes);
        // The views keep showing U+FFFD for the same bytes.
        EXPECT_FALSE(FromCodePage(c.bytes).contains(QChar(0xF7B0)));
    }
}

namespace {

// Shorthand for the code page argument of the two-argument overloads.
constexpr TCodePage Utf8 = TCodePage::Utf8;

TEST(CodePageUtf8, RoundTrip)
{
    const std::vector<TRoundTripCase> cases = {
        {u"ABC"_s, "41 42 43"},        {u"한글 OK"_s, "ED 95 9C EA B8 80 20 4F 4B"},
        {u"café"_s, "63 61 66 C3 A9"}, {u"€"_s, "E2 82 AC"},
        {u"😀"_s, "F0 9F 98 80"},       {u"\U0010FFFF"_s, "F4 8F BF BF"},
    };
    for (const TRoundTripCase &c : cases) {
        SCOPED_TRACE(c.bytesHex);
        EXPECT_EQ(ToCodePage(c.text, Utf8).toHex(' '), Hex(c.bytesHex).toHex(' '));
        EXPECT_EQ(FromCodePage(Hex(c.bytesHex), Utf8), c.text);
        EXPECT_TRUE(ValidInCodePage(Hex(c.bytesHex), Utf8));
    }
    // A lone surrogate has no UTF-8 form and, as with the Korean page, is written as '?'.
    EXPECT_EQ(ToCodePage(u"a"_s + QChar(char16_t(0xD800)) + u"b"_s, Utf8), QByteArray("a?b"));
}

TEST(CodePageUtf8, InvalidSequencesDecodeByteByByte)
{
    const QString fffd(QChar(char16_t(0xFFFD)));
    const struct
    {
        const char *name;
        const char *bytesHex;
        QString text;
    } cases[] = {
        {"stray continuation byte", "41 80 42", u"A"_s + fffd + u"B"_s},
        {"lead cut off at the end", "41 ED 95", u"A"_s + fffd + fffd},
        {"lead followed by ASCII", "E2 82 41", fffd + fffd + u"A"_s},
        {"overlong slash", "C0 AF", fffd + fffd},
        {"overlong three-byte form", "E0 80 AF", fffd + fffd + fffd},
        {"encoded surrogate", "ED A0 80", fffd + fffd + fffd},
        {"above U+10FFFF", "F4 90 80 80", fffd + fffd + fffd + fffd},
        {"bytes that never occur", "FE FF F5", fffd + fffd + fffd},
        {"CP949 text", "B0 A1 41", fffd + fffd + u"A"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Hex(c.bytesHex);
        // Each byte of a malformed sequence gets its own U+FFFD, so a cut-off three-byte lead
        // followed by A reads as two replacements and then A, with the A not swallowed.
        EXPECT_EQ(FromCodePage(bytes, Utf8), c.text);
        EXPECT_FALSE(ValidInCodePage(bytes, Utf8));
        // The exact reading keeps every byte.
        EXPECT_EQ(ToCodePage(FromCodePageExact(bytes, Utf8), Utf8), bytes);
    }
}

TEST(CodePageUtf8, ExactReadingKeepsCharactersOfTheRawByteRange)
{
    // U+F741 written in UTF-8 must not come back as the byte 41.
    const QByteArray bytes = Hex("EF 9D 81 41");
    const QString text = FromCodePageExact(bytes, Utf8);
    EXPECT_EQ(ToCodePage(text, Utf8), bytes);
}

TEST(CodePageUtf8, SequenceAtTellsCompleteCutOffAndInvalid)
{
    const struct
    {
        const char *bytesHex;
        int length;
        char32_t character;
    } cases[] = {
        {"C3 A9", 2, 0xE9},  {"ED 95 9C", 3, 0xD55C}, {"F0 9F 98 80", 4, 0x1F600},
        {"ED 95", 0, 0},     {"F0 9F 98", 0, 0},      {"F0", 0, 0},
        {"41", -1, 0},       {"80", -1, 0},           {"C1 81", -1, 0},
        {"E0 9F 80", -1, 0}, {"ED A0 80", -1, 0},     {"F4 90 80 80", -1, 0},
        {"E2 82 41", -1, 0}, {"C3 A9 41", 2, 0xE9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytesHex);
        char32_t character = 0;
        const QByteArray bytes = Hex(c.bytesHex);
        // Utf8SequenceAt looks only at the sequence starting at the first byte: it returns the
        // length of a complete multi-byte sequence and stores its code point, 0 when valid bytes
        // run out before the sequence ends, and -1 otherwise, which in these cases includes a
        // plain ASCII byte, overlong forms, surrogates and values past U+10FFFF. Bytes after a
        // complete sequence are ignored, as "C3 A9 41" shows.
        EXPECT_EQ(Utf8SequenceAt(bytes, &character), c.length);
        if (c.length > 0) {
            EXPECT_EQ(character, c.character);
        }
    }
}

TEST(CodePageUtf8, CutOffTailIsTheStartOfAnUnfinishedSequence)
{
    const struct
    {
        const char *bytesHex;
        qsizetype tail;
    } cases[] = {
        {"", 0},         {"41", 0},          {"41 ED", 1},       {"41 ED 95", 2},
        {"ED 95 9C", 0}, {"F0 9F 98", 3},    {"F0 9F 98 80", 0}, {"41 80", 0},
        {"41 C0", 0},    {"E2 82 41 E2", 1}, {"80 80 80", 0},    {"ED A0", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytesHex);
        // Trailing bytes count as a tail only while they could still become a valid sequence: "41
        // ED 95" gives 2, but "41 C0" and "ED A0" give 0 because no continuation can make them
        // valid, and a complete sequence at the end gives 0.
        EXPECT_EQ(Utf8CutOffTail(Hex(c.bytesHex)), c.tail);
    }
}

TEST(CodePageUtf8, TerminalGetsWholeSequencesOnly)
{
    const struct
    {
        const char *bytesHex;
        const char *shownHex;
    } cases[] = {
        {"41 E4 B8 AD 0A", "41 E4 B8 AD 0A"},
        {"C2 A0 F0 9F 98 80", "C2 A0 F0 9F 98 80"},
        {"C2 85 C2 9F", "3F 3F"}, // C1 controls
        {"80", "EF BF BD"},
        {"C2 41", "EF BF BD 41"},
        // libvterm's decoder would finish the C2 with the 86 past the FF or the line feed.
        {"C2 FF 86", "EF BF BD EF BF BD EF BF BD"},
        {"C2 0A 86", "EF BF BD 0A EF BF BD"},
        {"E0 80 80 41", "EF BF BD 41"}, // overlong
        {"ED A0 80", "EF BF BD"},       // surrogate
        {"F4 90 80 80", "EF BF BD"},    // past U+10FFFF
        {"F8 88 80 80 80 41", "EF BF BD 41"},
        {"FE FF", "EF BF BD EF BF BD"},
        {"E4 B8", "EF BF BD"}, // a cut-off tail is the caller's to keep
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytesHex);
        const QByteArray bytes = Hex(c.bytesHex);
        // Three output bytes per input byte is enough, since the worst case shown turns each byte
        // into the three-byte UTF-8 form of U+FFFD; TerminalUtf8 returns how many bytes it wrote,
        // and the buffer is cut to that.
        QByteArray shown(3 * bytes.size(), Qt::Uninitialized);
        shown.truncate(TerminalUtf8(bytes, shown.data()));
        EXPECT_EQ(shown.toHex(' ').toUpper(), QByteArray(c.shownHex));
    }
}

TEST(CodePageUtf8, WideCharactersTakeTwoCells)
{
    // Korean syllables, CJK ideographs and emoji take two terminal cells; Latin letters and the
    // euro sign take one.
    EXPECT_EQ(CharacterCells(U'A'), 1);
    EXPECT_EQ(CharacterCells(U'é'), 1);
    EXPECT_EQ(CharacterCells(U'한'), 2);
    EXPECT_EQ(CharacterCells(U'中'), 2);
    EXPECT_EQ(CharacterCells(U'😀'), 2);
    EXPECT_EQ(CharacterCells(U'€'), 1);
}

TEST(CodePageNumber, OnlyTheTwoCodePagesAreKnown)
{
    // Only 949 and 65001 map to a code page; any other number, including 0, yields no value.
    EXPECT_EQ(CodePageOf(949), TCodePage::Korean);
    EXPECT_EQ(CodePageOf(65001), TCodePage::Utf8);
    EXPECT_EQ(CodePageOf(0), std::nullopt);
    EXPECT_EQ(CodePageOf(1252), std::nullopt);
}

} // namespace

// Every byte and pair of bytes, and every lead with its possible continuations, comes back
// exactly through the text in UTF-8 too.
TEST(CodePageExact, EveryShortUtf8SequenceRoundTrips)
{
    int mismatches = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const QByteArray two = QByteArray(1, char(first)) + char(second);
            // Each pair is also tried with one and then two continuation bytes appended, so every
            // lead byte meets three- and four-byte inputs, complete or broken.
            const QByteArray longer[] = {two, two + "\xBF", two + "\x80\x80"};
            for (const QByteArray &bytes : longer) {
                if (ToCodePage(FromCodePageExact(bytes, TCodePage::Utf8), TCodePage::Utf8) != bytes
                    && ++mismatches < 10)
                    ADD_FAILURE() << bytes.toHex(' ').toStdString();
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}
