#pragma once

#include "ports/SerialPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QString>

#include <memory>

// Monitor A with its serial port on one end of a pty pair, named COM7 in the settings file;
// the test holds the other end. With portOpen false the port number is known but not stored,
// so the monitor starts closed.
class SerialItemsFixture : public MonitorFixture
{
protected:
    void StartMonitor(bool portOpen = true);

    // The item of a menu (submenus included) by its caption.
    static QAction *Item(QMenu *menu, const QString &caption);
    // Mouse click as the user makes it: press and release on the widget.
    static void Click(QWidget *widget);

    PtyPair pty;
    std::unique_ptr<TfrmMonitor> frame;
    std::unique_ptr<PtyPeer> peer;
};
