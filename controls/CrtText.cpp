#include "controls/CrtText.h"

#include "core/CodePage.h"

#include <QByteArray>

#include <algorithm>
#include <exception>

namespace {

QString Decode(const QByteArray &bytes)
{
    try {
        return FromCodePage(bytes);
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

} // namespace

void TCrtText::Resize(int rows, int cols)
{
    if (rows == FRows && cols == FCols)
        return;
    std::vector<TTextCell> cells(size_t(rows) * size_t(cols));
    for (int row = 0; row < std::min(rows, FRows); ++row)
        std::copy_n(FCells.begin() + ptrdiff_t(row) * FCols, std::min(cols, FCols),
                    cells.begin() + ptrdiff_t(row) * cols);
    FCells = std::move(cells);
    FRows = rows;
    FCols = cols;
}

const TCrtText::TTextCell &TCrtText::At(int row, int col) const
{
    return FCells[size_t(row) * size_t(FCols) + size_t(col)];
}

void TCrtText::Apply(const TCrtScreen &screen)
{
    // Row -1 can reach the picture after a scroll, but only its lowest pixels: the text is
    // that of the rows from 0 down.
    Resize(std::max(screen.LastRow() + 1, 0), std::max(screen.ColCount(), 0));
    if (screen.FillPending())
        std::fill(FCells.begin(), FCells.end(), TTextCell{});
    if (screen.ScrollRows() > 0) {
        const ptrdiff_t shift = ptrdiff_t(std::min(screen.ScrollRows(), FRows)) * FCols;
        std::move(FCells.begin() + shift, FCells.end(), FCells.begin());
        std::fill(FCells.end() - shift, FCells.end(), TTextCell{});
    }
    for (int row = 0; row < FRows; ++row) {
        if (!screen.RowPending(row))
            continue;
        for (int col = 0; col < FCols; ++col) {
            const TCrtCell &cell = screen.Cell(col, row);
            if (cell.Kind != TCellKind::Empty)
                FCells[size_t(row) * size_t(FCols) + size_t(col)] = {cell.Byte1, cell.Byte2,
                                                                     cell.Kind, cell.Character};
        }
    }
}

QString TCrtText::CellText(int row, int col) const
{
    if (row < 0 || row >= FRows || col < 0 || col >= FCols)
        return QStringLiteral(" ");
    const TTextCell &cell = At(row, col);
    if (cell.Character != 0 && cell.Kind != TCellKind::Trail)
        return QString::fromUcs4(&cell.Character, 1);
    switch (cell.Kind) {
    case TCellKind::Empty:
        return QStringLiteral(" ");
    case TCellKind::Lead: {
        const char pair[2] = {char(cell.Byte1), char(cell.Byte2)};
        return Decode(QByteArray(pair, 2));
    }
    case TCellKind::Trail:
        // Its character is read at the lead cell, unless a later box replaced that one.
        return col > 0 && At(row, col - 1).Kind == TCellKind::Lead ? QString()
                                                                   : QStringLiteral(" ");
    case TCellKind::Single:
        break;
    }
    const quint8 b = cell.Byte1;
    if (b < 32 || b == 127)
        return QStringLiteral(" ");
    if (b < 127)
        return QString(QChar(char16_t(b)));
    return Decode(QByteArray(1, char(b)));
}
