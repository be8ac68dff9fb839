#pragma once

#include "controls/CellTextAccessible.h"

class TkvCrt;

// The text and hex views for screen readers: a read-only terminal whose text is what the
// picture shows.
class TCrtAccessible : public TCellTextAccessible
{
public:
    explicit TCrtAccessible(TkvCrt *crt);

protected:
    int Rows() const override;
    int Cols() const override;
    QString CellText(int row, int col) const override;
    QRect CellRect(int row, int col) const override;
    QPoint CursorCell() const override;
    bool ReadOnly() const override { return true; }

private:
    TkvCrt *Crt() const;
};
