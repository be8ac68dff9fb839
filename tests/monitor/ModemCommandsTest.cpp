// The modem menu over a pty pair: every command's bytes on the line, and the menus' buttons.

#include "controls/KvColorPanel.h"
#include "controls/KvCrtPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/StringGrid.h"
#include "monitor/ReceiveViews.h"
#include "tests/monitor/ItemsFixture.h"

#include <QCheckBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using ModemCommands = SerialItemsFixture;

// One expected item of a submenu: the caption it shows, and the exact bytes that triggering it
// must put on the line; a separator has no bytes.
struct TItem
{
    QString caption; // "-" for a separator
    QByteArray sent;
};

// One entry of the top-level modem menu, with its submenu items in order; the dial entry has none,
// so only its caption and its empty action list are checked.
struct TSubmenu
{
    QString caption; // "-" for a separator between submenus
    QList<TItem> items;
};

// Ends every command except "+++", which must reach the modem without a line end.
const QByteArray CrLf = "\r\n";

// Order matters: the test compares this list with the menu's actions position by position,
// separators included.
QList<TSubmenu> ExpectedMenu()
{
    const TItem separator{u"-"_s, {}};
    return {
        {u"( &I) 초기화"_s,
         {{u"&0) ATZ"_s, "ATZ" + CrLf},
          {u"&1) AT＆C1X3"_s, "AT&C1X3" + CrLf},
          {u"&2) AT＆F      - 공장 출하 상태로"_s, "AT&F" + CrLf},
          {u"&3) AT$LDR=1 - PCS 모뎀 초기화"_s, "AT$LDR=1" + CrLf}}},
        {u"(&H) 수화기"_s,
         {{u"&0) ATH0 - 전화 끊기"_s, "ATH0" + CrLf},
          {u"&1) ATH1 - 수화기 들기"_s, "ATH1" + CrLf}}},
        {u"(&D) 전화 걸기"_s, {}},
        {u"(&A) 전화 받기"_s,
         {{u"&0) ATA     - 바로 전화 받기"_s, "ATA" + CrLf},
          {u"&1) ATS0=1 - 링 한번"_s, "ATS0=1" + CrLf},
          {u"&2) ATS0=2 - 링 두번"_s, "ATS0=2" + CrLf},
          {u"&3) ATS0=3 - 링 세번"_s, "ATS0=3" + CrLf},
          {u"&4) ATS0=4 - 링 네번"_s, "ATS0=4" + CrLf},
          {u"&5) ATS0=5 - 링 다섯번"_s, "ATS0=5" + CrLf},
          {u"&6) ATS0=6 - 링 여섯번"_s, "ATS0=6" + CrLf}}},
        {u"(&N) 접속시 교섭"_s,
         {{u"&0) ATW0 - DTE 와 DCE 간의 속도로 결정"_s, "ATW0" + CrLf},
          {u"&1) ATW1 - 교섭(Negotiation)  수행"_s, "ATW1" + CrLf},
          {u"&2) ATW2 - 자국과 타국모뎀의 속도"_s, "ATW2" + CrLf}}},
        {u"(&G) 연결중에..."_s,
         {{u"&0) +++   명령모드로 전환"_s, "+++"}, {u"&1) ATO 연결모드로 전환"_s, "ATO" + CrLf}}},
        {u"-"_s, {}},
        {u"(&M) 모뎀 관련"_s,
         {{u"&0) ATI     - 모뎀 정보"_s, "ATI" + CrLf},
          {u"&1) AT＆V - 파라메터와 S 레지스터값 보기"_s, "AT&V" + CrLf}}},
        {u"(&S) 스피커 소리제어"_s,
         {{u"&0) ATM0 - 스피커 끄기"_s, "ATM0" + CrLf},
          {u"&1) ATM1 - 전화를 걸때 만"_s, "ATM1" + CrLf},
          {u"&2) ATM2 - 계속 켜기"_s, "ATM2" + CrLf},
          separator,
          {u"&3) ATL0 - 스피커 소리를 작게"_s, "ATL0" + CrLf},
          {u"&4) ATL1 - 스피커 소리를 중간으로"_s, "ATL1" + CrLf},
          {u"&5) ATL2 - 스피커 소리를 가장 크게"_s, "ATL2" + CrLf}}},
        {u"(&E) 에코 제어"_s,
         {{u"&0) ATE0 - 입력하는 명령어가 화면에 출력하지 않음"_s, "ATE0" + CrLf},
          {u"&1) ATE1 - 입력하는 명령어를 화면에 출력"_s, "ATE1" + CrLf}}},
        {u"(&R) 결과코드"_s,
         {{u"&0) ATQ0 - 결과 코드를 출력하지 않음"_s, "ATQ0" + CrLf},
          {u"&1) ATQ1 - 결과 코들 출력함"_s, "ATQ1" + CrLf},
          {u"&2) ATV0 - 모뎀이 숫자로 응답"_s, "ATV0" + CrLf},
          {u"&3) ATV1 - 모뎀이 문자로 응답"_s, "ATV1" + CrLf}}},
        {u"(&C) 결과 코드 제어"_s,
         {{u"&0) ATX0 - OK, CONNECT, RING, NO CARRIER, ERROR"_s, "ATX0" + CrLf},
          {u"&1) ATX1 - 접속속도 추가(CONNECT 19200)"_s, "ATX1" + CrLf},
          {u"&2) ATX2 - DIALTONE 추가"_s, "ATX2" + CrLf},
          {u"&3) ATX3 - BUSY 추가"_s, "ATX3" + CrLf},
          {u"&4) ATX4 - 모든 정보 출력"_s, "ATX4" + CrLf}}},
        {u"(&L) 선로 선택"_s,
         {{u"&0) AT＆L0 - 일반 전화망"_s, "AT&L0" + CrLf},
          {u"&1) AT＆L1 - 전용선"_s, "AT&L1" + CrLf}}},
    };
}

