/*
 * TScreenPair feeds each input through the same UTF-8 conversion and sequence filter, then writes
 * the result to both terminals. Ref and Ours turn a cell of either screen into a TShown so the two
 * can be compared with ==. Feed snapshots our screen before writing. It then checks cursor
 * position and visibility, damage at the old and new cursor cells, equality of every cell, and
 * damage for every cell that changed. Describe makes the failure text.
 */
#pragma once

// Two libvterm terminals that read the same bytes, one drawing into libvterm's own screen and
// one into TTermScreen, for comparing the two cell by cell.

#include "core/CodePage.h"
#include "ports/SequenceFilter.h"
#include "ports/TermScreen.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace TermScreenPair {

// Deleter letting unique_ptr free a VTerm.
struct TVTermFree
{
    void operator()(VTerm *vt) const { vterm_free(vt); }
};
using TVTermPtr = std::unique_ptr<VTerm, TVTermFree>;

// What a cell shows, from either screen.
struct TShown
{
    // Zero-filled, so characters past the last copied one compare equal on both sides.
    std::array<uint32_t, TTermScreen::MaxChars> chars{};
    // 0 for a covered cell, 2 for a wide one.
    int width = 1;
    // ColorOf fills only the first four slots; the rest stay zero.
    std::array<int, 8> fg{}; // default-colour flags and RGB
    std::array<int, 8> bg{};
    int bold = 0, underline = 0, italic = 0, blink = 0, reverse = 0, strike = 0;
    friend bool operator==(const TShown &, const TShown &) = default;
};

// Bit 1 marks default foreground and bit 2 default background, read before the colour is turned
// into RGB. Indexed and direct colours then compare by value: a default foreground gives {1, r, g,
// b}.
inline std::array<int, 8> ColorOf(VTermState *state, VTermColor color)
{
    const int isDefault = (VTERM_COLOR_IS_DEFAULT_FG(&color) ? 1 : 0)
        | (VTERM_COLOR_IS_DEFAULT_BG(&color) ? 2 : 0);
    vterm_state_convert_color_to_rgb(state, &color);
    return {isDefault, color.rgb.red, color.rgb.green, color.rgb.blue};
}

// A cell a wide character covers shows nothing of its own: what follows the mark in it is
// left from earlier characters, and differs between the screens as their rows are reused.
inline void CopyChars(const uint32_t *chars, TShown &shown)
{
    // Only the mark is kept for a covered cell, so leftovers after it never cause a mismatch.
    if (chars[0] == TTermScreen::Covered) {
        shown.chars[0] = chars[0];
        return;
    }
    // Stops at the first zero or after MaxChars characters.
    for (int i = 0; i < TTermScreen::MaxChars && chars[i]; ++i)
        shown.chars[size_t(i)] = chars[i];
}

inline std::string Describe(const TShown &s)
{
    // Colours are shown as RGB only, without the default flags. The attributes are six digits in
    // the order bold, underline, italic, blink, reverse, strike.
    std::string text = "chars";
    for (uint32_t c : s.chars) {
        if (!c)
            break;
        text += ' ' + std::to_string(c);
    }
    text += " width " + std::to_string(s.width) + " fg " + std::to_string(s.fg[1]) + '/'
        + std::to_string(s.fg[2]) + '/' + std::to_string(s.fg[3]) + " bg " + std::to_string(s.bg[1])
        + '/' + std::to_string(s.bg[2]) + '/' + std::to_string(s.bg[3]) + " attrs "
        + std::to_string(s.bold) + std::to_string(s.underline) + std::to_string(s.italic)
        + std::to_string(s.blink) + std::to_string(s.reverse) + std::to_string(s.strike);
    return text;
}

class TScreenPair
{
public:
    TScreenPair(int rows, int cols)
        : FRows(rows),
          FCols(cols),
          FRef(vterm_new(rows, cols)),
          FOurs(vterm_new(rows, cols))
    {
        vterm_set_utf8(FRef.get(), 1);
        vterm_set_utf8(FOurs.get(), 1);
        static const VTermScreenCallbacks callbacks = {
            nullptr, // damage
            nullptr, // moverect
            nullptr, // movecursor
            [](VTermProp prop, VTermValue *value, void *self) {
                if (prop == VTERM_PROP_CURSORVISIBLE)
                    static_cast<TScreenPair *>(self)->FRefCursorVisible = value->boolean;
                return 1;
            },
            nullptr, // bell
            nullptr, // resize
            nullptr, // sb_pushline
            nullptr, // sb_popline
        };
        FRefScreen = vterm_obtain_screen(FRef.get());
        vterm_screen_set_callbacks(FRefScreen, &callbacks, this);
        // Whole-screen damage merging lets one flush after each write settle the reference screen.
        vterm_screen_set_damage_merge(FRefScreen, VTERM_DAMAGE_SCREEN);
        vterm_screen_reset(FRefScreen, 1);
        // Our screen draws from the state of the second terminal only.
        FScreen = std::make_unique<TTermScreen>(vterm_obtain_state(FOurs.get()), rows, cols);
        vterm_state_reset(vterm_obtain_state(FOurs.get()), 1);
        // Drops the reset's damage so the first Feed sees only its own.
        FScreen->TakeDamage();
    }

