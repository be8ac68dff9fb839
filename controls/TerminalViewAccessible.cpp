/*
 * Gives the generic cell-text accessible the terminal's screen: its size, each cell's text and
 * rectangle, and the cursor, all read live from the view's engine. A wide character reads once,
 * because its covered half gives an empty string, while a blank cell gives a space, as in
 * SelectedText.
 */
#include "controls/TerminalViewAccessible.h"

#include "controls/TerminalView.h"

#include <algorithm>

TTerminalViewAccessible::TTerminalViewAccessible(TAdTerminal *terminal)
    : TCellTextAccessible(terminal, QAccessible::Terminal)
{
    StartWatching();
}

TAdTerminal *TTerminalViewAccessible::Terminal() const
{
    return static_cast<TAdTerminal *>(widget());
}

int TTerminalViewAccessible::Rows() const
{
    return Terminal()->Engine().Rows();
}

int TTerminalViewAccessible::Cols() const
{
    return Terminal()->Engine().Cols();
}

QString TTerminalViewAccessible::CellText(int row, int col) const
{
    const TTermCell cell = Terminal()->Engine().Cell(row, col);
    if (cell.width == 0)
        return QString();
    return cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
}

QRect TTerminalViewAccessible::CellRect(int row, int col) const
{
    // The view is exactly its cells.
    const TAdTerminal *terminal = Terminal();
    // Guarded against zero counts; a view 216 pixels wide with 27 columns gives 8-pixel cells.
    const int width = terminal->width() / std::max(Cols(), 1);
    const int height = terminal->height() / std::max(Rows(), 1);
    return QRect(col * width, row * height, width, height);
}

QPoint TTerminalViewAccessible::CursorCell() const
{
    const TTerminalEngine &engine = Terminal()->Engine();
    // The cursor as (column, row).
    return QPoint(engine.CursorCol(), engine.CursorRow());
}
