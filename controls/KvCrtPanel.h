#pragma once

#include "controls/KvCrt.h"

// The text view that scrolls: when the cursor reaches the row below the last, the picture
// moves up one row (the strip at the bottom takes the view's Color), so the newest rows
// stay visible at the bottom. A negative CursorY is stored as 0, and a cursor left beyond
// the last row is brought back by scrolling before anything is drawn.
class TkvCrtPanel : public TkvCrt
{
    Q_OBJECT

public:
    explicit TkvCrtPanel(QWidget *parent = nullptr);

    // Moves the picture up one row and the cursor with it.
    void ScrollUp();
};
