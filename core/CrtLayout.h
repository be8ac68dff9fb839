#pragma once

#include "core/CrtScreen.h"
#include "core/TColor.h"

#include <QByteArrayView>

// The character-cell text view without its widget: the cursor, the grid that the font and
// the control's size give, and how written bytes are laid into cells. What it draws goes
// to Screen(); the widget only paints that.
//
// A scrolling layout (the panel) moves the picture up one row whenever the cursor reaches
// the row below the last; a plain one lets the cursor run on below the picture.
//
// A control with no room for one cell (ManyCol < 1, or ManyRow < 1 when scrolling) drops
// written text: nothing is drawn, the cursor stays where it is. Laying out text there
// could never make progress.
class TCrtLayout
{
public:
    explicit TCrtLayout(bool scrolls);

    // Colours of the text written from now on.
    TColor ColorBack = clBlack;
    TColor ColorText = clSilver;

    bool Scrolls() const { return FScrolls; }

    // How written bytes become cells; Korean (code page 949) unless told. In UTF-8 a
    // character takes the cells of its width, and a wide one is never split at the row's
    // end, as a Korean two-byte character is not: it is drawn whole, one cell past the edge.
    // A byte that starts no character takes one cell, as does a sequence cut off at the end
    // of a write: whoever writes keeps a sequence whole.
    void SetCodePage(TCodePage codePage);
    TCodePage CodePage() const { return FScreen.CodePage(); }

    // The font was measured: cell width, character height and external leading.
    // Recomputes the grid with margins of 9 and 8 pixels.
    void FontChanged(int charWidth, int charHeight, int externalLeading);
    // The control moved or was resized: recomputes the grid with margins of 3 and 4 pixels.
    // Nothing drawn is cleared or moved.
    void BoundsChanged(int width, int height);

    // The control's background: a change clears the view.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    void Clear();
    // `source`, when given, marks the cells with the data they stand for.
    void Write(QByteArrayView s, const TCrtSource *source = nullptr);
    void WriteLn(QByteArrayView s);
    void SetCursorY(int value);
    // Moves the picture up one row and the cursor with it.
    void ScrollUp();

    // A flood writes far more than the picture shows. For text of one-cell characters without
    // carriage returns (plain ASCII), CellsScrolledOut tells how many of its first `cells`
    // cells a write at the cursor would have scrolled out of the picture by its end, and
    // SkipCells moves the cursor and the picture as writing that many of them would, drawing
    // nothing. RowsShown is how many rows up from the last one still meet the picture, and
    // SkipLines does what as many WriteLn calls with nothing to write would. Both are 0 or do
    // nothing unless the view scrolls and its cursor is within the grid.
    qint64 CellsScrolledOut(qint64 cells) const;
    void SkipCells(qint64 cells);
    qint64 RowsShown() const;
    void SkipLines(qint64 lines);

    int CursorX() const { return FCursorX; }
    int CursorY() const { return FCursorY; }
    int CharWidth() const { return FCharWidth; }
    int LineHeight() const { return FLineHeight; }
    int ManyCol() const { return FManyCol; }
    int ManyRow() const { return FManyRow; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    TCrtScreen &Screen() { return FScreen; }
    const TCrtScreen &Screen() const { return FScreen; }

private:
    void WriteText(QByteArrayView s);
    // The bytes of s that fill the rest of the row in UTF-8, and the cells they take.
    qsizetype Utf8RowPiece(QByteArrayView s, int &cells) const;
    void ScrollBy(qint64 rows);
    bool CursorInGrid() const;
    void MoveDown(qint64 rows);
    void DrawAtCursor(QByteArrayView s);
    void UpdateScreenGeometry();

    bool FScrolls;
    TColor FColor = clBlack;
    int FCursorX = 0;
    int FCursorY = 0;
    int FCharWidth = 1;
    int FCharHeight = 0;
    int FLineHeight = 2;
    int FManyCol = 0;
    int FManyRow = 0;
    int FWidth = 0;
    int FHeight = 0;
    TCrtScreen FScreen;
    // The write under way, while it lasts.
    const TCrtSource *FSource = nullptr;
    const char *FSourceStart = nullptr;
};
