#pragma once

#include "controls/CellTextAccessible.h"

class TAdTerminal;

// The terminal view for screen readers: its screen as text, with the cursor; typed keys go
// to the line, so it is not read-only.
class TTerminalViewAccessible : public TCellTextAccessible
{
public:
    explicit TTerminalViewAccessible(TAdTerminal *terminal);

protected:
    int Rows() const override;
    int Cols() const override;
    QString CellText(int row, int col) const override;
    QRect CellRect(int row, int col) const override;
    QPoint CursorCell() const override;
    bool ReadOnly() const override { return false; }

private:
    TAdTerminal *Terminal() const;
};
