// A monitor's code page: 949 (Korean) as it always was, or UTF-8. The send box, the views, the
// terminal and the send item files follow it at once; the setting is stored per monitor.

#include "controls/KvCrtPanel.h"
#include "controls/TerminalView.h"
#include "monitor/CodePageMenu.h"
#include "monitor/ReceiveViews.h"
#include "tests/monitor/ItemsFixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

class CodePage : public SerialItemsFixture
{
protected:
    // What the text view shows in one row, from column 0 for `cols` cells.
    static QString Shown(const TfrmMonitor &frame, int row, int cols)
    {
        const TCrtText &text = Find<TkvCrtPanel>(frame, "crtTR")->Text();
        QString shown;
        for (int col = 0; col < cols; ++col)
            shown += text.CellText(row, col);
        return shown;
    }
};

TEST_F(CodePage, DefaultIsKoreanAndNothingIsStoredUntilChosen)
{
    frame = MakeMonitor(0);
    EXPECT_EQ(frame->CodePage(), 949);
    EXPECT_FALSE(SectionKeys(u"comport0"_s).contains(u"Code page"_s));

    frame->SetCodePage(65001);
    EXPECT_EQ(frame->CodePage(), 65001);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Code page"_s), u"65001"_s);
    EXPECT_THROW(frame->SetCodePage(1252), std::invalid_argument);
    EXPECT_EQ(frame->CodePage(), 65001);
    frame.reset();

    // Read back per monitor; a number that is no code page of the monitor is the default.
    EXPECT_EQ(MakeMonitor(0)->CodePage(), 65001);
    EXPECT_EQ(MakeMonitor(1)->CodePage(), 949);
    WriteIni("[comport1]\nCode page=1252\n");
    EXPECT_EQ(MakeMonitor(1)->CodePage(), 949);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(CodePage, SendBoxBytesFollowTheCodePageAtOnce)
{
    StartMonitor();
    SetText(*frame, u"한글 {0d}"_s);
    EXPECT_EQ(frame->SendData().toHex(' '), "c7 d1 b1 db 20 0d");

    frame->SetCodePage(65001);
    EXPECT_EQ(frame->SendData().toHex(' '), "ed 95 9c ea b8 80 20 0d");
    Press(*frame, Qt::Key_F5);
    EXPECT_EQ(peer->read(8).toHex(' '), "ed 95 9c ea b8 80 20 0d");
    // The echo shows the text as typed.
    EXPECT_EQ(Shown(*frame, 0, 5), u"한글 "_s);

    frame->SetCodePage(949);
    EXPECT_EQ(frame->SendData().toHex(' '), "c7 d1 b1 db 20 0d");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Received UTF-8 is text in the text view, even when a character is split across reads; an
// invalid byte and a C1 control still show as codes. The default shows every such byte as
// its code, as before.
TEST_F(CodePage, TextViewShowsReceivedUtf8)
{
    frame = MakeMonitor(0);
    TReceiveViews &views = frame->ReceiveViews();
    views.ShowReceivedData("A\xED\x95"_ba);
    views.ShowReceivedData("\x9C\xC3"_ba);
    views.ShowReceivedData("\xA9"_ba);
    EXPECT_EQ(Shown(*frame, 0, 11), u"Aed959cc3a9"_s);

    frame->ReceiveViews().ClearAllViews();
    frame->SetCodePage(65001);
    views.ShowReceivedData("A\xED\x95"_ba);
    EXPECT_EQ(Shown(*frame, 0, 2), u"A "_s) << "the cut-off character waits";
    views.ShowReceivedData("\x9C\xC3"_ba);
    views.ShowReceivedData("\xA9\xFF\xC2\x85z"_ba);
    EXPECT_EQ(Shown(*frame, 0, 12), u"A한é"_s + u"ffc285z "_s);

    // A selection gives back the bytes that made the cells, the characters in the code page.
    auto *crt = Find<TkvCrtPanel>(*frame, "crtTR");
    crt->SelectAll();
    EXPECT_EQ(crt->SelectedBytes(), "A\xED\x95\x9C\xC3\xA9\xFF\xC2\x85z"_ba);
    crt->CopySelection();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"A한é"_s))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(CodePage, TerminalShowsAndSendsUtf8)
{
    StartMonitor();
    frame->SetCodePage(65001);
    auto *terminal = Find<TAdTerminal>(*frame, "apdTerminal");
    ASSERT_TRUE(peer->write("\xED\x95\x9C\xEA\xB8\x80 caf\xC3\xA9"_ba));
    ASSERT_TRUE(WaitFor([&] { return terminal->Engine().RowText(0).startsWith(u"한글 café"_s); }))
        << terminal->Engine().RowText(0).toStdString();
    EXPECT_EQ(TTerminalEngine::TextToBytes(u"한"_s, terminal->Engine().CodePage()).toHex(' '),
              "ed 95 9c");
}

// An item stored in one code page and read in the other loads with a note, and its file is
// left as it was.
TEST_F(CodePage, SendItemOfTheOtherCodePageLoadsWithANote)
{
    StartMonitor();
    QFile file(home.file(u"SendItem02.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xC7\xD1\xB1\xDB OK");
    file.close();

    frame->SetCodePage(65001);
    frame->SelectSendItem(2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(u"SendItem02.txt"_s)) << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains(u"65001"_s)) << errors.front().toStdString();
    EXPECT_TRUE(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText().endsWith(u" OK"_s));
    // The bytes the box cannot show as text are sent as they are.
    EXPECT_EQ(frame->SendData().toHex(' '), "c7 d1 b1 db 20 4f 4b");
    frame->SelectSendItem(1);
    EXPECT_EQ(ReadFile(u"SendItem02.txt"_s).toHex(' '), "c7 d1 b1 db 20 4f 4b");

    // Read in its own code page, the item shows its text without a note.
    errors.clear();
    frame->SetCodePage(949);
    frame->SelectSendItem(2);
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"한글 OK"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // A UTF-8 item in the Korean code page: "글" is no CP949 text there (0xB8 0x80 is no pair).
    file.open(QIODevice::WriteOnly);
    file.write("\xEA\xB8\x80");
    file.close();
    frame->SelectSendItem(1);
    frame->SelectSendItem(2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(u"949"_s)) << errors.front().toStdString();
    frame->SelectSendItem(1);
    EXPECT_EQ(ReadFile(u"SendItem02.txt"_s).toHex(' '), "ea b8 80");
}

TEST_F(CodePage, MenuTicksTheMonitorsCodePageAndChoosesAnother)
{
    frame = MakeMonitor(0);
    QMenu menu;
    QMenu *submenu = AddCodePageMenu(&menu, frame.get());
    EXPECT_EQ(submenu->title(), u"Code page"_s);
    QAction *korean = Item(&menu, u"949 (Korean)"_s);
    QAction *utf8 = Item(&menu, u"65001 (UTF-8)"_s);
    ASSERT_TRUE(korean && utf8);
    EXPECT_TRUE(korean->isChecked());
    EXPECT_FALSE(utf8->isChecked());

    utf8->trigger();
    EXPECT_EQ(frame->CodePage(), 65001);
    EXPECT_TRUE(utf8->isChecked());

    // Set elsewhere: the submenu ticks it when it opens next.
    frame->SetCodePage(949);
    Q_EMIT submenu->aboutToShow();
    EXPECT_TRUE(korean->isChecked());

    // The received views' menu offers it.
    auto *viewsMenu = Find<QMenu>(*frame, "popReceive");
    EXPECT_TRUE(viewsMenu->findChildren<QMenu *>(u"mnCodePage"_s).size() == 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
