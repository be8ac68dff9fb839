/*
 * Exposes the grid as an accessible table. Its children are every grid cell in row order at index
 * row * ColCount + col. GridCell makes each one on first request, registers it with QAccessible
 * and caches its id by index in FCells; the destructor deletes them. Table coordinates skip the
 * fixed cells: table (row, column) is grid cell (column + FixedCols, row + FixedRows), and the
 * fixed cells supply the header texts. Selection is read from Col, Row and RowSelect alone.
 */
#include "controls/StringGridAccessible.h"

#include "controls/StringGrid.h"
#include "controls/StringGridCellAccessible.h"

TStringGridAccessible::TStringGridAccessible(TStringGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

TStringGridAccessible::~TStringGridAccessible()
{
    // Each cached interface was registered in GridCell, so it is released by its id.
    for (const QAccessible::Id id : std::as_const(FCells))
        QAccessible::deleteAccessibleInterface(id);
}

TStringGrid *TStringGridAccessible::Grid() const
{
    return static_cast<TStringGrid *>(widget());
}

void *TStringGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TStringGridAccessible::childCount() const
{
    return Grid()->ColCount() * Grid()->RowCount();
}

QAccessibleInterface *TStringGridAccessible::GridCell(int col, int row) const
{
    const TStringGrid *grid = Grid();
    if (col < 0 || col >= grid->ColCount() || row < 0 || row >= grid->RowCount())
        return nullptr;
    const int index = row * grid->ColCount() + col;
    // A cached cell returns the same registered interface each time.
    if (const auto found = FCells.constFind(index); found != FCells.cend())
        return QAccessible::accessibleInterface(*found);
    auto *cell = new TStringGridCellAccessible(Grid(), col, row);
    FCells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface *TStringGridAccessible::child(int index) const
{
    const int cols = Grid()->ColCount();
    // The cols check also guards the division. Example: with 5 columns, index 17 is cell (2, 3).
    if (index < 0 || index >= childCount() || cols == 0)
        return nullptr;
    return GridCell(index % cols, index / cols);
}

int TStringGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const TStringGridCellAccessible *>(child);
    // Cells of another grid give -1.
    if (!cell || cell->Grid() != Grid())
        return -1;
    return cell->Row() * Grid()->ColCount() + cell->Col();
}

QAccessibleInterface *TStringGridAccessible::childAt(int x, int y) const
{
    const TStringGrid *grid = Grid();
    // x and y are screen coordinates, while CellAt takes viewport coordinates.
    const QPoint local = grid->viewport()->mapFromGlobal(QPoint(x, y));
    int col = 0;
    int row = 0;
    if (!grid->CellAt(local, col, row))
        return nullptr;
    return GridCell(col, row);
}

QAccessibleInterface *TStringGridAccessible::focusChild() const
{
    if (!Grid()->hasFocus())
        return nullptr;
    return GridCell(Grid()->Col(), Grid()->Row());
}

int TStringGridAccessible::columnCount() const
{
    // Never negative, even when every column is fixed.
    return std::max(Grid()->ColCount() - Grid()->FixedCols(), 0);
}

int TStringGridAccessible::rowCount() const
{
    return std::max(Grid()->RowCount() - Grid()->FixedRows(), 0);
}

QAccessibleInterface *TStringGridAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return GridCell(column + Grid()->FixedCols(), row + Grid()->FixedRows());
}

QString TStringGridAccessible::columnDescription(int column) const
{
    QStringList parts;
    for (int row = 0; row < Grid()->FixedRows(); ++row)
        parts.append(Grid()->Cell(column + Grid()->FixedCols(), row));
    return parts.join(u' ').trimmed();
}

QString TStringGridAccessible::rowDescription(int row) const
{
    QStringList parts;
    for (int col = 0; col < Grid()->FixedCols(); ++col)
        parts.append(Grid()->Cell(col, row + Grid()->FixedRows()));
    return parts.join(u' ').trimmed();
}

int TStringGridAccessible::selectedCellCount() const
{
    return int(selectedCells().size());
}

QList<QAccessibleInterface *> TStringGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (rowCount() == 0 || columnCount() == 0)
        return cells;
    const TStringGrid *grid = Grid();
    // With row selection, every non-fixed cell of the current row counts as selected.
    if (grid->RowSelect()) {
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col)
            cells.append(GridCell(col, grid->Row()));
    } else {
        cells.append(GridCell(grid->Col(), grid->Row()));
    }
    return cells;
}

int TStringGridAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> TStringGridAccessible::selectedRows() const
{
    if (!Grid()->RowSelect() || rowCount() == 0)
        return {};
    // A table row index, so the fixed rows are subtracted.
    return {Grid()->Row() - Grid()->FixedRows()};
}

bool TStringGridAccessible::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

bool TStringGridAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Selecting a row moves the current cell there and keeps its column; SetCurrent scrolls it
    // into view and sends the accessible event.
    Grid()->SetCurrent(Grid()->Col(), row + Grid()->FixedRows());
    return true;
}
