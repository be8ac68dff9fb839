#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One cell of a string grid: column, row (0-based, fixed row and column included) and text.
struct TGridCellText
{
    int col;
    int row;
    QString text;
};

// The ten value cells of the checksum table for `sendData`, in the order they are written:
// (1,1) (2,1) (1,2) (2,2) (2,3) (1,4) (2,4) (1,5) (2,5) (2,6). Column 1 is decimal, column 2
// lower-case hexadecimal. With sendBoxEmpty every one of them is the empty text.
QList<TGridCellText> CheckSumTableCells(const QByteArray &sendData, bool sendBoxEmpty);

// The cells the table is set up with and that never change: the titles of row 0 and
// column 0, and the "*" in (1,3) and (1,6).
QList<TGridCellText> CheckSumTableFixedCells();
