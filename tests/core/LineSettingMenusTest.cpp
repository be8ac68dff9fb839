/*
 * Checks the serial line setting menus by flattening each into one line of text and comparing it
 * with the expected layout, then checks that parity and stop-bits tags map to their label texts.
 */
#include "core/LineSettingMenus.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each item becomes caption=tag with a trailing star when checked, or a lone dash for a separator,
// joined by bars; a checked item "1 Stop bit" with tag 1 gives "1 Stop bit=1*".
QString Describe(const QList<TMenuItemData> &menu)
{
    QStringList entries;
    for (const TMenuItemData &item : menu) {
        entries.append(item.separator ? u"-"_s
                                      : item.caption + u'=' + QString::number(item.tag)
                               + (item.checked ? u"*"_s : QString()));
    }
    return entries.join(u'|');
}

TEST(LineSettingMenus, MenusAsDesigned)
{
    EXPECT_EQ(Describe(DesignedComNumberMenu()),
              u"COM &1=1|COM &2=2|COM &3=3|COM &4=4|COM &5=5|COM &6=6|COM &7=7|COM &8=8|"
              u"COM &9=9|COM 1&0=10|CO&M 11=11|C&OM 12=12|-|COM close=0"_s);
    EXPECT_EQ(Describe(ProbedComNumberMenu({1, 4, 50})),
              u"COM1=1|COM4=4|COM50=50|-|Close Port=0"_s);
    EXPECT_EQ(Describe(ProbedComNumberMenu({})), u"-|Close Port=0"_s);
    EXPECT_EQ(Describe(DataBitsMenu()), u"5 Bit=5|6 Bit=6|7 Bit=7|8 Bit=8"_s);
    EXPECT_EQ(Describe(ParityMenu()), u"None=0|Odd=1|Even=2|Mark=3|Space=4"_s);
    EXPECT_EQ(Describe(StopBitsMenu()), u"1 Stop bit=1*|2 Stop bit=2|1.5 Stop bit=5"_s);

    QStringList bauds;
    // Baud rates are compared as numbers parsed back from the captions, so only the value each
    // caption carries is fixed here.
    for (const TMenuItemData &item : BaudRateMenu())
        bauds.append(QString::number(BaudRateOfCaption(item.caption)));
    EXPECT_EQ(bauds.join(u' '), u"150 300 600 1200 2400 4800 9600 19200 38400 57600 115200"_s);
}

TEST(LineSettingMenus, LabelTexts)
{
    const QStringList parities = {u"none"_s, u"odd"_s, u"even"_s, u"mark"_s, u"space"_s};
    for (const TMenuItemData &item : ParityMenu())
        EXPECT_EQ(ParityLabelText(item.tag), parities[item.tag]);
    EXPECT_FALSE(ParityLabelText(7).has_value());
    EXPECT_FALSE(ParityLabelText(-1).has_value());

    QStringList stops;
    for (const TMenuItemData &item : StopBitsMenu())
        stops.append(StopBitsLabelText(item.tag));
    EXPECT_EQ(stops.join(u' '), u"1 2 1.5"_s);
}

} // namespace
