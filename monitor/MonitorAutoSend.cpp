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
    actSendableUpdate(actAutoSend);
    if (!actAutoSend->isEnabled())
        return;
    if (btnAutoSend->Down())
        tmrAutoSend->start();
    else
        tmrAutoSend->stop();
}

// Choosing an interval always switches auto-send on, connected or not; a timer already
// running starts its new interval from now.
void TfrmMonitor::popAutoSendClick(QAction *sender)
{
    for (QAction *item : std::as_const(AutoSendItems))
        item->setChecked(false);
    sender->setChecked(true);
    pnlInterval->SetCaption(sender->text());
    tmrAutoSend->setInterval(ItemTag(sender));
    if (!tmrAutoSend->isActive())
        tmrAutoSend->start();
    btnAutoSend->SetDown(true);
}
