#pragma once

#include <QByteArray>

// Takes out of the bytes bound for libvterm the sequences a peer could hang or crash it with.
// REP (CSI Ps b, repeat the last character): libvterm's REP repeats the last character drawn
// by adding that character's width to the cursor until the count is reached, and loops for
// ever when the width is 0 or less (nothing drawn since a reset, a lone combining mark): four
// bytes from a peer would hang the window. A control sequence with more than MaxArguments
// arguments: libvterm 0.1.4 stores each argument without a bound, so the 17th writes past
// its array and corrupts the parser (a crash a few bytes later).
//
// The filter follows libvterm's escape sequence grammar. A sequence cut off at the end of a
// piece waits for the rest, so that one split across reads is seen whole; control bytes in a
// dropped sequence still go through, as libvterm acts on them in place. A sequence longer
// than MaxHeld bytes, or with too many arguments, is dropped, control bytes aside, rather
// than kept without bound.
class TSequenceFilter
{
public:
    static constexpr qsizetype MaxHeld = 4096;
    static constexpr int MaxArguments = 16; // libvterm's CSI_ARGS_MAX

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
    int FSeparators = 0;   // ';' and ':' in the arguments of the sequence held
    QByteArray FHeld;
};
