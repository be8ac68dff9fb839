/*
 * Builds the entries of the special-character menu and the text each one inserts. Date items
 * insert the clock code their caption starts with, and test items insert a generated run of
 * characters or a group of all byte values. The notation reminders and the separator insert
 * nothing.
 */
#include "core/SpecialChars.h"

#include "core/HexText.h"

using namespace Qt::StringLiterals;

namespace {

TSpecialCharItem Date(const QString &caption)
{
    return {.caption = caption, .kind = TSpecialCharKind::InsertDate};
}

TSpecialCharItem Reminder(const QString &caption)
{
    return {.caption = caption};
}

TSpecialCharItem Test(const QString &caption, int tag)
{
    return {.caption = caption, .tag = tag, .kind = TSpecialCharKind::InsertTestStr};
}

QString Run(char16_t first, char16_t last)
{
    QString s;
    // Both ends are included, so '0'..'9' gives ten characters.
    for (char16_t c = first; c <= last; ++c)
        s += QChar(c);
    return s;
}

QString AllBytesGroup()
{
    QString s;
    // One brace, 256 entries of two digits and a blank, and the closing brace: 770 characters.
    s.reserve(1 + 256 * 3 + 1);
    s += u'{';
    for (int value = 0; value < 256; ++value) {
        s += QLatin1StringView(UpperHexByte(quint8(value)));
        s += u' ';
    }
    s += u'}';
    return s;
}

} // namespace

QList<TSpecialCharItem> SpecialCharMenu()
{
    return {
        Date(u":Y  4자리 年"_s),
        Date(u":y  2자리 年"_s),
        Date(u":M  2자리 月"_s),
        Date(u":D  2자리 日"_s),
        Date(u":H  2자리 時"_s),
        Date(u":N  2자리 分"_s),
        Date(u":S  2자리 秒"_s),
        Reminder(u"Enter 키"_s),
        Reminder(u"~ Hex Code 하나"_s),
        Reminder(u"{ } Hex Code 여러 개"_s),
        {.caption = u"-"_s, .separator = true},
        Test(u"123..."_s, 0),
        Test(u"ABC..."_s, 1),
        Test(u"abc..."_s, 2),
        Test(u"$01 $02 $03..."_s, 3),
    };
}

QString TestString(int tag)
{
    switch (tag) {
    case 0:
        return Run(u'0', u'9');
    case 1:
        return Run(u'A', u'Z');
    case 2:
        return Run(u'a', u'z');
    // Tag 3, the last menu item, lands here along with any other tag.
    default:
        return AllBytesGroup();
    }
}

QString InsertDateText(const QString &caption)
{
    // Takes the colon and the letter: ":H  2자리 時" gives ":H".
    return caption.left(2);
}

QString SpecialCharText(const TSpecialCharItem &item)
{
    switch (item.kind) {
    case TSpecialCharKind::InsertDate:
        return InsertDateText(item.caption);
    case TSpecialCharKind::InsertTestStr:
        return TestString(item.tag);
    case TSpecialCharKind::None:
        break;
    }
    return {};
}
