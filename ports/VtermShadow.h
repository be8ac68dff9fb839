#pragma once

#include <QtGlobal>

// A second reading of the bytes libvterm gets, following its parser (0.1.4) step for step and
// keeping the parts of its state that decide how printable ASCII is drawn: which character
// set is shifted in and what each of the four sets holds, a single shift, insert mode and
// origin mode. libvterm has no call to read them, and the terminal engine may draw a run of
// printable ASCII itself only where libvterm would draw every byte as that very character,
// one cell each, from the cursor on.
class TVtermShadow
{
public:
    // Follows one byte libvterm's parser gets.
    void Step(unsigned char b);
    // Follows bytes of text in the ground state (see Ground()).
    void Text() { FSingleShift = 0; }
    // libvterm's reset: its parser is not reset with it.
    void ResetState();
    // Whether a printable byte now is text, not part of a sequence.
    bool Ground() const { return FState == TState::Ground; }
    // Whether libvterm draws printable ASCII as it stands, over what is there, with the
    // cursor moving on: text in an ASCII set, no single shift, neither insert nor origin mode.
    bool PlainAscii() const
    {
        return FState == TState::Ground && FSingleShift == 0 && FAsciiSet[FShiftedIn] && !FInsert
            && !FOrigin;
    }

private:
    enum class TState { Ground, Escape, CsiLeader, CsiArgs, CsiIntermed, String, EscapeInString };

    void Control(unsigned char c);
    void Escape(unsigned char final);
    void Csi(unsigned char final);

    TState FState = TState::Ground;
    // The sequence being read, as libvterm keeps it (it stores at most 15 of each kind).
    int FIntermeds = 0;
    unsigned char FIntermed = 0; // the first intermediate byte
    int FLeaders = 0;
    unsigned char FLeader = 0;
    int FArgs = 0;         // separators seen, as libvterm's argument index
    quint64 FFirstArg = 0; // digits of the first argument, as libvterm adds them up
    bool FFirstArgMissing = true;

    // libvterm's G0..G3 (true: drawn as ASCII), GL and single shift.
    bool FAsciiSet[4] = {true, true, true, true};
    int FShiftedIn = 0;
    int FSingleShift = 0;
    bool FInsert = false;
    bool FOrigin = false;
};
