// Modem commands straight to the serial port, and the insertion of codes and test texts into
// the send box.

#include "controls/SendBox.h"
#include "core/ModemCommands.h"
#include "core/SpecialChars.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "monitor/ReceiveViews.h"
#include "ports/SerialPort.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>

void TfrmMonitor::mnOrderToModemClick(QAction *sender)
{
    SendModemCommand(ModemCommandBytes(TModemCmdKind::OrderToModem, sender->text(),
                                       TSendMenus::ItemTag(sender)));
}

void TfrmMonitor::btnModemStrCmdClick(QAction *sender)
{
    SendModemCommand(
        ModemCommandBytes(TModemCmdKind::StrCmd, sender->text(), TSendMenus::ItemTag(sender)));
}

void TfrmMonitor::mnPPPClick(QAction *sender)
{
    SendModemCommand(
        ModemCommandBytes(TModemCmdKind::PPP, sender->text(), TSendMenus::ItemTag(sender)));
}

// A port that closed while the menu was open refuses the write (it throws): nothing is sent
// and the grid keeps its place.
void TfrmMonitor::SendModemCommand(const QByteArray &command)
{
    if (command.isEmpty())
        return;
    // What arrived before the command still goes where the grid expected it.
    FlushReceived();
    FLink->portCom->PutString(command);
    FLink->RecordSent(command);
    FViews->SetSnapCol(1);
}

void TfrmMonitor::mnInsertDateClick(QAction *sender)
{
    InsertMemoText(InsertDateText(sender->text()));
}

void TfrmMonitor::mnInsertTestStrClick(QAction *sender)
{
    InsertMemoText(TestString(TSendMenus::ItemTag(sender)));
}

// At the end of the selection, which stays as text but is no longer selected; the caret goes
// right after the insert. The change runs the send box's change handler.
void TfrmMonitor::InsertMemoText(const QString &s)
{
    QTextCursor cursor = FUi.memModify->textCursor();
    cursor.setPosition(cursor.selectionEnd());
    cursor.insertText(s);
    FUi.memModify->setTextCursor(cursor);
    FUi.memModify->setFocus();
}
