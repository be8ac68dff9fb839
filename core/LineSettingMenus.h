#pragma once

#include "core/MenuItemData.h"

#include <QList>
#include <QString>

#include <optional>

// The pop-up menus of the serial line settings panel. None of them gets automatic
// accelerators, so the captions stay as they are here.

// popComNumber as designed, before the first probe: "COM &1" (1) ... "COM 1&0" (10),
// "CO&M 11" (11), "C&OM 12" (12), a separator, "COM close" (0). The Tag is the port number
// passed to mnPortNumClick; 0 closes the port.
QList<TMenuItemData> DesignedComNumberMenu();

// popComNumber after a probe: "COM" + n for every port n that opened, in the order given,
// a separator, "Close Port" (0).
QList<TMenuItemData> ProbedComNumberMenu(const QList<int> &openedPorts);

// popBaudRate: "150" ... "115200". mnBaudClick passes the caption read as a number
// (BaudRateOfCaption); only the left mouse button picks an item in this menu.
QList<TMenuItemData> BaudRateMenu();
int BaudRateOfCaption(const QString &caption);

// popDataBits: "5 Bit" (5) ... "8 Bit" (8).
QList<TMenuItemData> DataBitsMenu();

// popParity: "None" (0), "Odd" (1), "Even" (2), "Mark" (3), "Space" (4).
QList<TMenuItemData> ParityMenu();

// popStopBits: "1 Stop bit" (1, ticked from the design and never changed), "2 Stop bit" (2),
// "1.5 Stop bit" (5: the value that stands for one and a half stop bits).
QList<TMenuItemData> StopBitsMenu();

// labParities for a parity value: "none", "odd", "even", "mark", "space" for 0..4; nullopt
// for any other value, which leaves the label (and the port) as they are.
std::optional<QString> ParityLabelText(int parity);

// labStopBits for a stop-bits value: "1.5" for 5, else the number.
QString StopBitsLabelText(int stopBits);
