#pragma once

#include "core/TColor.h"

#include <QColor>
#include <QPalette>

// A stored colour turned into a screen colour. System colours (negative values) take the
// matching role of the given palette, so they follow the desktop's theme; a plain colour is
// its 0x00BBGGRR value. clNone has no colour of its own: callers test for it before drawing.
QColor TColorToQColor(TColor color, const QPalette &palette);
QColor TColorToQColor(TColor color); // with the application's palette

// The colour as 0x00BBGGRR with a system colour resolved through the palette.
TColor ColorToRGB(TColor color, const QPalette &palette);

TColor QColorToTColor(const QColor &color);
