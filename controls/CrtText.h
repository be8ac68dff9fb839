#pragma once

#include "core/CrtScreen.h"

#include <QString>

#include <vector>

// The text a text view shows, for screen readers: the view itself keeps only its picture,
// so this follows every drawing that reaches the picture (fills, scrolls, text boxes) and
// keeps what each cell of the picture's rows shows.
class TCrtText
{
public:
    // Takes in the drawing that is about to be painted; call before the screen is reset.
    void Apply(const TCrtScreen &screen);

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }
    // " " for a blank cell or a control byte; empty for the second cell of a two-byte
    // character; "?" for what the code page cannot show.
    QString CellText(int row, int col) const;

private:
    struct TTextCell
    {
        quint8 Byte1 = 0;
        quint8 Byte2 = 0;
        TCellKind Kind = TCellKind::Empty;
        char32_t Character = 0;
    };
    void Resize(int rows, int cols);
    const TTextCell &At(int row, int col) const;

    int FRows = 0;
    int FCols = 0;
    std::vector<TTextCell> FCells; // row by row
};
