#include "ports/VtermShadow.h"

namespace {

bool Intermediate(unsigned char c)
{
    return c >= 0x20 && c <= 0x2F;
}

} // namespace

void TVtermShadow::ResetState()
{
    // In UTF-8 mode a reset gives all four sets the UTF-8 decoder, ASCII for ASCII bytes.
    for (bool &ascii : FAsciiSet)
        ascii = true;
    FShiftedIn = 0;
    FSingleShift = 0;
    FInsert = false;
    FOrigin = false;
}

void TVtermShadow::Control(unsigned char c)
{
    switch (c) {
    case 0x0E: // LS1 (SO)
        FShiftedIn = 1;
        break;
    case 0x0F: // LS0 (SI)
        FShiftedIn = 0;
        break;
    case 0x8E: // SS2, from ESC N
        FSingleShift = 2;
        break;
    case 0x8F: // SS3, from ESC O
        FSingleShift = 3;
        break;
    default:
        break;
    }
}

void TVtermShadow::Escape(unsigned char final)
{
    // libvterm looks at the first byte stored (an intermediate, else the final) and the count.
    const int length = FIntermeds + 1;
    const unsigned char first = FIntermeds > 0 ? FIntermed : final;
    switch (first) {
    case '(':
    case ')':
    case '*':
    case '+':
        // SCS: only the sets libvterm knows change anything.
        if (length == 2) {
            if (final == 'B')
                FAsciiSet[first - '('] = true;
            else if (final == '0' || final == 'A')
                FAsciiSet[first - '('] = false;
        }
        break;
    case 'c': // RIS
        ResetState();
        break;
    case 'n': // LS2
        FShiftedIn = 2;
        break;
    case 'o': // LS3
        FShiftedIn = 3;
        break;
    default:
        break;
    }
}

void TVtermShadow::Csi(unsigned char final)
{
    // libvterm takes no sequence with more than one leader or intermediate byte, and only
    // some of those bytes; SM and RM set the mode their first argument names.
    if (FLeaders > 1 || (FLeaders == 1 && FLeader != '?' && FLeader != '>'))
        return;
    if (FIntermeds > 1
        || (FIntermeds == 1 && FIntermed != ' ' && FIntermed != '"' && FIntermed != '$'
            && FIntermed != '\''))
        return;
    if (FIntermeds != 0 || (final != 'h' && final != 'l'))
        return;
    constexpr quint64 ArgMask = 0x7FFFFFFF; // libvterm's CSI_ARG: the flag bit taken off
    if (FFirstArgMissing || (FFirstArg & ArgMask) == ArgMask)
        return;
    const quint64 mode = FFirstArg & ArgMask;
    if (FLeaders == 0 && mode == 4) // IRM
        FInsert = final == 'h';
    else if (FLeaders == 1 && FLeader == '?' && mode == 6) // DECOM
        FOrigin = final == 'h';
}

void TVtermShadow::Step(unsigned char c)
{
    if (c == 0x00 || c == 0x7F)
        return;
    if (c == 0x18 || c == 0x1A) { // CAN, SUB
        FState = TState::Ground;
        return;
    }
    if (c == 0x1B) {
        FIntermeds = 0;
        FState = FState == TState::String ? TState::EscapeInString : TState::Escape;
        return;
    }
    if (c < 0x20 && !(c == 0x07 && FState == TState::String)) {
        Control(c); // in any state, strings too
        return;
    }
    switch (FState) {
    case TState::EscapeInString:
        if (c == 0x5C) { // ST
            FState = TState::Ground;
            return;
        }
        FState = TState::Escape;
        [[fallthrough]];
    case TState::Escape:
        if (c == 0x50 || c == 0x5D) { // DCS, OSC
            FState = TState::String;
        } else if (c == 0x5B) { // CSI
            FLeaders = 0;
            FState = TState::CsiLeader;
        } else if (Intermediate(c)) {
            if (FIntermeds == 0)
                FIntermed = c;
            if (FIntermeds < 15)
                ++FIntermeds;
        } else if (FIntermeds == 0 && c >= 0x40 && c < 0x60) {
            Control(c + 0x40);
            FState = TState::Ground;
        } else if (c >= 0x30 && c < 0x7F) {
            Escape(c);
            FState = TState::Ground;
        }
        // anything else leaves the parser where it is
        return;
    case TState::CsiLeader:
        if (c >= 0x3C && c <= 0x3F) {
            if (FLeaders == 0)
                FLeader = c;
            if (FLeaders < 15)
                ++FLeaders;
            return;
        }
        FArgs = 0;
        FFirstArg = 0;
        FFirstArgMissing = true;
        FState = TState::CsiArgs;
        [[fallthrough]];
    case TState::CsiArgs:
        if (c >= '0' && c <= '9') {
            if (FArgs == 0) {
                FFirstArgMissing = false;
                FFirstArg = FFirstArg * 10 + (c - '0');
            }
            return;
        }
        if (c == ':' || c == ';') {
            if (FArgs == 0 && c == ':')
                FFirstArg |= quint64(1) << 31; // libvterm's "more" flag, masked off when read
            ++FArgs;
            return;
        }
        FIntermeds = 0;
        FState = TState::CsiIntermed;
        [[fallthrough]];
    case TState::CsiIntermed:
        if (Intermediate(c)) {
            if (FIntermeds == 0)
                FIntermed = c;
            if (FIntermeds < 15)
                ++FIntermeds;
            return;
        }
        if (c >= 0x40 && c <= 0x7E)
            Csi(c);
        FState = TState::Ground; // a final byte, or one that makes the sequence invalid
        return;
    case TState::String:
        if (c == 0x07)
            FState = TState::Ground;
        return;
    case TState::Ground:
        Text();
        return;
    }
}
