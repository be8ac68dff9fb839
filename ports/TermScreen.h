#pragma once

#include <QList>
#include <QRect>

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The cells of a terminal screen as libvterm's state draws them: the layer libvterm's own
// screen would be, cell for cell, with two differences that matter under a flood. Rows sit
// in a ring, so that scrolling whole lines moves no cells (libvterm's screen copies every
// row at every line feed), and damage is kept as one span of columns per row instead of
// being merged and reported through calls. No scroll-back and no alternate screen.
class TTermScreen
{
public:
    // libvterm's VTERM_MAX_CHARS_PER_CELL
    static constexpr int MaxChars = 6;
    // A character's right half: what libvterm's screen puts in the cell a wide character
    // covers.
    static constexpr uint32_t Covered = uint32_t(-1);

    struct TPen
    {
        VTermColor fg{};
        VTermColor bg{};
        bool bold : 1 = false;
        unsigned underline : 2 = 0; // VTERM_UNDERLINE_*
        bool italic : 1 = false;
        bool blink : 1 = false;
        bool reverse : 1 = false;
        bool strike : 1 = false;
        bool protectedCell : 1 = false; // spared by a selective erase
    };

    struct TCell
    {
        // Zero-terminated unless full; chars[0] is 0 for a blank cell and Covered for the
        // right half of a wide character. Past the terminator, old characters may remain.
        uint32_t chars[MaxChars] = {};
        TPen pen;
    };

    // Takes libvterm's state callbacks; the state must outlive the screen.
    TTermScreen(VTermState *state, int rows, int cols);
    TTermScreen(const TTermScreen &) = delete;
    TTermScreen &operator=(const TTermScreen &) = delete;

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }

    const TCell &At(int row, int col) const
    {
        return FCells[size_t(FRowAt[size_t(row)]) * size_t(FCols) + size_t(col)];
    }
    // Whether the cell starts a character two cells wide.
    bool IsWide(int row, int col) const
    {
        return col < FCols - 1 && At(row, col + 1).chars[0] == Covered;
    }
    // DECSCNM: every cell shown in reverse.
    bool GlobalReverse() const { return FGlobalReverse; }
    bool CursorVisible() const { return FCursorVisible; }

    // Puts `count` printable ASCII characters in a row from `col` (at least 1) on, with the pen
    // of the cell before it, as libvterm's glyph calls for them would: text the engine draws
    // itself (see TTerminalEngine::WriteRun).
    void PutAscii(int row, int col, const char *text, int count);

    // Marks cells as changed, rows and columns from start to end, end excluded. The cells
    // beside them are taken in too: either may be half of a wide character.
    void Damage(int startRow, int endRow, int startCol, int endCol);
    // The same for columns of one row on the screen, cheaply: for each character drawn.
    // The widened span must not be empty.
    void DamageRow(int row, int startCol, int endCol)
    {
        int &start = FDamageStart[size_t(row)];
        int &end = FDamageEnd[size_t(row)];
        start = std::min(start, std::max(startCol - 1, 0));
        end = std::max(end, std::min(endCol + 1, FCols));
        FHasDamage = true;
    }
    // One cell, as Damage(row, row + 1, col, col + 1) marks it.
    void DamageCell(int row, int col)
    {
        if (unsigned(row) < unsigned(FRows) && std::max(col - 1, 0) < std::min(col + 2, FCols))
            DamageRow(row, col, col + 1);
    }
    // Changed cells as runs within a row: x = column, y = row, height 1; taken once.
    QList<QRect> TakeDamage();
    bool HasDamage() const { return FHasDamage; }

private:
    TCell &CellAt(int row, int col) { return RowCells(row)[col]; }
    TCell *RowCells(int row) { return FCells.data() + size_t(FRowAt[size_t(row)]) * size_t(FCols); }
    void Erase(VTermRect rect, bool selective);
    void MoveRect(VTermRect dest, VTermRect src);

    static int OnPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *self);
    static int OnMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *self);
    static int OnScrollRect(VTermRect rect, int downward, int rightward, void *self);
    static int OnMoveRect(VTermRect dest, VTermRect src, void *self);
    static int OnErase(VTermRect rect, int selective, void *self);
    static int OnSetPenAttr(VTermAttr attr, VTermValue *value, void *self);
    static int OnSetTermProp(VTermProp prop, VTermValue *value, void *self);
    static int OnSetLineInfo(int row, const VTermLineInfo *newInfo, const VTermLineInfo *oldInfo,
                             void *self);

    VTermState *FState;
    int FRows;
    int FCols;
    std::vector<TCell> FCells; // FRows physical rows of FCols cells
    std::vector<int> FRowAt;   // the physical row of each screen row
    TPen FPen;
    TPen FProtectedPen; // FPen for a cell written under DECSCA: spared by a selective erase
    bool FGlobalReverse = false;
    bool FCursorVisible = true;
    // Damaged columns of each row as one span [start, end); start >= end: none.
    std::vector<int> FDamageStart;
    std::vector<int> FDamageEnd;
    bool FHasDamage = false;
};