    TShown Ref(int row, int col) const
    {
        VTermScreenCell cell;
        vterm_screen_get_cell(FRefScreen, VTermPos{row, col}, &cell);
        TShown shown;
        CopyChars(cell.chars, shown);
        // A covered cell reports width 0 on both sides, whatever libvterm stores.
        shown.width = cell.chars[0] == TTermScreen::Covered ? 0 : cell.width;
        VTermState *state = vterm_obtain_state(FRef.get());
        shown.fg = ColorOf(state, cell.fg);
        shown.bg = ColorOf(state, cell.bg);
        shown.bold = cell.attrs.bold;
        shown.underline = cell.attrs.underline;
        shown.italic = cell.attrs.italic;
        shown.blink = cell.attrs.blink;
        shown.reverse = cell.attrs.reverse;
        shown.strike = cell.attrs.strike;
        return shown;
    }

    TShown Ours(int row, int col) const
    {
        const TTermScreen::TCell &cell = FScreen->At(row, col);
        TShown shown;
        CopyChars(cell.chars, shown);
        shown.width = cell.chars[0] == TTermScreen::Covered ? 0 : FScreen->IsWide(row, col) ? 2 : 1;
        VTermState *state = vterm_obtain_state(FOurs.get());
        shown.fg = ColorOf(state, cell.pen.fg);
        shown.bg = ColorOf(state, cell.pen.bg);
        shown.bold = cell.pen.bold;
        shown.underline = int(cell.pen.underline);
        shown.italic = cell.pen.italic;
        shown.blink = cell.pen.blink;
        // The != acts as an exclusive or, so each cell's reverse flips while the whole screen is
        // reversed.
        shown.reverse = cell.pen.reverse != FScreen->GlobalReverse();
        shown.strike = cell.pen.strike;
        return shown;
    }

    // Static so it serves either terminal.
    static VTermPos Cursor(VTerm *vt)
    {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        return pos;
    }

    // Feeds both; returns what differs (the first cell that does, or one that changed
    // without damage), empty when nothing does.
    std::string Feed(const std::string &bytes)
    {
        // Row-major snapshot, indexed row * FCols + col below.
        std::vector<TShown> before;
        for (int row = 0; row < FRows; ++row)
            for (int col = 0; col < FCols; ++col)
                before.push_back(Ours(row, col));
        const VTermPos cursorBefore = Cursor(FOurs.get());
        // What the terminal engine lets reach libvterm: whole UTF-8 sequences, no C1 control,
        // none of the sequences that hang or crash it.
        std::string text(3 * bytes.size(), '\0');
        // The buffer allows 3 output bytes per input byte; it is then cut to the length
        // TerminalUtf8 returns.
        text.resize(size_t(
            TerminalUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())), text.data())));
        // When the filter reports true its output replaces the text; otherwise the text goes on
        // unchanged.
        if (QByteArray passed; FFilter.Filter(text.data(), qsizetype(text.size()), passed))
            text.assign(passed.constData(), size_t(passed.size()));
        vterm_input_write(FRef.get(), text.data(), text.size());
        // Flushes the merged damage so cells read back current.
        vterm_screen_flush_damage(FRefScreen);
        vterm_input_write(FOurs.get(), text.data(), text.size());

        const VTermPos cursor = Cursor(FOurs.get());
        const VTermPos refCursor = Cursor(FRef.get());
        // Cursor checks come first, so a cursor mismatch is reported before any cell.
        if (cursor.row != refCursor.row || cursor.col != refCursor.col)
            return "cursor " + std::to_string(cursor.row) + ',' + std::to_string(cursor.col)
                + " instead of " + std::to_string(refCursor.row) + ','
                + std::to_string(refCursor.col);
        if (FScreen->CursorVisible() != FRefCursorVisible)
            return "cursor visibility";
        // Taking the damage clears it, so each Feed judges only its own changes; rectangles hold
        // columns as x and rows as y.
        const QList<QRect> damage = FScreen->TakeDamage();
        const auto damaged = [&](int row, int col) {
            for (const QRect &run : damage)
                if (run.contains(col, row))
                    return true;
            return false;
        };
        if (cursor.row != cursorBefore.row || cursor.col != cursorBefore.col) {
            // Only a position inside the grid is checked.
            if (cursorBefore.row < FRows && cursorBefore.col < FCols
                && !damaged(cursorBefore.row, cursorBefore.col))
                return "the cursor's old cell is not damaged";
            if (cursor.col < FCols && !damaged(cursor.row, cursor.col))
                return "the cursor's new cell is not damaged";
        }
        for (int row = 0; row < FRows; ++row) {
            for (int col = 0; col < FCols; ++col) {
                const TShown ours = Ours(row, col);
                const TShown ref = Ref(row, col);
                const std::string where = "cell " + std::to_string(row) + ',' + std::to_string(col);
                // Cells are scanned row by row, and the first mismatch ends the scan.
                if (!(ours == ref))
                    return where + ": " + Describe(ours) + " instead of " + Describe(ref);
                // A cell that changed since the snapshot must lie in some damage rectangle.
                if (!(ours == before[size_t(row * FCols + col)]) && !damaged(row, col))
                    return where + " changed without damage";
            }
        }
        // Empty means the screens agree.
        return {};
    }

private:
    int FRows;
    int FCols;
    TVTermPtr FRef;
    TVTermPtr FOurs;
    VTermScreen *FRefScreen = nullptr;
    // True until libvterm reports otherwise through the property callback.
    bool FRefCursorVisible = true;
    std::unique_ptr<TTermScreen> FScreen;
    // One filter is used for every Feed of this pair.
    TSequenceFilter FFilter;
};

} // namespace TermScreenPair
