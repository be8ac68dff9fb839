// The special-character menu: codes and test texts inserted into the send box.

#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "tests/monitor/ItemsFixture.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

using InsertText = SerialItemsFixture;

// The anchor is set first and the position is then moved with KeepAnchor, so an anchor past the
// position gives a backward selection.
void Select(QPlainTextEdit *box, int anchor, int position)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

TEST_F(InsertText, GoesToTheEndOfTheSelectionAndKeepsItsText)
{
    const QString digits = u"0123456789"_s;
    const QString upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    const QString lower = u"abcdefghijklmnopqrstuvwxyz"_s;
    const struct
    {
        const char16_t *text;
        int anchor;
        int position;
        const char16_t *item;
        QString result;
        // Where the caret must end up: the end of the selection plus the length of the inserted
        // text.
        int caret;
    } cases[] = {
        {u"AB", 1, 1, u":H  2자리 時", u"A:HB"_s, 3},
        {u"", 0, 0, u":Y  4자리 年", u":Y"_s, 2},
        {u"AB\nCD", 4, 4, u":S  2자리 秒", u"AB\nC:SD"_s, 6},
        {u"ABCD", 1, 3, u"123...", u"ABC"_s + digits + u"D"_s, 13},
        {u"ABCD", 3, 1, u"ABC...", u"ABC"_s + upper + u"D"_s, 29},
        {u"ABCD", 0, 4, u"abc...", u"ABCD"_s + lower, 30},
        {u"AB", 1, 1, u"Enter 키", u"AB"_s, 1},
        {u"AB", 1, 1, u"~ Hex Code 하나", u"AB"_s, 1},
        {u"AB", 1, 1, u"{ } Hex Code 여러 개", u"AB"_s, 1},
    };
    // The port stays closed because these tests only look at the send box.
    StartMonitor(false);
    for (const auto &c : cases) {
        // Example: "ABCD" selected from 3 back to 1 inserts the alphabet at 3, the end of the
        // selection, giving "ABC" + 26 letters + "D" with the caret at 29; the selected text is
        // kept.
        const QString item = QString::fromUtf16(c.item);
        SetText(*frame, QString::fromUtf16(c.text));
        Select(Find<QPlainTextEdit>(*frame, "memModify"), c.anchor, c.position);
        // Focus is moved away on purpose so that the test can check that triggering an item hands
        // focus back to the send box.
        Find<TAdTerminal>(*frame, "apdTerminal")->setFocus();
        QAction *action = Item(Find<QMenu>(*frame, "popSpecialChar"), item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), c.result)
            << item.toStdString();
        // Items that leave the text as it was only remind of the notation, so the caret and focus
        // checks do not apply to them.
        if (c.result == QString::fromUtf16(c.text))
            continue; // a reminder of the notation does nothing
        EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->textCursor().position(), c.caret)
            << item.toStdString();
        EXPECT_FALSE(Find<QPlainTextEdit>(*frame, "memModify")->textCursor().hasSelection());
        EXPECT_TRUE(Find<QPlainTextEdit>(*frame, "memModify")->hasFocus()) << item.toStdString();
    }
}

TEST_F(InsertText, ClockCodeIsParsedIntoTheSendData)
{
    StartMonitor(false);
    SetText(*frame, u"AB"_s);
    Select(Find<QPlainTextEdit>(*frame, "memModify"), 1, 1);
    // The hour is read before and after the trigger, so a change of hour between the two reads
    // still passes.
    const QByteArray before = QTime::currentTime().toString(u"HH"_s).toLatin1();
    Item(Find<QMenu>(*frame, "popSpecialChar"), u":H  2자리 時"_s)->trigger();
    const QByteArray after = QTime::currentTime().toString(u"HH"_s).toLatin1();
    // SendData parses the inserted ":H" into the current hour's two digits between "A" and "B".
    const QByteArray data = frame->SendData();
    EXPECT_TRUE(data == "A" + before + "B" || data == "A" + after + "B") << data.toStdString();
}

TEST_F(InsertText, AllByteValuesGroupGivesCount256)
{
    StartMonitor(false);
    // Triggered into an empty box, the group becomes the box's whole text.
    Item(Find<QMenu>(*frame, "popSpecialChar"), u"$01 $02 $03..."_s)->trigger();
    const QString text = Find<QPlainTextEdit>(*frame, "memModify")->toPlainText();
    EXPECT_EQ(text.size(), 770);
    EXPECT_TRUE(text.startsWith(u"{00 01 "_s));
    EXPECT_TRUE(text.endsWith(u"FE FF }"_s));
    // The checksum grid shows the parsed byte count, 256, at row 1, column 1.
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdCheckSum")->Cell(1, 1), u"256"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdCheckSum")->Cell(2, 1), u"100"_s);
    // The expected data is every byte value from 0 to 255 in order.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(frame->SendData(), all);
}

TEST_F(InsertText, SpecialCharMenuIsAsDesigned)
{
    StartMonitor(false);
    QStringList captions;
    for (const QAction *action : Find<QMenu>(*frame, "popSpecialChar")->actions())
        captions.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(
        captions,
        (QStringList{u":Y  4자리 年"_s, u":y  2자리 年"_s, u":M  2자리 月"_s, u":D  2자리 日"_s,
                     u":H  2자리 時"_s, u":N  2자리 分"_s, u":S  2자리 秒"_s, u"Enter 키"_s,
                     u"~ Hex Code 하나"_s, u"{ } Hex Code 여러 개"_s, u"-"_s, u"123..."_s,
                     u"ABC..."_s, u"abc..."_s, u"$01 $02 $03..."_s}));
}

} // namespace
