#include "core/ModemCommands.h"

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char LineEnd[] = "\r\n";

// The captions show a full-width ampersand (U+FF06) where the command has "&", because a
// plain one would mark the accelerator; those items send the command text from here.
constexpr std::array<const char *, 5> FixedCommands = {"AT&C1X3", "AT&F", "AT&V", "AT&L0", "AT&L1"};

TModemCmdItem Order(const QString &caption, int tag)
{
    return {.caption = caption, .tag = tag, .kind = TModemCmdKind::OrderToModem};
}

TModemCmdItem Fixed(const QString &caption, int tag)
{
    return {.caption = caption, .tag = tag, .kind = TModemCmdKind::StrCmd};
}

QList<TModemCmdSubmenu> BuildMenu()
{
    return {
        {u"( &I) 초기화"_s,
         {Order(u"&0) ATZ"_s, 3), Fixed(u"&1) AT＆C1X3"_s, 0),
          Fixed(u"&2) AT＆F      - 공장 출하 상태로"_s, 1),
          Order(u"&3) AT$LDR=1 - PCS 모뎀 초기화"_s, 8)}},
        {u"(&H) 수화기"_s,
         {Order(u"&0) ATH0 - 전화 끊기"_s, 4), Order(u"&1) ATH1 - 수화기 들기"_s, 4)}},
        {.caption = u"(&D) 전화 걸기"_s},
        {u"(&A) 전화 받기"_s,
         {Order(u"&0) ATA     - 바로 전화 받기"_s, 3), Order(u"&1) ATS0=1 - 링 한번"_s, 6),
          Order(u"&2) ATS0=2 - 링 두번"_s, 6), Order(u"&3) ATS0=3 - 링 세번"_s, 6),
          Order(u"&4) ATS0=4 - 링 네번"_s, 6), Order(u"&5) ATS0=5 - 링 다섯번"_s, 6),
          Order(u"&6) ATS0=6 - 링 여섯번"_s, 6)}},
        {u"(&N) 접속시 교섭"_s,
         {Order(u"&0) ATW0 - DTE 와 DCE 간의 속도로 결정"_s, 4),
          Order(u"&1) ATW1 - 교섭(Negotiation)  수행"_s, 4),
          Order(u"&2) ATW2 - 자국과 타국모뎀의 속도"_s, 4)}},
        {u"(&G) 연결중에..."_s,
         {{.caption = u"&0) +++   명령모드로 전환"_s, .tag = 3, .kind = TModemCmdKind::PPP},
          Order(u"&1) ATO 연결모드로 전환"_s, 3)}},
        {.caption = u"-"_s, .separator = true},
        {u"(&M) 모뎀 관련"_s,
         {Order(u"&0) ATI     - 모뎀 정보"_s, 3),
          Fixed(u"&1) AT＆V - 파라메터와 S 레지스터값 보기"_s, 2)}},
        {u"(&S) 스피커 소리제어"_s,
         {Order(u"&0) ATM0 - 스피커 끄기"_s, 4),
          Order(u"&1) ATM1 - 전화를 걸때 만"_s, 4),
          Order(u"&2) ATM2 - 계속 켜기"_s, 4),
          {.caption = u"-"_s, .separator = true},
          Order(u"&3) ATL0 - 스피커 소리를 작게"_s, 4),
          Order(u"&4) ATL1 - 스피커 소리를 중간으로"_s, 4),
          Order(u"&5) ATL2 - 스피커 소리를 가장 크게"_s, 4)}},
        {u"(&E) 에코 제어"_s,
         {Order(u"&0) ATE0 - 입력하는 명령어가 화면에 출력하지 않음"_s, 4),
          Order(u"&1) ATE1 - 입력하는 명령어를 화면에 출력"_s, 4)}},
        {u"(&R) 결과코드"_s,
         {Order(u"&0) ATQ0 - 결과 코드를 출력하지 않음"_s, 4),
          Order(u"&1) ATQ1 - 결과 코들 출력함"_s, 4), Order(u"&2) ATV0 - 모뎀이 숫자로 응답"_s, 4),
          Order(u"&3) ATV1 - 모뎀이 문자로 응답"_s, 4)}},
        {u"(&C) 결과 코드 제어"_s,
         {Order(u"&0) ATX0 - OK, CONNECT, RING, NO CARRIER, ERROR"_s, 4),
          Order(u"&1) ATX1 - 접속속도 추가(CONNECT 19200)"_s, 4),
          Order(u"&2) ATX2 - DIALTONE 추가"_s, 4), Order(u"&3) ATX3 - BUSY 추가"_s, 4),
          Order(u"&4) ATX4 - 모든 정보 출력"_s, 4)}},
        {u"(&L) 선로 선택"_s,
         {Fixed(u"&0) AT＆L0 - 일반 전화망"_s, 3), Fixed(u"&1) AT＆L1 - 전용선"_s, 4)}},
    };
}

// The command out of a caption such as "&3) AT$LDR=1 - PCS 모뎀 초기화". The prefix and the
// command are ASCII, so counting UTF-16 units here gives the same cut as counting the
// code-page bytes of the caption. A cut that would take a non-ASCII character is no AT
// command and would put garbage on the line: nullopt, and nothing is sent.
std::optional<QByteArray> CommandFromCaption(const QString &caption, int tag)
{
    constexpr qsizetype PrefixLength = 4;
    if (tag <= 0 || caption.size() <= PrefixLength)
        return QByteArray();
    const QString command = caption.mid(PrefixLength, tag);
    for (const QChar c : command) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return command.toLatin1();
}

} // namespace

QList<TModemCmdSubmenu> ModemCommandMenu()
{
    return BuildMenu();
}

QByteArray ModemCommandBytes(TModemCmdKind kind, const QString &caption, int tag)
{
    switch (kind) {
    case TModemCmdKind::OrderToModem:
        if (const auto command = CommandFromCaption(caption, tag))
            return *command + LineEnd;
        return {};
    case TModemCmdKind::StrCmd:
        if (tag < 0 || tag >= int(FixedCommands.size()))
            return {};
        return QByteArray(FixedCommands[size_t(tag)]) + LineEnd;
    case TModemCmdKind::PPP:
        return QByteArrayLiteral("+++");
    case TModemCmdKind::None:
        break;
    }
    return {};
}
