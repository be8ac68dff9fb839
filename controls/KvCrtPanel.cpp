/*
 * Moves the scrolling text view's picture and cursor up one row, then asks for a repaint.
 */
#include "controls/KvCrtPanel.h"

TkvCrtPanel::TkvCrtPanel(QWidget *parent)
    : TkvCrt(true, parent)
{
}

void TkvCrtPanel::ScrollUp()
{
    Layout().ScrollUp();
    RequestRepaint();
}
