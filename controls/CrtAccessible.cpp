/*
 * Feeds TCellTextAccessible the rows, cells and cursor of a TkvCrt by reading its text model and
 * character metrics.
 */
#include "controls/CrtAccessible.h"

#include "controls/KvCrt.h"
#include "core/CrtScreen.h"

TCrtAccessible::TCrtAccessible(TkvCrt *crt)
    : TCellTextAccessible(crt, QAccessible::Terminal)
{
    // Called in this constructor's body, so the virtual cell queries it makes already reach the
    // overrides below.
    StartWatching();
}

TkvCrt *TCrtAccessible::Crt() const
{
    return static_cast<TkvCrt *>(widget());
}

int TCrtAccessible::Rows() const
{
    return Crt()->Text().Rows();
}

int TCrtAccessible::Cols() const
{
    return Crt()->Text().Cols();
}

QString TCrtAccessible::CellText(int row, int col) const
{
    return Crt()->Text().CellText(row, col);
}

QRect TCrtAccessible::CellRect(int row, int col) const
{
    const TkvCrt *crt = Crt();
    // Cells lie on a fixed grid from the screen origin, the uniform layout that offsetAtPoint in
    // the base class relies on.
    return QRect(col * crt->CharWidth() + TCrtScreen::OriginX,
                 row * crt->LineHeight() + TCrtScreen::OriginY, crt->CharWidth(),
                 crt->LineHeight());
}

QPoint TCrtAccessible::CursorCell() const
{
    return QPoint(Crt()->CursorX(), Crt()->CursorY());
}
