#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

class QPainter;

// The program's own pictures, drawn at run time (16 x 16, transparent background).

// The monitor's button pictures: 0 send, 1 refresh and send, 2 auto-send, 3 modem
// commands, 4 clear. Any other index gives a null pixmap.
QPixmap MenuImage(int index);
QList<QPixmap> MenuImages(); // all five, in index order

// The main window's tool bar: 0 ASCII table, 1 home page, 2 About.
QPixmap ToolBarImage(int index);

// The tool bar's button for what does not fit: chevrons pointing right (horizontal bar) or down.
QPixmap ToolBarExtensionImage(Qt::Orientation orientation);

// The program's icon at 16, 32 and 48 pixels.
QIcon ProgramIcon();
// Paints the program's icon into a square of size pixels at the painter's origin; the installed
// icon files (SVG and PNG) are made with it at build time.
void PaintProgramIcon(QPainter &painter, int size);
