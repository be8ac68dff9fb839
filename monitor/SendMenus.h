#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

// The three pop-up menus of a monitor frame, built from the core tables: the auto-send
// intervals, the modem commands and the special characters. The frame connects each item list
// to its click handler; an item's Tag is its data().
class TSendMenus
{
public:
    void BuildSendMenus(QWidget *owner);

    static int ItemTag(const QAction *item);

    QMenu *popAutoSend = nullptr;
    QMenu *popModemCmd = nullptr;
    QMenu *popSpecialChar = nullptr;
    // The interval ticked at start, "1초".
    QAction *mn1sec = nullptr;

    // The items of each click handler, in menu order.
    QList<QAction *> AutoSendItems;      // popAutoSendClick
    QList<QAction *> OrderToModemItems;  // mnOrderToModemClick
    QList<QAction *> ModemStrCmdItems;   // btnModemStrCmdClick
    QList<QAction *> PPPItems;           // mnPPPClick
    QList<QAction *> InsertDateItems;    // mnInsertDateClick
    QList<QAction *> InsertTestStrItems; // mnInsertTestStrClick

private:
    void BuildAutoSend(QWidget *owner);
    void BuildModemCmd(QWidget *owner);
    void BuildSpecialChar(QWidget *owner);
};
