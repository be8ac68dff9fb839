/*
 * Declares one grid cell as both a general accessible interface and a table cell, identified by
 * nothing but its grid, column and row. It owns no QObject, has no children and ignores setText.
 * Each cell spans one column and one row, and its table is its parent, the grid's own interface.
 */
#pragma once

#include <QAccessible>
#include <QPointer>

class TStringGrid;

// One cell of a string grid for screen readers: its text is its name; a fixed cell is a
// column or row header, any other a table cell.
class TStringGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TStringGridCellAccessible(TStringGrid *grid, int col, int row);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    TStringGrid *Grid() const { return FGrid; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    bool Fixed() const;

    // Turns null when the grid is destroyed, which isValid and the index methods check.
    QPointer<TStringGrid> FGrid;
    // Column and row in grid coordinates, with fixed columns and rows counted too.
    int FCol;
    int FRow;
};
