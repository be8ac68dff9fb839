/*
 * Paints the flat bar into an image: a solid fill, optional silver edge lines, then the caption
 * drawn by the base class.
 */
#include "controls/KvFlat.h"

#include "controls/GdiCanvas.h"

TkvFlat::TkvFlat(QWidget *parent)
    : TkvCBox(parent)
{
    // Paint fills every pixel first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TkvFlat::SetFillColor(TFillColor value)
{
    FFillColor = value;
    update();
}

void TkvFlat::Paint(QImage &image)
{
    TGdiCanvas canvas(image);
    const int w = width();
    const int h = height();
    canvas.FillRect(0, 0, w, h, Rgb(Color()));
    canvas.SetPen(Rgb(clSilver));
    if (Border() & TBorder::brLeft)
        canvas.Line(0, 0, 0, h);
    if (Border() & TBorder::brTop)
        canvas.Line(0, 0, w, 0);
    // Right and bottom lines sit on the last column and row, w - 1 and h - 1, while the left and
    // top lines run out to w and h.
    if (Border() & TBorder::brRight)
        canvas.Line(w - 1, 0, w - 1, h - 1);
    if (Border() & TBorder::brBottom)
        canvas.Line(0, h - 1, w - 1, h - 1);
    PaintCaption(image);
}
