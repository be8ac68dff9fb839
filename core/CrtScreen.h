#pragma once

#include "core/CodePage.h"
#include "core/TColor.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// What a cell of the text view holds: one byte of text, a narrow UTF-8 character, or one
// half of a wide character (a two-byte character of the Korean code page, or a wide UTF-8
// character) drawn as a single glyph over two cells.
enum class TCellKind : quint8 { Empty, Single, Lead, Trail };

struct TCrtCell
{
    TColor Text = 0;
    TColor Back = 0;
    quint8 Byte1 = 0; // the byte, or the first byte of a two-byte character
    quint8 Byte2 = 0; // the second byte of a two-byte character
    TCellKind Kind = TCellKind::Empty;
    quint8 Generation = 0;  // the cell holds something only while this is its row's
    char32_t Character = 0; // the character of a UTF-8 sequence; 0 for the bytes above
    quint8 SourceByte = 0;
    qint64 Source = -1; // the data byte the cell stands for; -1 for none (see TCrtSource)
};

// Where the bytes of one write came from, so that a selection of cells maps back to the data
// that made them rather than to what they show: byte i of the write stands for data byte
// FFirst + i / FStride, whose value is FBytes[i / FStride] (a byte shown as the three cells
// " 41" has a stride of 3).
struct TCrtSource
{
    qint64 FFirst = -1;
    const char *FBytes = nullptr;
    int FStride = 1;
};

// The drawing of a text view that has not reached its picture yet.
//
// The picture is changed by three operations only: filling it with one colour, scrolling
// it up by whole rows (the strip left at the bottom filled with one colour) and opaque
// text boxes at cell positions. A text box covers exactly its cells, so a later box
// replaces an earlier one cell by cell, and a box drawn before a scroll is the same as the
// box drawn one row higher after it. The pending drawing therefore folds into: at most one
// fill, then a number of rows to scroll, then one cell each, whatever was written. Its size
// is bounded by the picture, not by the amount of text, and painting it costs one pass over
// the changed cells.
//
// Cell (col, row) has its top-left pixel at (col × charWidth + OriginX, row × lineHeight +
// OriginY); its box is charWidth wide and boxHeight high (boxHeight < lineHeight, so the
// lowest pixels of a row belong to no box and keep what was there). Only cells whose box
// meets the picture are kept; row -1 can do so after a scroll.
class TCrtScreen
{
public:
    static constexpr int OriginX = 3;
    static constexpr int OriginY = 4;

    // A change discards pending cells: whoever paints must apply them before the geometry
    // changes.
    void SetGeometry(int width, int height, int charWidth, int lineHeight, int boxHeight);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int CharWidth() const { return FCharWidth; }
    int LineHeight() const { return FLineHeight; }
    int BoxHeight() const { return FBoxHeight; }

    // Fills the whole picture; the colour is the background from now on.
    void Fill(TColor color);
    // Moves the picture up by whole rows; the strip left at the bottom takes the background.
    void ScrollUp(qint64 rows);
    // How TextOut reads bytes; Korean unless told.
    void SetCodePage(TCodePage codePage) { FCodePage = codePage; }
    TCodePage CodePage() const { return FCodePage; }

    // One text-out call at a cell. In the Korean code page a lead byte followed by a trail
    // byte is one glyph over two cells; in UTF-8 a valid sequence is one character over the
    // cells it takes (CharacterCells). Every other byte takes one cell. `source`, when given,
    // is where the write that `bytes` begins at index `sourceIndex` came from.
    void TextOut(int col, int row, QByteArrayView bytes, TColor text, TColor back,
                 const TCrtSource *source = nullptr, qsizetype sourceIndex = 0);

    // Pending work, in the order it is applied: fill, scroll, cells.
    bool HasPending() const { return FFillPending || FScrollRows > 0 || FCellsPending; }
    bool FillPending() const { return FFillPending; }
    TColor Background() const { return FBackground; }
    // Rows to scroll; they always leave part of the picture in place (more is a fill).
    int ScrollRows() const { return FScrollRows; }
    // Rows and columns whose boxes meet the picture; LastRow() < FirstRow() when none.
    int FirstRow() const { return FFirstRow; }
    int LastRow() const { return FFirstRow + FRows - 1; }
    int ColCount() const { return FCols; }
    // Empty for any cell outside those ranges.
    const TCrtCell &Cell(int col, int row) const;
    bool RowPending(int row) const;
    // Called once the pending work has been painted.
    void ResetPending();

private:
    int Storage(int row) const { return (FHead + (row - FFirstRow)) % FRows; }
    TCrtCell *RowCells(int row, quint8 &generation);
    // Empties a row in one step: its cells from an older generation no longer count.
    void DropRow(size_t storage);
    void ClearCells();

    int FWidth = 0;
    int FHeight = 0;
    int FCharWidth = 1;
    int FLineHeight = 1;
    int FBoxHeight = 0;

    int FFirstRow = 0;
    int FRows = 0;
    int FCols = 0;
    int FHead = 0; // storage row of FFirstRow: rows form a ring so that a scroll moves nothing
    std::vector<TCrtCell> FCells;
    std::vector<char> FRowPending; // by storage row
    std::vector<quint8> FRowGeneration;
    bool FCellsPending = false;
    TCodePage FCodePage = TCodePage::Korean;

    bool FFillPending = false;
    TColor FBackground = 0;
    int FScrollRows = 0;
};
