/*
 * Builds the monitor's three pop-up menus from the core tables and files each action into the list
 * for its click handler, according to the kind the table gives it. BuildSendMenus must run before
 * the frame connects those lists, since until then they are empty. An item's table tag is stored
 * as the action's data and read back through ItemTag.
 */
#include "monitor/SendMenus.h"

#include "core/AutoSendIntervals.h"
#include "core/ModemCommands.h"
#include "core/SpecialChars.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QMenu *NewMenu(QWidget *owner, const QString &name, const QString &accessibleName)
{
    // Parenting the menu to the owner widget ties its lifetime to that widget.
    auto *menu = new QMenu(owner);
    menu->setObjectName(name);
    menu->setAccessibleName(accessibleName);
    return menu;
}

QAction *AddItem(QMenu *menu, const QString &caption, int tag)
{
    QAction *item = menu->addAction(caption);
    item->setData(tag);
    return item;
}

} // namespace

void TSendMenus::BuildSendMenus(QWidget *owner)
{
    BuildAutoSend(owner);
    BuildModemCmd(owner);
    BuildSpecialChar(owner);
}

// QVariant::toInt gives 0 for an action whose data holds no integer, such as one not made by
// AddItem.
int TSendMenus::ItemTag(const QAction *item)
{
    return item->data().toInt();
}

void TSendMenus::BuildAutoSend(QWidget *owner)
{
    popAutoSend = NewMenu(owner, u"popAutoSend"_s, u"Auto-send interval"_s);
    // Every interval is checkable and starts ticked or not as the table says. The entry whose tag
    // equals AutoSendStartInterval also becomes mn1sec; if no entry matches, mn1sec stays null,
    // and if several match, the last one wins.
    for (const TMenuItemData &data : AutoSendIntervals()) {
        QAction *item = AddItem(popAutoSend, data.caption, data.tag);
        item->setCheckable(true);
        item->setChecked(data.checked);
        if (data.tag == AutoSendStartInterval) {
            item->setObjectName(u"mn1sec"_s);
            mn1sec = item;
        }
        AutoSendItems.append(item);
    }
}

void TSendMenus::BuildModemCmd(QWidget *owner)
{
    popModemCmd = NewMenu(owner, u"popModemCmd"_s, u"모뎀 명령어"_s);
    for (const TModemCmdSubmenu &submenu : ModemCommandMenu()) {
        // A separator entry only adds a line; nothing else in it is read.
        if (submenu.separator) {
            popModemCmd->addSeparator();
            continue;
        }
        // The dial submenu has no items and stays empty.
        QMenu *sub = popModemCmd->addMenu(submenu.caption);
        for (const TModemCmdItem &entry : submenu.items) {
            if (entry.separator) {
                sub->addSeparator();
                continue;
            }
            QAction *item = AddItem(sub, entry.caption, entry.tag);
            // An item of kind None is added to the menu but to no list, so no handler is connected
            // to it.
            switch (entry.kind) {
            case TModemCmdKind::OrderToModem:
                OrderToModemItems.append(item);
                break;
            case TModemCmdKind::StrCmd:
                ModemStrCmdItems.append(item);
                break;
            case TModemCmdKind::PPP:
                PPPItems.append(item);
                break;
            case TModemCmdKind::None:
                break;
            }
        }
    }
}

void TSendMenus::BuildSpecialChar(QWidget *owner)
{
    popSpecialChar = NewMenu(owner, u"popSpecialChar"_s, u"특수코드입력"_s);
    for (const TSpecialCharItem &entry : SpecialCharMenu()) {
        if (entry.separator) {
            popSpecialChar->addSeparator();
            continue;
        }
        QAction *item = AddItem(popSpecialChar, entry.caption, entry.tag);
        // Items are appended in table order, so each list keeps the menu order the header
        // promises.
        switch (entry.kind) {
        case TSpecialCharKind::InsertDate:
            InsertDateItems.append(item);
            break;
        case TSpecialCharKind::InsertTestStr:
            InsertTestStrItems.append(item);
            break;
        case TSpecialCharKind::None:
            break; // a reminder of the notation: choosing it does nothing
        }
    }
}
