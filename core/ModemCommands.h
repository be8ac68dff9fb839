#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Which click handler a modem menu item runs.
enum class TModemCmdKind {
    None,         // separators
    OrderToModem, // mnOrderToModemClick: the command is taken out of the caption
    StrCmd,       // btnModemStrCmdClick: a fixed command chosen by the Tag
    PPP,          // mnPPPClick: the escape sequence "+++"
};

struct TModemCmdItem
{
    QString caption;
    int tag = 0;
    TModemCmdKind kind = TModemCmdKind::None;
    bool separator = false;
};

// A submenu of popModemCmd, or a separator line between two of them. Separators here and
// in the item lists have the caption "-".
struct TModemCmdSubmenu
{
    QString caption;
    QList<TModemCmdItem> items = {}; // empty for the dial submenu, which does nothing
    bool separator = false;
};

// popModemCmd in menu order.
QList<TModemCmdSubmenu> ModemCommandMenu();

// The bytes an item writes to the serial port, line end included; empty when it writes
// nothing.
// - OrderToModem: the Tag characters that follow the four-character prefix ("&0) ") of the
//   caption, + CR LF. An empty command still sends CR LF; a cut that takes a non-ASCII
//   character sends nothing.
// - StrCmd: "AT&C1X3", "AT&F", "AT&V", "AT&L0", "AT&L1" for Tag 0..4, + CR LF; other Tags
//   send nothing.
// - PPP: "+++" with no line end.
QByteArray ModemCommandBytes(TModemCmdKind kind, const QString &caption, int tag);
