/*
 * Checks the modem command menu against a written table: ActualMenu flattens each submenu into
 * rows of caption, tag, handler kind and the bytes ModemCommandBytes gives for that item, and the
 * first test compares them row by row. Further tests check the top-level layout, the empty dial
 * submenu, the plain ampersand sent for full-width ones, and the empty result when a tag does not
 * fit its command.
 */
#include "core/ModemCommands.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Most commands go out followed by CR LF; only the "+++" row is expected without it.
QByteArray Line(const char *command)
{
    return QByteArray(command) + "\r\n";
}

// Every entry of the menu in order: the submenu caption, then one row per item; a row of
// the top level with an empty item caption is the submenu itself or a separator.
struct TExpectedRow
{
    QString submenu;
    QString item;
    int tag;
    TModemCmdKind kind;
    QByteArray sent;
};

// One-letter aliases keep the rows of the table short; N marks rows that send nothing.
const TModemCmdKind O = TModemCmdKind::OrderToModem;
const TModemCmdKind F = TModemCmdKind::StrCmd;
const TModemCmdKind P = TModemCmdKind::PPP;
const TModemCmdKind N = TModemCmdKind::None;

// In this table an O row's tag is the length of the command after the "&n) " prefix, so "&0) ATZ"
// with tag 3 sends "ATZ". F rows carry tags 0 to 4, each caption showing a full-width ampersand
// that goes out as a plain one. Rows with no item caption stand for the dial submenu and the
// top-level separator.
QList<TExpectedRow> ExpectedMenu()
{
    return {
        {u"( &I) 초기화"_s, u"&0) ATZ"_s, 3, O, Line("ATZ")},
        {{}, u"&1) AT＆C1X3"_s, 0, F, Line("AT&C1X3")},
        {{}, u"&2) AT＆F      - 공장 출하 상태로"_s, 1, F, Line("AT&F")},
        {{}, u"&3) AT$LDR=1 - PCS 모뎀 초기화"_s, 8, O, Line("AT$LDR=1")},
        {u"(&H) 수화기"_s, u"&0) ATH0 - 전화 끊기"_s, 4, O, Line("ATH0")},
        {{}, u"&1) ATH1 - 수화기 들기"_s, 4, O, Line("ATH1")},
        {u"(&D) 전화 걸기"_s, {}, 0, N, {}},
        {u"(&A) 전화 받기"_s, u"&0) ATA     - 바로 전화 받기"_s, 3, O, Line("ATA")},
        {{}, u"&1) ATS0=1 - 링 한번"_s, 6, O, Line("ATS0=1")},
        {{}, u"&2) ATS0=2 - 링 두번"_s, 6, O, Line("ATS0=2")},
        {{}, u"&3) ATS0=3 - 링 세번"_s, 6, O, Line("ATS0=3")},
        {{}, u"&4) ATS0=4 - 링 네번"_s, 6, O, Line("ATS0=4")},
        {{}, u"&5) ATS0=5 - 링 다섯번"_s, 6, O, Line("ATS0=5")},
        {{}, u"&6) ATS0=6 - 링 여섯번"_s, 6, O, Line("ATS0=6")},
        {u"(&N) 접속시 교섭"_s, u"&0) ATW0 - DTE 와 DCE 간의 속도로 결정"_s, 4, O, Line("ATW0")},
        {{}, u"&1) ATW1 - 교섭(Negotiation)  수행"_s, 4, O, Line("ATW1")},
        {{}, u"&2) ATW2 - 자국과 타국모뎀의 속도"_s, 4, O, Line("ATW2")},
        {u"(&G) 연결중에..."_s, u"&0) +++   명령모드로 전환"_s, 3, P, "+++"},
        {{}, u"&1) ATO 연결모드로 전환"_s, 3, O, Line("ATO")},
        {u"-"_s, {}, 0, N, {}},
        {u"(&M) 모뎀 관련"_s, u"&0) ATI     - 모뎀 정보"_s, 3, O, Line("ATI")},
        {{}, u"&1) AT＆V - 파라메터와 S 레지스터값 보기"_s, 2, F, Line("AT&V")},
        {u"(&S) 스피커 소리제어"_s, u"&0) ATM0 - 스피커 끄기"_s, 4, O, Line("ATM0")},
        {{}, u"&1) ATM1 - 전화를 걸때 만"_s, 4, O, Line("ATM1")},
        {{}, u"&2) ATM2 - 계속 켜기"_s, 4, O, Line("ATM2")},
        {{}, u"-"_s, 0, N, {}},
        {{}, u"&3) ATL0 - 스피커 소리를 작게"_s, 4, O, Line("ATL0")},
        {{}, u"&4) ATL1 - 스피커 소리를 중간으로"_s, 4, O, Line("ATL1")},
        {{}, u"&5) ATL2 - 스피커 소리를 가장 크게"_s, 4, O, Line("ATL2")},
        {u"(&E) 에코 제어"_s, u"&0) ATE0 - 입력하는 명령어가 화면에 출력하지 않음"_s, 4, O,
         Line("ATE0")},
        {{}, u"&1) ATE1 - 입력하는 명령어를 화면에 출력"_s, 4, O, Line("ATE1")},
        {u"(&R) 결과코드"_s, u"&0) ATQ0 - 결과 코드를 출력하지 않음"_s, 4, O, Line("ATQ0")},
        {{}, u"&1) ATQ1 - 결과 코들 출력함"_s, 4, O, Line("ATQ1")},
        {{}, u"&2) ATV0 - 모뎀이 숫자로 응답"_s, 4, O, Line("ATV0")},
        {{}, u"&3) ATV1 - 모뎀이 문자로 응답"_s, 4, O, Line("ATV1")},
        {u"(&C) 결과 코드 제어"_s, u"&0) ATX0 - OK, CONNECT, RING, NO CARRIER, ERROR"_s, 4, O,
         Line("ATX0")},
        {{}, u"&1) ATX1 - 접속속도 추가(CONNECT 19200)"_s, 4, O, Line("ATX1")},
        {{}, u"&2) ATX2 - DIALTONE 추가"_s, 4, O, Line("ATX2")},
        {{}, u"&3) ATX3 - BUSY 추가"_s, 4, O, Line("ATX3")},
        {{}, u"&4) ATX4 - 모든 정보 출력"_s, 4, O, Line("ATX4")},
        {u"(&L) 선로 선택"_s, u"&0) AT＆L0 - 일반 전화망"_s, 3, F, Line("AT&L0")},
        {{}, u"&1) AT＆L1 - 전용선"_s, 4, F, Line("AT&L1")},
    };
}

