#pragma once

#include <QString>

// One entry of a pop-up menu as designed: what the frame builds its QMenu from.
// "&" in a caption marks the accelerator, as in a QAction's text.
struct TMenuItemData
{
    QString caption;
    int tag = 0;
    bool separator = false; // caption "-"
    bool checked = false;   // ticked when the menu is built
};
