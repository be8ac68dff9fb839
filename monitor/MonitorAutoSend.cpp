// Automatic sending: the timer repeats the refresh-and-send command while the switch is down.

#include "controls/KvColorPanel.h"
#include "controls/KvGradiSpeedBtn.h"
#include "monitor/Monitor.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

// A click on the switch has already flipped it when this runs.
void TfrmMonitor::actAutoSendExecute()
{
    actSendableUpdate(FUi.actAutoSend);
    // A button that has come up always stops the timer (also while a device is awaited, when
    // the button may be released but sending is off).
    if (!FUi.btnAutoSend->Down())
        FUi.tmrAutoSend->stop();
    else if (FUi.actAutoSend->isEnabled())
        FUi.tmrAutoSend->start();
}

// Choosing an interval always switches auto-send on, connected or not; a timer already
// running starts its new interval from now.
void TfrmMonitor::popAutoSendClick(QAction *sender)
{
    for (QAction *item : std::as_const(FMenus.AutoSendItems))
        item->setChecked(false);
    sender->setChecked(true);
    FUi.pnlInterval->SetCaption(sender->text());
    FUi.tmrAutoSend->setInterval(TSendMenus::ItemTag(sender));
    if (!FUi.tmrAutoSend->isActive())
        FUi.tmrAutoSend->start();
    FUi.btnAutoSend->SetDown(true);
    // Down while a device is awaited, the switch can be released.
    actSendableUpdate(FUi.actAutoSend);
}
