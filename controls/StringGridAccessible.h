#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class TStringGrid;

// A string grid for screen readers: a table of its cells that are not fixed, whose column
// and row headers are the fixed cells, and whose selection is the current cell (or its row
// with row selection). Every cell of the grid, fixed or not, is a child, row by row; a
// cell's interface is made when first asked for and kept while the grid lives.
class TStringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TStringGridAccessible(TStringGrid *grid);

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // The interface of grid cell (col, row), fixed or not; nullptr outside the grid.
    QAccessibleInterface *GridCell(int col, int row) const;

protected:
    ~TStringGridAccessible() override;

private:
    TStringGrid *Grid() const;

    mutable QHash<int, QAccessible::Id> FCells; // by child index
};
