#pragma once

#include "core/CrtScreen.h"

#include <QByteArray>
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
    // The data byte a cell stands for (see TCrtSource); -1 for a cell written without one.
    qint64 CellSource(int row, int col) const;
    // The bytes under cells from..to in reading order (both included): each data byte once,
    // and, with `unmarked`, the shown bytes of cells that stand for no data.
    QByteArray Bytes(int fromRow, int fromCol, int toRow, int toCol, bool unmarked = true) const;

private:
    struct TTextCell
    {
        quint8 Byte1 = 0;
        quint8 Byte2 = 0;
        TCellKind Kind = TCellKind::Empty;
        quint8 SourceByte = 0;
        qint64 Source = -1;
        char32_t Character = 0;
    };
    void Resize(int rows, int cols);
    const TTextCell &At(int row, int col) const;

    int FRows = 0;
    int FCols = 0;
    std::vector<TTextCell> FCells; // row by row
};
