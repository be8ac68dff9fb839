#pragma once

#include "controls/KvBox.h"

// A box that draws only its caption, over whatever lies behind it: at (CapX + 1, CapY + 1)
// when CapX is 0 or more (CapY -1 then gives the top row), otherwise on one line, vertically
// centred and aligned by Alignment.
class TkvCBox : public TkvBox
{
    Q_OBJECT

public:
    explicit TkvCBox(QWidget *parent = nullptr);

    int CapX() const { return FCapX; }
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);

protected:
    void Paint(QImage &image) override;
    void PaintCaption(QImage &image);

private:
    int FCapX = -1;
    int FCapY = -1;
};