// The menu flattened into the same rows as the expectation.
QList<TExpectedRow> ActualMenu()
{
    QList<TExpectedRow> rows;
    for (const TModemCmdSubmenu &submenu : ModemCommandMenu()) {
        // A separator or an item-less submenu still yields one row holding only its caption, so
        // the row count matches the table.
        if (submenu.separator || submenu.items.isEmpty()) {
            rows.append({submenu.caption, {}, 0, N, {}});
            continue;
        }
        bool first = true;
        for (const TModemCmdItem &item : submenu.items) {
            // Only a submenu's first item carries the submenu caption, matching the blank submenu
            // field of later rows in the table.
            rows.append({first ? submenu.caption : QString(), item.caption, item.tag, item.kind,
                         ModemCommandBytes(item.kind, item.caption, item.tag)});
            first = false;
        }
    }
    return rows;
}

TEST(ModemCommands, EveryEntryHasItsCaptionTagHandlerAndBytes)
{
    const QList<TExpectedRow> expected = ExpectedMenu();
    const QList<TExpectedRow> actual = ActualMenu();
    // Sizes are asserted first so the indexed loop never reads past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The trace names the item, or the submenu for rows without one, so a failure points at
        // its menu entry.
        SCOPED_TRACE(expected[i].item.isEmpty() ? expected[i].submenu.toStdString()
                                                : expected[i].item.toStdString());
        EXPECT_EQ(actual[i].submenu, expected[i].submenu);
        EXPECT_EQ(actual[i].item, expected[i].item);
        EXPECT_EQ(actual[i].tag, expected[i].tag);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        // Bytes are compared as spaced hex so CR and LF show readably when they differ.
        EXPECT_EQ(actual[i].sent.toHex(' '), expected[i].sent.toHex(' '));
    }
}

