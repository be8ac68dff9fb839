#pragma once

#include <QByteArray>

// Takes REP (CSI Ps b, repeat the last character) out of the bytes bound for libvterm. Its
// REP repeats the last character drawn by adding that character's width to the cursor until
// the count is reached, and loops for ever when the width is 0 or less (nothing drawn since
// a reset, a lone combining mark): four bytes from a peer would hang the window.
//
// The filter follows libvterm's escape sequence grammar. A sequence cut off at the end of a
// piece waits for the rest, so that one split across reads is seen whole; control bytes in a
// dropped sequence still go through, as libvterm acts on them in place. A sequence longer
// than MaxHeld bytes is dropped, control bytes aside, rather than kept without bound.
class TRepeatFilter
{
public:
    static constexpr qsizetype MaxHeld = 4096;

    // What of `size` bytes at `data` goes on to libvterm, with what was held back before.
    // `passed` is cleared first; returns false when all of the piece goes through as it is
    // (then `passed` is left empty and nothing was held).
    bool Filter(const char *data, qsizetype size, QByteArray &passed);
    // Forgets a sequence held back.
    void Reset();

private:
    enum class TState { Ground, Escape, CsiLeader, CsiArgs, CsiIntermed, Swallow };

    void Hold(char c);
    void Release(QByteArray &passed);
    // Passes on only the control bytes of the held sequence that libvterm acts on.
    void DropHeld(QByteArray &passed);

    TState FState = TState::Ground;
    bool FPlainCsi = true; // no leader or intermediate byte: a final 'b' is REP
    QByteArray FHeld;
};
