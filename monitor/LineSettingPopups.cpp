/*
 * Owns a window's five line-setting popup menus and the labels that open them. Each menu is filled
 * from item data; the tags become action data, which Tag reads back. SetPortItems can refill a
 * menu from probed ports, placing unusable ports as disabled items and putting a reopen toggle and
 * a remote-port item at the top. A filter on attached labels reports presses through
 * LabelMouseDown and opens the label's menu on a context-menu event. A filter on the baud rate
 * menu swallows releases of any button except the left.
 */
#include "monitor/LineSettingPopups.h"

#include "core/LineSettingMenus.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

TLineSettingPopups::TLineSettingPopups(QWidget *owner)
    : QObject(owner)
{
    setObjectName(u"LineSettingPopups"_s);
    popComNumber = MakeMenu(owner, u"popComNumber"_s, u"Port number"_s, DesignedComNumberMenu());
    popBaudRate = MakeMenu(owner, u"popBaudRate"_s, u"Baud rate"_s, BaudRateMenu());
    popDataBits = MakeMenu(owner, u"popDataBits"_s, u"Data bits"_s, DataBitsMenu());
    popParity = MakeMenu(owner, u"popParity"_s, u"Parity"_s, ParityMenu());
    popStopBits = MakeMenu(owner, u"popStopBits"_s, u"Stop bits"_s, StopBitsMenu());
    // The baud rate is picked with the left button only.
    popBaudRate->installEventFilter(this);
}

QMenu *TLineSettingPopups::MakeMenu(QWidget *owner, const QString &name, const QString &description,
                                    const QList<TMenuItemData> &items)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(name);
    menu->setAccessibleName(description);
    menu->setToolTipsVisible(true);
    SetItems(menu, items);
    return menu;
}

void TLineSettingPopups::SetItems(QMenu *menu, const QList<TMenuItemData> &items,
                                  const QHash<int, QString> &devicePaths)
{
    const QList<QAction *> old = menu->actions();
    // Actions are removed from last to first, and only actions the menu owns are deleted, so
    // actions owned elsewhere survive being removed.
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        menu->removeAction(old[i]);
        if (old[i]->parent() == menu)
            delete old[i];
    }
    for (const TMenuItemData &data : items) {
        if (data.separator) {
            // A separator with text is a section heading to the style, which draws the text.
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(data.caption);
        item->setData(data.tag);
        // A tag with no device path gives an empty string, so that item gets no tooltip.
        const QString device = devicePaths.value(data.tag);
        if (!device.isEmpty()) {
            item->setToolTip(device);
            item->setStatusTip(device);
        }
        if (data.checked) {
            // A mark from the design: it stays whatever is picked.
            item->setCheckable(true);
            item->setChecked(true);
            // Checking the item again on every toggle stops a click from clearing the designed
            // mark.
            connect(item, &QAction::toggled, item, [item] { item->setChecked(true); });
        }
    }
}

void TLineSettingPopups::SetPortItems(QMenu *menu, const QList<TPortItem> &ports, bool reopen)
{
    QList<int> usable;
    QHash<int, QString> devices;
    for (const TPortItem &port : ports) {
        // An empty reason marks a usable port. Every port, usable or not, gets its device path for
        // the tooltips.
        if (port.FReason.isEmpty())
            usable.append(port.FNumber);
        devices.insert(port.FNumber, port.FDevice);
    }
    SetItems(menu, ProbedComNumberMenu(usable), devices);

    // The ports that cannot be opened go among the others, in the order of their numbers.
    qsizetype next = 0;
    // Every port advances next by one. When the menu holds one action per usable port in the same
    // order, each disabled item lands at its port's place: ports 1, 3 and 4 with only 3 unusable
    // give COM1, COM4, and COM3 goes before index 1.
    for (const TPortItem &port : ports) {
        if (port.FReason.isEmpty()) {
            ++next;
            continue;
        }
        // Past the end, value returns null, and insertAction with a null position appends.
        QAction *before = menu->actions().value(next);
        auto *item = new QAction(u"COM%1  %2"_s.arg(port.FNumber).arg(port.FReason), menu);
        item->setData(port.FNumber);
        item->setEnabled(false);
        item->setToolTip(port.FReason);
        item->setStatusTip(port.FReason);
        menu->insertAction(before, item);
        ++next;
    }

    // All three entries go before the old first action, so the menu begins with the reopen toggle,
    // then the remote item, then a separator.
    QAction *first = menu->actions().value(0);
    auto *tick = new QAction(u"Reopen when it returns"_s, menu);
    tick->setObjectName(ReopenItemName);
    tick->setCheckable(true);
    tick->setChecked(reopen);
    tick->setToolTip(
        u"Reopen the port with the same settings when its device, once gone, is back"_s);
    menu->insertAction(first, tick);
    auto *remote = new QAction(u"Remote port…"_s, menu);
    remote->setObjectName(RemoteItemName);
    remote->setToolTip(u"A serial port on a device server (RFC 2217, e.g. ser2net): asks for "
                       u"host:port and gives it the next free COM number"_s);
    menu->insertAction(first, remote);
    menu->insertSeparator(first);
}

bool TLineSettingPopups::IsReopenItem(const QAction *item)
{
    // Both items are recognised by object name, so their captions can change freely.
    return item && item->objectName() == ReopenItemName;
}

bool TLineSettingPopups::IsRemoteItem(const QAction *item)
{
    return item && item->objectName() == RemoteItemName;
}

void TLineSettingPopups::Attach(QLabel *label, QMenu *menu)
{
    FMenus.insert(label, menu);
    label->installEventFilter(this);
}

int TLineSettingPopups::Tag(const QAction *item)
{
    // A null action gives the tag 0.
    return item ? item->data().toInt() : 0;
}

bool TLineSettingPopups::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == popBaudRate) {
        // Swallowing a release of any other button stops the menu from acting on the item under
        // the cursor for that button.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return true;
        return false;
    }
    QMenu *menu = FMenus.value(watched);
    if (!menu)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A label being destroyed is no QLabel any more.
        if (auto *label = qobject_cast<QLabel *>(watched)) {
            const auto *press = static_cast<QMouseEvent *>(event);
            // The position is in the label's own coordinates. The press is not consumed, so the
            // label still receives it.
            Q_EMIT LabelMouseDown(label, press->button(), press->position().toPoint());
        }
        return false;
    }
    case QEvent::ContextMenu:
        // The event's global position is used for both mouse and keyboard requests. The event is
        // consumed so that no default menu opens.
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        return false;
    }
}