TEST(ModemCommands, SeparatorsAreMarkedAndTheDialSubmenuIsEmpty)
{
    const QList<TModemCmdSubmenu> menu = ModemCommandMenu();
    QStringList topLevel;
    for (const TModemCmdSubmenu &submenu : menu)
        topLevel.append(submenu.separator ? u"|"_s : submenu.caption.left(4));
    EXPECT_EQ(topLevel.join(u' '),
              u"( &I (&H) (&D) (&A) (&N) (&G) | (&M) (&S) (&E) (&R) (&C) (&L)"_s);
    // Index 2 is the dial submenu and index 8 the speaker submenu, counting the separator at index
    // 6; the speaker items are three ATM rows, a separator, then three ATL rows.
    EXPECT_TRUE(menu[2].items.isEmpty());
    const QList<TModemCmdItem> &speaker = menu[8].items;
    ASSERT_EQ(speaker.size(), 7);
    EXPECT_TRUE(speaker[3].separator);
    // A separator item sends no bytes.
    EXPECT_TRUE(ModemCommandBytes(speaker[3].kind, speaker[3].caption, speaker[3].tag).isEmpty());
}

TEST(ModemCommands, FullWidthAmpersandItemsSendAPlainAmpersand)
{
    for (const TModemCmdSubmenu &submenu : ModemCommandMenu()) {
        for (const TModemCmdItem &item : submenu.items) {
            if (!item.caption.contains(QChar(0xFF06)))
                continue;
            SCOPED_TRACE(item.caption.toStdString());
            EXPECT_EQ(item.kind, TModemCmdKind::StrCmd);
            const QByteArray bytes = ModemCommandBytes(item.kind, item.caption, item.tag);
            // The third byte, right after "AT", must be the ASCII ampersand 0x26, so "AT＆F" goes
            // out as "AT&F" followed by CR LF.
            EXPECT_EQ(bytes.mid(2, 1), QByteArray("\x26"));
            EXPECT_TRUE(bytes.endsWith("\r\n"));
        }
    }
}

TEST(ModemCommands, FixedCommandsOutsideTheirTagsSendNothing)
{
    // The caption is one of the fixed commands, yet these tags, none of them among the 0 to 4 the
    // table uses, send nothing.
    for (const int tag : {-1, 5, 8})
        EXPECT_TRUE(ModemCommandBytes(TModemCmdKind::StrCmd, u"&1) AT＆C1X3"_s, tag).isEmpty());
}

// Together the three cases show that a command taken from the caption is refused when it holds any
// non-ASCII character, while a tag longer than the whole caption is clipped to what is there.
TEST(ModemCommands, ACutIntoNonAsciiCharactersSendsNothing)
{
    // Taking the command out of this caption would cut through the full-width ampersand.
    EXPECT_TRUE(ModemCommandBytes(TModemCmdKind::OrderToModem, u"&1) AT＆C1X3"_s, 7).isEmpty());
    // A Tag longer than the command runs into the Korean description.
    EXPECT_TRUE(
        ModemCommandBytes(TModemCmdKind::OrderToModem, u"&0) ATH0 - 전화 끊기"_s, 10).isEmpty());
    // Longer than an ASCII caption: what there is.
    EXPECT_EQ(ModemCommandBytes(TModemCmdKind::OrderToModem, u"&0) ATZ"_s, 10), Line("ATZ"));
}

} // namespace
