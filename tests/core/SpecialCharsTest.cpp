/*
 * Checks the table behind the special-character menu: for each item from SpecialCharMenu, its
 * caption, tag, kind, separator flag and the text SpecialCharText gives for it. TestString is then
 * checked for tags that no letter or digit item uses. When the SendText header can be included,
 * the all-bytes group is also parsed back into bytes.
 */
#include "core/SpecialChars.h"

#include <gtest/gtest.h>

#if __has_include("core/SendText.h")
#include "core/SendText.h"
// Defined only when the header exists; it gates the parsing test at the end of the file.
#define TOLVANE_HAVE_SEND_TEXT 1
#endif

using namespace Qt::StringLiterals;

namespace {

TEST(SpecialChars, MenuCaptionsTagsAndInsertedTexts)
{
    struct TRow
    {
        QString caption;
        int tag;
        TSpecialCharKind kind;
        QString inserted;
    };
    const auto D = TSpecialCharKind::InsertDate;
    const auto T = TSpecialCharKind::InsertTestStr;
    const auto N = TSpecialCharKind::None;
    const QList<TRow> expected = {
        {u":Y  4자리 年"_s, 0, D, u":Y"_s},
        {u":y  2자리 年"_s, 0, D, u":y"_s},
        {u":M  2자리 月"_s, 0, D, u":M"_s},
        {u":D  2자리 日"_s, 0, D, u":D"_s},
        {u":H  2자리 時"_s, 0, D, u":H"_s},
        {u":N  2자리 分"_s, 0, D, u":N"_s},
        {u":S  2자리 秒"_s, 0, D, u":S"_s},
        {u"Enter 키"_s, 0, N, {}},
        {u"~ Hex Code 하나"_s, 0, N, {}},
        {u"{ } Hex Code 여러 개"_s, 0, N, {}},
        {u"-"_s, 0, N, {}},
        {u"123..."_s, 0, T, u"0123456789"_s},
        {u"ABC..."_s, 1, T, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s},
        {u"abc..."_s, 2, T, u"abcdefghijklmnopqrstuvwxyz"_s},
    };
    const QList<TSpecialCharItem> menu = SpecialCharMenu();
    // The menu has one item more than the table because its last item, the all-bytes group, is
    // checked apart below, against TestString(3).
    ASSERT_EQ(menu.size(), expected.size() + 1);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].caption.toStdString());
        EXPECT_EQ(menu[i].caption, expected[i].caption);
        EXPECT_EQ(menu[i].tag, expected[i].tag);
        EXPECT_EQ(menu[i].kind, expected[i].kind);
        // An item counts as a separator exactly when its caption is "-".
        EXPECT_EQ(menu[i].separator, expected[i].caption == u"-"_s);
        EXPECT_EQ(SpecialCharText(menu[i]), expected[i].inserted);
    }
    EXPECT_EQ(menu.last().caption, u"$01 $02 $03..."_s);
    EXPECT_EQ(menu.last().tag, 3);
    EXPECT_EQ(SpecialCharText(menu.last()), TestString(3));
}

TEST(SpecialChars, EveryOtherTagGivesTheGroupOfAllByteValues)
{
    // Tags past the named groups, a negative tag and a large tag all give the same group.
    for (const int tag : {3, 4, -1, 1000}) {
        const QString group = TestString(tag);
        // 770 is "{" plus 256 values written as two hex digits and a space (768) plus "}".
        ASSERT_EQ(group.size(), 770);
        EXPECT_TRUE(group.startsWith(u"{00 01 02 "_s));
        EXPECT_TRUE(group.endsWith(u"FE FF }"_s));
        EXPECT_TRUE(group.contains(u" 0A 0B "_s));
        // The checks around 0A and across 7F to 80 confirm that the sequence holds at those values
        // too.
        EXPECT_TRUE(group.contains(u" 7F 80 "_s));
    }
}

#ifdef TOLVANE_HAVE_SEND_TEXT
TEST(SpecialChars, TheGroupParsesToEveryByteInOrder)
{
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all.append(char(value));
    // Uses the default clock; the group has no clock codes, so the time does not matter.
    EXPECT_EQ(ParseSendText(TestString(3).toLatin1()).toHex(), all.toHex());
}
#endif

} // namespace
