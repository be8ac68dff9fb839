/*
 * Strips REP and over-long-argument control sequences out of byte pieces bound for libvterm,
 * keeping its place between calls. Filter walks each byte through a state machine (ground, escape,
 * CSI leader, arguments, intermediates, swallow). Bytes of an unfinished sequence collect in
 * FHeld. Release passes them on unchanged; DropHeld passes on only their control bytes. Reset
 * returns to the ground state and forgets the held bytes.
 */
#include "ports/SequenceFilter.h"

#include <cstring>

namespace {

constexpr char Esc = 0x1B;

// Bytes libvterm's parser takes before looking at the sequence state.
bool Ignored(unsigned char b)
{
    // NUL and DEL are held with a sequence but never passed on by DropHeld or while swallowing.
    return b == 0x00 || b == 0x7F;
}

bool Cancels(unsigned char b)
{
    // A canceller ends the held sequence; the held bytes and the canceller go on unchanged.
    return b == 0x18 || b == 0x1A; // CAN, SUB
}

} // namespace

void TSequenceFilter::Reset()
{
    FState = TState::Ground;
    FPlainCsi = true;
    FSeparators = 0;
    FHeld.clear();
}

void TSequenceFilter::Hold(char c)
{
    FHeld += c;
}

void TSequenceFilter::Release(QByteArray &passed)
{
    passed += FHeld;
    FHeld.clear();
    FState = TState::Ground;
}

void TSequenceFilter::DropHeld(QByteArray &passed)
{
    for (const char c : std::as_const(FHeld)) {
        const auto b = static_cast<unsigned char>(c);
        // ESC and ignored bytes are left out, so no partial escape reaches libvterm, while bytes
        // such as CR or LF still act.
        if (b < 0x20 && b != Esc && !Ignored(b))
            passed += c;
    }
    FHeld.clear();
}

bool TSequenceFilter::Filter(const char *data, qsizetype size, QByteArray &passed)
{
    passed.clear();
    // Nothing pending and no ESC: the caller uses the piece as it is, with no copy.
    if (FState == TState::Ground && !std::memchr(data, Esc, size_t(size)))
        return false;
    passed.reserve(FHeld.size() + size);
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        const auto b = static_cast<unsigned char>(c);
        if (FState == TState::Ground) {
            // Copies the whole run up to the next ESC at once. The ESC itself is held and starts
            // Escape, and the loop's ++i steps past it. With no ESC, i becomes size and the loop
            // ends.
            const void *escape = std::memchr(data + i, Esc, size_t(size - i));
            const qsizetype next = escape ? static_cast<const char *>(escape) - data : size;
            passed.append(data + i, next - i);
            i = next;
            if (i < size) {
                Hold(Esc);
                FState = TState::Escape;
            }
            continue;
        }
        if (FState == TState::Swallow) {
            // The rest of an overlong sequence: only its control bytes go on.
            if (Ignored(b))
                continue;
            if (b == Esc || Cancels(b)) {
                FState = TState::Ground;
                // Offsets the loop's ++i, so this byte is handled again from Ground.
                --i; // seen again from the ground
            } else if (b < 0x20) {
                passed += c;
            } else if (b >= 0x40) {
                // Bytes from 0x20 to 0x3F are arguments or intermediates of the swallowed sequence
                // and vanish.
                FState = TState::Ground; // its final byte, or one that ends it as invalid
            }
            continue;
        }
        if (Ignored(b)) {
            Hold(c);
            continue;
        }
        if (Cancels(b)) {
            Hold(c);
            Release(passed);
            continue;
        }
        if (b == Esc) {
            // A new sequence; the one held is abandoned as libvterm abandons it.
            Release(passed);
            Hold(c);
            FState = TState::Escape;
            continue;
        }
        if (b < 0x20) {
            Hold(c); // acted on where it stands
        } else if (FState == TState::Escape) {
            Hold(c);
            // Any other byte after ESC completes a two-byte sequence, which is passed on whole.
            if (c == '[') {
                FState = TState::CsiLeader;
                FPlainCsi = true;
                FSeparators = 0;
            } else {
                Release(passed);
            }
        } else {
            if (FState == TState::CsiLeader) {
                // A leader such as '?' makes the sequence private, so a final 'b' is not REP.
                if (b >= 0x3C && b <= 0x3F) {
                    FPlainCsi = false;
                    Hold(c);
                    continue;
                }
                FState = TState::CsiArgs;
            }
            if (FState == TState::CsiArgs) {
                if ((c >= '0' && c <= '9') || c == ':' || c == ';') {
                    Hold(c);
                    // With MaxArguments 16, fifteen separators give sixteen arguments and are
                    // kept. The sixteenth separator starts a seventeenth argument, so the sequence
                    // is dropped and its rest swallowed.
                    if ((c == ':' || c == ';') && ++FSeparators >= MaxArguments) {
                        DropHeld(passed);
                        FState = TState::Swallow;
                    }
                    continue;
                }
                FState = TState::CsiIntermed;
            }
            if (b >= 0x20 && b <= 0x2F) {
                FPlainCsi = false;
                Hold(c);
            } else if (c == 'b' && FPlainCsi) {
                // A REP: only its control bytes go on, and the 'b' is dropped with the rest.
                DropHeld(passed);
                FState = TState::Ground;
            } else {
                // Another final byte, or one that makes the sequence invalid.
                Hold(c);
                Release(passed);
            }
        }
        // Digits add no separators, so a long run of digits stays held until FHeld passes 4096
        // bytes and is dropped.
        if (FState != TState::Ground && FHeld.size() > MaxHeld) {
            DropHeld(passed);
            FState = TState::Swallow;
        }
    }
    // Returns true even when `passed` ends up equal to the piece.
    return true;
}
