#pragma once

#include "core/MenuItemData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QWidget;

// The pop-up menus of the serial settings panel and the labels that open them. A label passes
// its left-button presses on (LabelMouseDown) and shows its own menu on a context-menu request
// without further ado. Each item carries its Tag; the menus' triggered(QAction*) is the click.
class TLineSettingPopups : public QObject
{
    Q_OBJECT

public:
    // The menus are owned by `owner` and start as designed.
    explicit TLineSettingPopups(QWidget *owner);

    // Replaces every item of a menu, from the last to the first; `devicePaths` gives the device
    // shown beside an item (tool tip and status tip) by its Tag.
    static void SetItems(QMenu *menu, const QList<TMenuItemData> &items,
                         const QHash<int, QString> &devicePaths = {});

    // One port of the port menu: its number, its device, and why it cannot be opened (empty
    // if it can).
    struct TPortItem
    {
        int FNumber = 0;
        QString FDevice;
        QString FReason;
    };
    static inline const QString ReopenItemName = QStringLiteral("mnReopenOnReturn");
    // The ports as listed: "Reopen when it returns" ticked as `reopen`, "Remote port…", the
    // ports ("COM7"; one that cannot be opened is shown disabled with its reason), then
    // "Close Port".
    static void SetPortItems(QMenu *menu, const QList<TPortItem> &ports, bool reopen);
    // Whether the item is the tick "Reopen when it returns" rather than a port.
    static bool IsReopenItem(const QAction *item);
    static inline const QString RemoteItemName = QStringLiteral("mnRemotePort");
    // Whether the item is "Remote port…", which asks for a device server's address.
    static bool IsRemoteItem(const QAction *item);

    // `label` opens `menu`.
    void Attach(QLabel *label, QMenu *menu);
    QMenu *MenuOf(const QObject *label) const { return FMenus.value(label); }

    // The Tag of a menu item.
    static int Tag(const QAction *item);

    QMenu *popComNumber = nullptr;
    QMenu *popBaudRate = nullptr;
    QMenu *popDataBits = nullptr;
    QMenu *popParity = nullptr;
    QMenu *popStopBits = nullptr;

Q_SIGNALS:
    void LabelMouseDown(QLabel *label, Qt::MouseButton button, const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *MakeMenu(QWidget *owner, const QString &name, const QString &description,
                    const QList<TMenuItemData> &items);

    QHash<const QObject *, QMenu *> FMenus;
};
