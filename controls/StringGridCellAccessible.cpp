/*
 * Answers screen-reader queries for one grid cell by reading the live grid on every call, through
 * a guarded pointer that turns null when the grid is destroyed. isValid gates the queries: once
 * the grid is gone or has shrunk below the cell, text, rect, role, state and the header lists fall
 * back to empty or neutral answers. Fixed cells act as headers and get no table-cell interface.
 * Other cells count their indices past the fixed rows and columns, and fetch their headers from
 * the grid's own accessible interface.
 */
#include "controls/StringGridCellAccessible.h"

#include "controls/StringGrid.h"
#include "controls/StringGridAccessible.h"

#include <QWidget>
#include <QWindow>

TStringGridCellAccessible::TStringGridCellAccessible(TStringGrid *grid, int col, int row)
    : FGrid(grid),
      FCol(col),
      FRow(row)
{
}

bool TStringGridCellAccessible::isValid() const
{
    // Only upper bounds are checked: cell (5, 2) turns invalid once ColCount drops to 5.
    return FGrid && FCol < FGrid->ColCount() && FRow < FGrid->RowCount();
}

bool TStringGridCellAccessible::Fixed() const
{
    // Needs a live grid; each caller in this file checks isValid first.
    return FRow < FGrid->FixedRows() || FCol < FGrid->FixedCols();
}

QWindow *TStringGridCellAccessible::window() const
{
    return FGrid ? FGrid->window()->windowHandle() : nullptr;
}

QAccessibleInterface *TStringGridCellAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(FGrid.data());
}

QString TStringGridCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return QString();
    return FGrid->Cell(FCol, FRow);
}

QRect TStringGridCellAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const QRect local = FGrid->CellRect(FCol, FRow);
    if (local.isEmpty())
        return QRect();
    return QRect(FGrid->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role TStringGridCellAccessible::role() const
{
    if (!isValid())
        return QAccessible::Cell;
    // Row is tested first, so a corner cell in both a fixed row and a fixed column reports
    // ColumnHeader.
    if (FRow < FGrid->FixedRows())
        return QAccessible::ColumnHeader;
    if (FCol < FGrid->FixedCols())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

QAccessible::State TStringGridCellAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (FGrid->CellRect(FCol, FRow).isEmpty())
        s.invisible = s.offscreen = true;
    if (!FGrid->isEnabled())
        s.disabled = true;
    if (!Fixed()) {
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = FGrid->hasFocus() && FCol == FGrid->Col() && FRow == FGrid->Row();
    }
    return s;
}

void *TStringGridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface && isValid() && !Fixed())
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

bool TStringGridCellAccessible::isSelected() const
{
    if (!isValid() || Fixed() || FRow != FGrid->Row())
        return false;
    // With Row() 3 and Col() 2, cell (2, 3) is selected, and (4, 3) only when RowSelect is on.
    return FGrid->RowSelect() || FCol == FGrid->Col();
}

QList<QAccessibleInterface *> TStringGridCellAccessible::columnHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (!isValid())
        return headers;
    // Assumes the grid's accessible interface is a TStringGridAccessible.
    auto *grid = static_cast<TStringGridAccessible *>(parent());
    for (int row = 0; row < FGrid->FixedRows(); ++row)
        headers.append(grid->GridCell(FCol, row));
    return headers;
}

QList<QAccessibleInterface *> TStringGridCellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (!isValid())
        return headers;
    auto *grid = static_cast<TStringGridAccessible *>(parent());
    for (int col = 0; col < FGrid->FixedCols(); ++col)
        headers.append(grid->GridCell(col, FRow));
    return headers;
}

int TStringGridCellAccessible::columnIndex() const
{
    // With one fixed column, FCol 1 gives 0 and the fixed FCol 0 gives -1.
    return FGrid ? FCol - FGrid->FixedCols() : -1;
}

int TStringGridCellAccessible::rowIndex() const
{
    return FGrid ? FRow - FGrid->FixedRows() : -1;
}