// The colour counted in the crtTR panel; finding none of it shows that no command was echoed
// there.
const QRgb EchoBlue = qRgb(0x16, 0x83, 0xE4);

TEST_F(ModemCommands, EveryItemPutsItsExactBytesOnTheLine)
{
    StartMonitor();
    // Grid monitoring is on and a marker is put in a cell, so the end of the test can show that
    // sending commands leaves the grid untouched.
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    Find<TStringGrid>(*frame, "grdSnap")->SetCell(1, 1, u"T"_s);
    EXPECT_TRUE(Find<TkvGradiButton>(*frame, "btnModemCmd")->isEnabled());

    const QList<TSubmenu> expected = ExpectedMenu();
    const QList<QAction *> entries = Find<QMenu>(*frame, "popModemCmd")->actions();
    // This is an assertion because the loop indexes `entries` with the positions of `expected`.
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype s = 0; s < expected.size(); ++s) {
        const TSubmenu &want = expected[s];
        QAction *entry = entries[s];
        if (want.caption == u"-"_s) {
            EXPECT_TRUE(entry->isSeparator()) << s;
            continue;
        }
        // The submenu is dereferenced just below, so a missing one stops the test instead of
        // crashing it.
        ASSERT_NE(entry->menu(), nullptr) << want.caption.toStdString();
        EXPECT_EQ(entry->text(), want.caption);
        const QList<QAction *> items = entry->menu()->actions();
        // An assertion here keeps `want.items[i]` in range for every action of the submenu.
        ASSERT_EQ(items.size(), want.items.size()) << want.caption.toStdString();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const TItem &item = want.items[i];
            if (item.caption == u"-"_s) {
                EXPECT_TRUE(items[i]->isSeparator());
                continue;
            }
            EXPECT_EQ(items[i]->text(), item.caption);
            // The snap column is moved to 9 before each trigger, so the check of column 1 below
            // proves that this very command reset it.
            frame->ReceiveViews().SetSnapCol(9);
            items[i]->trigger();
            // Only the expected length is read, so bytes left over cannot be taken for the next
            // command; surplus bytes show up in the final empty read.
            EXPECT_EQ(peer->read(int(item.sent.size())), item.sent) << item.caption.toStdString();
            EXPECT_EQ(frame->ReceiveViews().SnapCol(), 1) << item.caption.toStdString();
        }
    }
    // Nothing more arrives within 300 ms, so no item wrote more than its listed bytes.
    EXPECT_EQ(peer->readAvailable(300), QByteArray());
    // Commands are neither echoed nor clear the grid.
    EXPECT_EQ(CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), EchoBlue), 0);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(1, 1), u"T"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ModemCommands, PortClosedMeanwhileIsReportedAndNothingSent)
{
    StartMonitor();
    // The action is looked up while the port is open; closing then greys the button, but the
    // action itself can still be triggered directly.
    QAction *atz = Item(Find<QMenu>(*frame, "popModemCmd"), u"&0) ATZ"_s);
    ASSERT_NE(atz, nullptr);
    frame->ClosePort();
    EXPECT_FALSE(Find<TkvGradiButton>(*frame, "btnModemCmd")->isEnabled());
    frame->ReceiveViews().SetSnapCol(4);
    atz->trigger();
    // Exactly one error is raised, and the snap column staying at 4 shows that the send stopped
    // before it reset the grid column.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(frame->ReceiveViews().SnapCol(), 4);
    // After reopening, an empty read shows that the refused command was not queued and sent later.
    frame->ReopenPort();
    ASSERT_TRUE(frame->Link().portCom->Open());
    EXPECT_EQ(peer->readAvailable(300), QByteArray());
}

TEST_F(ModemCommands, AnswerFillsTheGridFromColumnOne)
{
    StartMonitor();
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    ASSERT_TRUE(peer->write("xyz"));
    // Three received bytes fill columns 1 to 3 and leave the next column at 4.
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 4; }));
    Item(Find<QMenu>(*frame, "popModemCmd"), u"&0) ATI     - 모뎀 정보"_s)->trigger();
    ASSERT_EQ(peer->read(5), QByteArray("ATI\r\n"));
    ASSERT_TRUE(peer->write("OK"));
    // "OK" after the reset writes columns 1 and 2, so the next column is 3, while column 3 still
    // holds the "z" from before.
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 3; }));
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(1, 2), u"O"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(2, 2), u"K"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(3, 2), u"z"_s);
}

TEST_F(ModemCommands, MenusOpenAtThePointerOnAnyMouseButton)
{
    StartMonitor();
    const struct
    {
        QWidget *widget;
        QMenu *menu;
    } cases[] = {
        {Find<TkvGradiButton>(*frame, "btnModemCmd"), Find<QMenu>(*frame, "popModemCmd")},
        {Find<TkvGradiButton>(*frame, "btnSpecialChars"), Find<QMenu>(*frame, "popSpecialChar")},
        {Find<TkvColorPanel>(*frame, "pnlInterval"), Find<QMenu>(*frame, "popAutoSend")}};
    for (const auto &c : cases) {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            // The menus open on the press itself; both the left and the right button are tried on
            // each of the three controls.
            QTest::mousePress(c.widget, button);
            EXPECT_TRUE(WaitFor([&] { return c.menu->isVisible(); }, 2000))
                << c.widget->objectName().toStdString() << " " << button;
            // The menu is hidden before the release, so each round starts with no menu on screen.
            c.menu->hide();
            QTest::mouseRelease(c.widget, button);
        }
    }
}

} // namespace
