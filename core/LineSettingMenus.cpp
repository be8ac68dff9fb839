/*
 * Builds the item lists of the serial line settings pop-up menus and the label texts for parity
 * and stop-bits values. Each item's tag is the value its click passes on, and 0 closes the port in
 * both port menus.
 */
#include "core/LineSettingMenus.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

TMenuItemData Item(const QString &caption, int tag)
{
    // Only caption and tag are set; every other field keeps its default.
    return {.caption = caption, .tag = tag};
}

TMenuItemData Separator()
{
    // The separator's tag stays at the default.
    return {.caption = u"-"_s, .separator = true};
}

} // namespace

QList<TMenuItemData> DesignedComNumberMenu()
{
    QList<TMenuItemData> menu;
    // The ampersand marks the accelerator: digits for 1..9, then different letters for 10, 11 and
    // 12, so no two items share one.
    for (int n = 1; n <= 9; ++n)
        menu.append(Item(u"COM &"_s + QString::number(n), n));
    menu.append(Item(u"COM 1&0"_s, 10));
    menu.append(Item(u"CO&M 11"_s, 11));
    menu.append(Item(u"C&OM 12"_s, 12));
    menu.append(Separator());
    menu.append(Item(u"COM close"_s, 0));
    return menu;
}

QList<TMenuItemData> ProbedComNumberMenu(const QList<int> &openedPorts)
{
    QList<TMenuItemData> menu;
    for (const int n : openedPorts)
        menu.append(Item(u"COM"_s + QString::number(n), n));
    menu.append(Separator());
    menu.append(Item(u"Close Port"_s, 0));
    return menu;
}

QList<TMenuItemData> BaudRateMenu()
{
    static constexpr std::array rates = {150,  300,   600,   1200,  2400,  4800,
                                         9600, 19200, 38400, 57600, 115200};
    QList<TMenuItemData> menu;
    for (const int rate : rates)
        menu.append(Item(QString::number(rate), 0));
    return menu;
}

int BaudRateOfCaption(const QString &caption)
{
    // toInt gives 0 for a caption that is not a number.
    return caption.toInt();
}

QList<TMenuItemData> DataBitsMenu()
{
    QList<TMenuItemData> menu;
    for (int bits = 5; bits <= 8; ++bits)
        menu.append(Item(QString::number(bits) + u" Bit"_s, bits));
    return menu;
}

QList<TMenuItemData> ParityMenu()
{
    return {Item(u"None"_s, 0), Item(u"Odd"_s, 1), Item(u"Even"_s, 2), Item(u"Mark"_s, 3),
            Item(u"Space"_s, 4)};
}

QList<TMenuItemData> StopBitsMenu()
{
    // The first item is built in full so that it can start ticked.
    return {{.caption = u"1 Stop bit"_s, .tag = 1, .checked = true},
            Item(u"2 Stop bit"_s, 2),
            Item(u"1.5 Stop bit"_s, 5)};
}

std::optional<QString> ParityLabelText(int parity)
{
    switch (parity) {
    case 0:
        return u"none"_s;
    case 1:
        return u"odd"_s;
    case 2:
        return u"even"_s;
    case 3:
        return u"mark"_s;
    case 4:
        return u"space"_s;
    default:
        return std::nullopt;
    }
}

QString StopBitsLabelText(int stopBits)
{
    // 5 stands for one and a half stop bits; any other value shows as its number.
    return stopBits == 5 ? u"1.5"_s : QString::number(stopBits);
}
