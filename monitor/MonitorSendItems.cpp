// The nine send items of a monitor frame, one shown in the send box, each in a file of its own;
// and the connections of the items, the auto-send switch and the frame's three pop-up menus.

#include "controls/KvColorPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/SendBox.h"
#include "core/ProjectInc.h"
#include "core/SendItemFile.h"
#include "monitor/Monitor.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString ProgramDir()
{
    return PrjInfo ? PrjInfo->ProgramDir : QString();
}

} // namespace

void TfrmMonitor::ConnectSendMenus()
{
    for (size_t i = 0; i < FUi.btnSendItems.size(); ++i)
        connect(FUi.btnSendItems[i], &QAbstractButton::clicked, this,
                [this, i] { btnSendItemClick(int(i) + 1); });

    connect(FUi.actAutoSend, &QAction::triggered, this,
            [this] { Guard([this] { actAutoSendExecute(); }); });

    // Any mouse button opens a menu, at the pointer.
    connect(FUi.pnlInterval, &TkvColorPanel::mouseDown, this,
            [this] { FMenus.popAutoSend->popup(QCursor::pos()); });
    connect(FUi.btnModemCmd, &TkvGradiButton::mouseDown, this,
            [this] { FMenus.popModemCmd->popup(QCursor::pos()); });
    connect(FUi.btnSpecialChars, &TkvGradiButton::mouseDown, this,
            [this] { FMenus.popSpecialChar->popup(QCursor::pos()); });

    const auto each = [this](const QList<QAction *> &items,
                             void (TfrmMonitor::*handler)(QAction *)) {
        for (QAction *item : items)
            connect(item, &QAction::triggered, this,
                    [this, item, handler] { Guard([&] { (this->*handler)(item); }); });
    };
    each(FMenus.AutoSendItems, &TfrmMonitor::popAutoSendClick);
    each(FMenus.OrderToModemItems, &TfrmMonitor::mnOrderToModemClick);
    each(FMenus.ModemStrCmdItems, &TfrmMonitor::btnModemStrCmdClick);
    each(FMenus.PPPItems, &TfrmMonitor::mnPPPClick);
    each(FMenus.InsertDateItems, &TfrmMonitor::mnInsertDateClick);
    each(FMenus.InsertTestStrItems, &TfrmMonitor::mnInsertTestStrClick);
}

void TfrmMonitor::btnSendItemClick(int tag)
{
    Guard([this, tag] { SelectSendItem(tag); });
}

void TfrmMonitor::SelectSendItem(int itemNo)
{
    if (itemNo == FSendItemNo || itemNo < 1 || itemNo > int(FUi.btnSendItems.size()))
        return;
    const int shown = FSendItemNo;
    // The button the user pressed is already down; a failure puts the shown item's back.
    try {
        SaveSendItem();
    } catch (...) {
        FUi.btnSendItems[size_t(shown - 1)]->SetDown(true);
        throw;
    }
    FSendItemNo = itemNo;
    try {
        LoadSendItem();
    } catch (...) {
        // The send box still holds the text just saved under the shown item, which stays the
        // item shown: no later save can put that text into the other item's file.
        FSendItemNo = shown;
        FUi.btnSendItems[size_t(shown - 1)]->SetDown(true);
        throw;
    }
    FUi.btnSendItems[size_t(itemNo - 1)]->SetDown(true);
}

void TfrmMonitor::LoadSendItem()
{
    const QString name = SendItemFileName(ProgramDir(), FTag, FSendItemNo);
    const bool stored = QFileInfo::exists(name);
    bool valid = true;
    QString text = LoadSendItemText(name, FCodePage, &valid);
    // In the Korean code page bytes it cannot read were always kept without a word; there only
    // a file that reads as UTF-8 is evidently written in the other code page.
    if (!valid && FCodePage == TCodePage::Korean)
        valid = !ValidInCodePage(ToCodePage(text, FCodePage), TCodePage::Utf8);
    if (!valid)
        Report(u"Send item %1 (\"%2\") is not written in code page %3: the bytes that are no "
               u"character there are shown as placeholders and saved back unchanged."_s.arg(
                   QString::number(FSendItemNo), name, QString::number(int(FCodePage))));
    text.replace(u"\r\n"_s, u"\n"_s);
    if (text != FUi.memModify->SendText())
        FUi.memModify->SetSendText(text);
    FSendItemText = stored ? std::optional<QString>(text) : std::nullopt;
    FSaveTimer->stop();
    RefreshSendData();
}

void TfrmMonitor::SaveSendItem()
{
    const QString name = SendItemFileName(ProgramDir(), FTag, FSendItemNo);
    const QString shown = FUi.memModify->SendText();
    FSaveTimer->stop();
    // An item left as loaded keeps its file untouched, bytes and line breaks as they were.
    if (FSendItemText && shown == *FSendItemText)
        return;
    QString text = shown;
    text.replace(u"\n"_s, u"\r\n"_s);
    SaveSendItemText(name, text, FCodePage);
    FSendItemText = shown;
}
