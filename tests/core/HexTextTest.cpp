/*
 * Checks the hex text helpers against fixed cases: the per-byte forms (two lowercase digits, a
 * grid cell, uppercase bytes, and the same two digits written into a buffer), padded lowercase
 * numbers, offset labels and space-separated byte codes.
 */
#include "core/HexText.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(HexText, ByteFormsAtTheEdges)
{
    // In these cases only 0x21 and 0x7F show as themselves in a grid cell, while 0x20 and below
    // and 0x80 and above show their code in parentheses.
    const struct
    {
        quint8 byte;
        QString code;
        QString cell;
        QByteArray upper;
    } cases[] = {
        {0x00, u"00"_s, u"(00)"_s, "00"}, {0x0D, u"0d"_s, u"(0d)"_s, "0D"},
        {0x20, u"20"_s, u"(20)"_s, "20"}, {0x21, u"21"_s, u"!"_s, "21"},
        {0x7F, u"7f"_s, u"\x7f"_s, "7F"}, {0x80, u"80"_s, u"(80)"_s, "80"},
        {0xC6, u"c6"_s, u"(c6)"_s, "C6"}, {0xFF, u"ff"_s, u"(ff)"_s, "FF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(ByteCodeForm(c.byte), c.code);
        EXPECT_EQ(GridCellText(c.byte), c.cell);
        EXPECT_EQ(UpperHexByte(c.byte), c.upper);
        // PutByteCode writes two chars with no terminator, so the buffer is read back with an
        // explicit length of 2.
        char put[2] = {};
        PutByteCode(put, c.byte);
        EXPECT_EQ(QString::fromLatin1(put, 2), c.code);
    }
}

TEST(HexText, EveryByteHasItsOwnCodeForm)
{
    QSet<QString> seen;
    for (int b = 0; b < 256; ++b) {
        const QString code = ByteCodeForm(quint8(b));
        EXPECT_EQ(code.toUInt(nullptr, 16), uint(b));
        seen.insert(code);
    }
    // 256 distinct strings that each parse back to their own byte show the code form is
    // one-to-one.
    EXPECT_EQ(seen.size(), 256);
}

TEST(HexText, LowerHexFillsToTheWidthButNeverCuts)
{
    EXPECT_EQ(LowerHex(0), u"0"_s);
    EXPECT_EQ(LowerHex(300), u"12c"_s);
    EXPECT_EQ(LowerHex(0xC6, 4), u"00c6"_s);
    EXPECT_EQ(LowerHex(0x12345, 4), u"12345"_s);
    EXPECT_EQ(LowerHex(0xFFFFFFFFFFFFFFFFull, 4), u"ffffffffffffffff"_s);
}

TEST(HexText, OffsetLabelIsEightDigitsAndAColon)
{
    EXPECT_EQ(HexOffsetLabel(0), "00000000:");
    EXPECT_EQ(HexOffsetLabel(0x10), "00000010:");
    EXPECT_EQ(HexOffsetLabel(0x89ABCDEF), "89abcdef:");
    EXPECT_EQ(HexOffsetLabel(0xFFFFFFFF), "ffffffff:");
}

TEST(HexText, CopiedBytesReadAsCodesWithSpacesBetween)
{
    EXPECT_EQ(ByteCodesText(""), u""_s);
    EXPECT_EQ(ByteCodesText("A"), u"41"_s);
    EXPECT_EQ(ByteCodesText("AB\r\0\xff"_ba), u"41 42 0d 00 ff"_s);
}

} // namespace
