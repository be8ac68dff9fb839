#pragma once

#include <QWidget>

class QTableWidget;

// The text of a cell of the ASCII table: row 0 holds the titles "Char", "Dec", "Hex",
// "Name", "Ctrl"; row c + 1 describes the code c (0..127). Out-of-range cells are empty.
QString AsciiTableCell(int col, int row);

// A reference window listing the codes 0 to 127: character, decimal, hexadecimal, and for
// the control codes their name and control-key notation. Not modal; frees itself on close.
class TfrmAscii : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ColCount = 5;
    static constexpr int RowCount = 129; // the title row included

    explicit TfrmAscii(QWidget *parent = nullptr);

    // The grid as shown, in the table's own coordinates (row 0 = the titles).
    QString Cell(int col, int row) const;

    QTableWidget *const grdAsciiTable;
};
