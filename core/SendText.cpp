#include "core/SendText.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace {

enum class TParseState { plain, clock, control, pair, group };

// Upper case for ASCII letters only; bytes above 127 are left alone.
int UpperAscii(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// The value of a hexadecimal digit. Any byte is accepted and gives a value by the same
// formula ("G" 16, a blank -16), so odd input wraps into some byte instead of failing.
int DigitValue(int c)
{
    return c <= 64 ? c - 48 : UpperAscii(c) - 55;
}

char LowByte(int value)
{
    return char(value & 0xFF);
}

// The slice (1-based start, length) of the stamp "yyyyMMddHHmmsszzz" a clock letter stands
// for; a length of 0 for a byte that is no clock letter.
struct TStampSlice
{
    int start;
    int length;
};

TStampSlice ClockSlice(char letter)
{
    switch (letter) {
    case 'Y':
        return {1, 4};
    case 'y':
        return {3, 2};
    case 'M':
        return {5, 2};
    case 'D':
        return {7, 2};
    case 'H':
        return {9, 2};
    case 'N':
        return {11, 2};
    case 'S':
        return {13, 2};
    case 'Z':
        return {15, 2};
    default:
        return {0, 0};
    }
}

void AppendClockField(QByteArray &out, char letter, const TClock &clock)
{
    const TStampSlice slice = ClockSlice(letter);
    if (slice.length == 0)
        return;
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QString stamp = now.toString(u"yyyyMMddHHmmsszzz"_s);
    out.append(stamp.mid(slice.start - 1, slice.length).toLatin1());
}

} // namespace

QByteArray ParseSendText(const QByteArray &text, const TClock &clock)
{
    QByteArray out;
    out.reserve(text.size());
    TParseState state = TParseState::plain;
    const qsizetype len = text.size();
    qsizetype i = 0;
    // Bytes are taken as unsigned values throughout.
    const auto at = [&text](qsizetype k) { return int(quint8(text[k])); };

    while (i < len) {
        const int c = at(i);
        switch (state) {
        case TParseState::plain:
            ++i;
            switch (c) {
            case ':':
                state = TParseState::clock;
                break;
            case '^':
                state = TParseState::control;
                break;
            case '~':
                state = TParseState::pair;
                break;
            case '{':
                state = TParseState::group;
                break;
            default:
                out.append(LowByte(c));
                break;
            }
            break;

        case TParseState::clock:
            AppendClockField(out, char(c), clock);
            state = TParseState::plain;
            ++i;
            break;

        case TParseState::control:
            if (c == '{' || c == '}')
                out.append(LowByte(c));
            else
                out.append(LowByte(UpperAscii(c) - 64));
            state = TParseState::plain;
            ++i;
            break;

        case TParseState::pair:
            // A lone digit at the very end counts as a one-digit byte, as before "}" in a group.
            if (i + 1 < len)
                out.append(LowByte(16 * DigitValue(c) + DigitValue(at(i + 1))));
            else
                out.append(LowByte(DigitValue(c)));
            state = TParseState::plain;
            i += 2;
            break;

        case TParseState::group:
            if (c == ' ') {
                ++i;
            } else if (c == '}') {
                state = TParseState::plain;
                ++i;
            } else if (i + 1 >= len) {
                // The end of the text closes the group like "}".
                out.append(LowByte(DigitValue(c)));
                ++i;
            } else {
                const int c2 = at(i + 1);
                if (c2 == ' ' || c2 == '}') {
                    out.append(LowByte(DigitValue(c)));
                    if (c2 == '}')
                        state = TParseState::plain;
                } else {
                    out.append(LowByte(16 * DigitValue(c) + DigitValue(c2)));
                }
                i += 2;
            }
            break;
        }
    }
    return out;
}
