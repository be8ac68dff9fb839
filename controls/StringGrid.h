#pragma once

#include "core/TColor.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// A light grid of text cells: fixed rows and columns at the top and left (drawn raised in
// the fixed colour, they do not scroll), the other cells in the grid colour, no grid lines
// between cells, text at 2 pixels from a cell's top-left corner and clipped to it. It
// scrolls by whole columns and rows. Only cells that are on screen are ever painted, so
// rewriting many off-screen cells costs nothing but storing their text.
//
// The current cell (Col, Row) is always a non-fixed one; with row selection the whole row
// is shown selected, otherwise the current cell has a focus frame while the grid has focus.
class TStringGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TStringGrid(int colCount, int rowCount, QWidget *parent = nullptr);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }

    // Out-of-range cells read as empty and ignore writes.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    // Setting a default gives every column (row) that width (height).
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);

    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor color);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool rowSelect);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCurrent(int col, int row);
    // The first non-fixed column and row on screen.
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int col);
    int TopRow() const { return FTopRow; }
    void SetTopRow(int row);

    // Where a cell is on the viewport; an empty rectangle when it is not on screen.
    QRect CellRect(int col, int row) const;
    // The cell at a point of the viewport.
    bool CellAt(const QPoint &pos, int &col, int &row) const;

    // Selection of a block of non-fixed cells: a drag, Shift with the arrow keys, SelectAll.
    // Without a block the current cell is what Copy takes; only a block is drawn selected.
    bool HasRangeSelection() const { return FRangeSelected; }
    // The selected block in cells (columns as x, rows as y): the block, else the current cell.
    QRect Selection() const;
    void SelectRange(int fromCol, int fromRow, int toCol, int toRow);
    void SelectAll();
    void ClearSelection();
    // What Copy makes of a cell; unset, its text. Empty results are left out.
    std::function<QString(int col, int row)> CopyText;
    // The selection as copied: the cells of a row joined by spaces, rows by line ends.
    QString SelectedText() const;
    // Puts SelectedText on the clipboard.
    void CopySelection() const;

signals:
    void CurrentChanged(int col, int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Left edge of a column on the viewport, or -1 when it is scrolled away or past the right.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    int FirstCol() const;
    int NextCol(int col) const;
    int FirstRow() const;
    int NextRow(int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    int MaxLeftCol() const;
    int MaxTopRow() const;
    void UpdateScrollBars();
    void ScrollIntoView(int col, int row);
    void UpdateCell(int col, int row);
    void UpdateRow(int row);

    int FColCount;
    int FRowCount;
    std::vector<QString> FCells; // row by row
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FFixedCols = 1;
    int FFixedRows = 1;
    TColor FColor = clWindow;
    TColor FFixedColor = clBtnFace;
    bool FRowSelect = false;
    int FCol = 1;
    int FRow = 1;
    int FLeftCol = 1;
    int FTopRow = 1;
    bool FSyncingScrollBars = false;
    // The selected block while FRangeSelected; a drag or Shift move spans it from the anchor.
    QRect FBlock;
    int FAnchorCol = 1;
    int FAnchorRow = 1;
    bool FRangeSelected = false;
    bool FDragging = false;
};
