#pragma once

#include <QString>

// Whether a serial device can be opened, found out without opening it: an open raises DTR and
// RTS, which resets many boards and disturbs a device another program is using.
enum class TPortState {
    Free,          // present, readable and writable, held by no one
    Absent,        // no such device (unplugged)
    NoAccess,      // the user may not read and write it
    HeldHere,      // open in this program (another monitor)
    HeldElsewhere, // open in, or locked by, another process
};

struct TPortAvailability
{
    TPortState FState = TPortState::Free;
    // The device node the path leads to; empty when it leads nowhere.
    QString FNode;
    // "<path>: <why it cannot be opened>"; empty when it is free.
    QString FReason;
    // The process that holds the device, if known.
    qint64 FHolderPid = 0;

    bool Usable() const { return FState == TPortState::Free; }
};

// Checks the device at `path` (a by-id link or a node) with the rights of this process, its
// lock files and the open files of every process this user may inspect.
TPortAvailability CheckPortAvailability(const QString &path);

// Why the user may not open `path`, naming its group and the cure; for messages about an open
// that failed for lack of permission.
QString PermissionDeniedReason(const QString &path);
