/*
 * Carries out the shared serial fixture. StartMonitor writes a settings file that names one pty
 * end COM7 and gives monitor 0 either that port or none, then builds the monitor and opens the
 * other end as the test's peer. Item finds a menu item by its caption, searching submenus too, and
 * Click clicks a widget with the mouse.
 */
#include "tests/monitor/ItemsFixture.h"

#include <QTest>

void SerialItemsFixture::StartMonitor(bool portOpen)
{
    ASSERT_TRUE(pty.isReady());
    // With portOpen false the stored port number is 0, which names no port, so Open must fail and
    // the monitor starts closed.
    const QByteArray portNum = portOpen ? "7" : "0";
    WriteIni("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=" + portNum
             + "\n");
    frame = MakeMonitor(0);
    peer = std::make_unique<PtyPeer>(pty.deviceB());
    ASSERT_TRUE(peer->isOpen());
    // Opening must succeed exactly when a port number was stored.
    ASSERT_EQ(frame->Link().portCom->Open(), portOpen);
}

QAction *SerialItemsFixture::Item(QMenu *menu, const QString &caption)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // A submenu's own action is skipped even when its caption matches; the search goes depth
        // first, so the first match in menu order is returned.
        if (action->text() == caption && !action->menu())
            return action;
        if (action->menu()) {
            if (QAction *found = Item(action->menu(), caption))
                return found;
        }
    }
    // Returns null when no item at any depth has the caption.
    return nullptr;
}

void SerialItemsFixture::Click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}
