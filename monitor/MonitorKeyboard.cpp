// The keyboard's way to the controls made for the mouse: the line-setting labels, the auto-send
// switch and its interval menu, and the send item buttons.

#include "controls/KvColorPanel.h"
#include "controls/KvGradiSpeedBtn.h"
#include "monitor/KeyboardAccess.h"
#include "monitor/LineSettingPopups.h"
#include "monitor/Monitor.h"

#include <QLabel>
#include <QMenu>

namespace {

// As a click of the mouse: a group button flips first.
void ClickSpeedButton(TkvGradiSpeedButton *button)
{
    if (button->GroupIndex() != 0)
        button->SetDown(!button->Down());
    button->Click();
}

} // namespace

void TfrmMonitor::ConnectKeyboard()
{
    FKeys = new TKeyboardAccess(this);
    // Top to bottom, as they are laid out; each opens its menu as a left click does.
    for (QLabel *label :
         {FUi.labPortNumber, FUi.labBaudRate, FUi.labParities, FUi.labDataBits, FUi.labStopBits}) {
        FKeys->Add(
            label,
            [this, label] {
                labConfigMouseDown(label, Qt::LeftButton, QPoint(0, label->height()));
            },
            true);
    }
    FKeys->Add(
        FUi.btnAutoSend, [this] { ClickSpeedButton(FUi.btnAutoSend); }, false);
    FKeys->Add(
        FUi.pnlInterval,
        [this] { FMenus.popAutoSend->popup(TKeyboardAccess::MenuPoint(FUi.pnlInterval)); }, true);
    for (TkvGradiSpeedButton *button : FUi.btnSendItems)
        FKeys->Add(
            button, [button] { ClickSpeedButton(button); }, false);
}
