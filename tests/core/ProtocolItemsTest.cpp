/*
 * Checks the protocol elements offered in five choosers and ComposeFrame, which builds a frame's
 * bytes and its grid cells from the chosen indices and the data to send. Names, help lines and
 * stored indices are pinned in chooser order, and a table of frames covers checks placed anywhere,
 * empty data, repeated data, invalid choosers and how each byte is shown in the grid.
 */
#include "core/ProtocolItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// fromHex skips the spaces, so "41 42 43" gives three bytes.
QByteArray Hex(const char *spacedHex)
{
    return QByteArray::fromHex(QByteArray(spacedHex));
}

QStringList Cells(const char *spaceSeparated)
{
    // SkipEmptyParts turns an empty string into an empty list, matching frames with no cells.
    return QString::fromLatin1(spaceSeparated).split(u' ', Qt::SkipEmptyParts);
}

using enum TProtocolItem;

// Chooser indices of elements, or raw indices for choosers without a valid selection.
struct TChooser
{
    // Either constructor lets one table row mix elements, turned into their chooser index, with
    // raw indices such as -1 or 42.
    constexpr TChooser(TProtocolItem item)
        : index(ProtocolItemIndex(item))
    {
    }
    constexpr TChooser(int raw)
        : index(raw)
    {
    }
    int index;
};

std::array<int, 5> Choosers(const std::array<TChooser, 5> &choosers)
{
    std::array<int, 5> indices{};
    for (size_t k = 0; k < choosers.size(); ++k)
        indices[k] = choosers[k].index;
    return indices;
}

struct TFrameCase
{
    const char *name;
    QByteArray sendData;
    std::array<TChooser, 5> choosers;
    const char *frameHex;
    const char *cells;
};

TEST(ProtocolItems, NamesInChooserOrder)
{
    const QStringList expected = {u"-"_s,   u"stx"_s,  u"etx"_s,   u"data"_s,  u"Check Sum"_s,
                                  u"xor"_s, u"-xor"_s, u"CRC16"_s, u"CRC32"_s, u"Enter($D$A)"_s};
    EXPECT_EQ(ProtocolItemNames(), expected);
    EXPECT_EQ(ProtocolItemNames().size(), ProtocolItemCount);
    EXPECT_TRUE(ProtocolItemName(-1).isEmpty());
    EXPECT_TRUE(ProtocolItemName(ProtocolItemCount).isEmpty());
}

// The indices are stored in the settings file: an element keeps its index for good.
TEST(ProtocolItems, StoredIndicesKeepTheirElements)
{
    const struct
    {
        int stored;
        const char16_t *name;
    } stored[] = {{0, u"-"}, {3, u"data"}, {4, u"Check Sum"}, {9, u"Enter($D$A)"}};
    for (const auto &s : stored)
        EXPECT_EQ(ProtocolItemName(s.stored), QString::fromUtf16(s.name)) << s.stored;
    EXPECT_EQ(ProtocolItemTable().size(), size_t(ProtocolItemCount));
    // The table lists elements in index order, each at the index it maps to.
    for (int i = 0; i < ProtocolItemCount; ++i)
        EXPECT_EQ(ProtocolItemIndex(ProtocolItemTable()[size_t(i)].item), i);
}

TEST(ProtocolItems, HelpLinesInChooserOrder)
{
    const QStringList expected = {u"stx     : x02"_s,          u"etx     : x03"_s,
                                  u"data    : input data"_s,   u"CheckSum: data sum"_s,
                                  u"          last byte"_s,    u"          to 2 ASCII byte"_s,
                                  u"xor     : xor"_s,          u"-xor    : xor and set msb to 1"_s,
                                  u"CRC16   : crc 16"_s,       u"          last byte"_s,
                                  u"          2 ASCII byte"_s, u"CRC16   : crc 32 2 ASCII byte"_s,
                                  u"              ..."_s};
    EXPECT_EQ(ProtocolHelpLines(), expected);
}

TEST(ComposeFrame, Frames)
{
    // Worked check: the bytes of "ABC" sum to 0xC6, sent as the two ASCII characters "C6"; their
    // xor is 0x40, and the marked xor sets the top bit, giving 0xC0. Cells show data bytes 0x21
    // and 0x7F as the byte itself, CR, LF, space, NUL and 0x80 as hex in parentheses, and stx, etx
    // and xor bytes as bare hex. Invalid choosers add nothing, so only the data remains.
    const std::vector<TFrameCase> cases = {
        {"default choosers", "ABC", {data, none, none, none, none}, "41 42 43", "A B C"},
        {"stx data etx sum enter",
         "ABC",
         {stx, data, etx, checkSum, enter},
         "02 41 42 43 03 43 36 0D 0A",
         "02 A B C 03 C 6 (0d) (0a)"},
        {"data and every check",
         "ABC",
         {data, xorByte, markedXor, crc16, crc32},
         "41 42 43 40 C0 32 31 42 37",
         "A B C 40 C0 2 1 B 7"},
        {"checks before the data",
         "ABC",
         {checkSum, crc16, data, none, none},
         "43 36 32 31 41 42 43",
         "C 6 2 1 A B C"},
        {"checks of no bytes",
         "",
         {crc32, checkSum, crc16, xorByte, markedXor},
         "46 46 30 30 30 30 00 80",
         "F F 0 0 0 0 00 80"},
        {"no selection or out of range",
         "ABC",
         {-1, data, ProtocolItemCount, 42, -7},
         "41 42 43",
         "A B C"},
        {"nothing chosen", "ABC", {none, none, none, none, none}, "", ""},
        {"data five times",
         "AB",
         {data, data, data, data, data},
         "41 42 41 42 41 42 41 42 41 42",
         "A B A B A B A B A B"},
        {"grid forms of data bytes",
         QByteArray("\x20\x7F\x80\x00\x21", 5),
         {data, none, none, none, none},
         "20 7F 80 00 21",
         "(20) \x7F (80) (00) !"},
    };
    for (const TFrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TComposedFrame frame = ComposeFrame(Choosers(c.choosers), c.sendData);
        // Both sides pass through toHex so a mismatch prints readable bytes.
        EXPECT_EQ(frame.bytes.toHex(' '), Hex(c.frameHex).toHex(' '));
        EXPECT_EQ(frame.cells, Cells(c.cells));
    }
}

TEST(ProtocolElement, OutOfRangeGivesNothing)
{
    for (const int index : {-1, ProtocolItemCount, 1000}) {
        // A single element out of range yields neither bytes nor cells, which is why invalid
        // choosers drop out of a frame.
        const TFrameElement element = ProtocolElement(index, "ABC");
        EXPECT_TRUE(element.bytes.isEmpty());
        EXPECT_TRUE(element.cells.isEmpty());
    }
}

} // namespace
