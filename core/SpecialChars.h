#pragma once

#include <QList>
#include <QString>

// Which click handler a popSpecialChar item runs.
enum class TSpecialCharKind {
    None,          // reminders of the notation and the separator: choosing them does nothing
    InsertDate,    // mnInsertDateClick: the first two characters of the caption
    InsertTestStr, // mnInsertTestStrClick: TestString(Tag)
};

struct TSpecialCharItem
{
    QString caption;
    int tag = 0;
    TSpecialCharKind kind = TSpecialCharKind::None;
    bool separator = false; // caption "-"
};

// popSpecialChar in menu order.
QList<TSpecialCharItem> SpecialCharMenu();

// Tag 0: "0123456789"; 1: "A".."Z"; 2: "a".."z"; any other: every byte value as a group of
// the notation, "{00 01 ... FF }" (770 characters).
QString TestString(int tag);

// The clock code at the start of a caption such as ":H  2자리 時".
QString InsertDateText(const QString &caption);

// What choosing the item inserts into the send box; empty for items that do nothing.
QString SpecialCharText(const TSpecialCharItem &item);
