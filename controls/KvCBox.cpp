/*
 * Paints only a box's caption into its off-screen image, at a fixed offset or centred on one line.
 */
#include "controls/KvCBox.h"

#include "controls/GdiCanvas.h"

TkvCBox::TkvCBox(QWidget *parent)
    : TkvBox(parent)
{
}

void TkvCBox::SetCapX(int value)
{
    FCapX = value;
    update();
}

void TkvCBox::SetCapY(int value)
{
    FCapY = value;
    update();
}

void TkvCBox::Paint(QImage &image)
{
    PaintCaption(image);
}

void TkvCBox::PaintCaption(QImage &image)
{
    TGdiCanvas canvas(image);
    const QColor colour = Rgb(FontColor());
    // A negative CapX chooses centred text; otherwise CapX 0, CapY 0 puts the text at (1, 1).
    if (FCapX >= 0)
        canvas.TextAt(FCapX + 1, FCapY + 1, Caption(), font(), colour);
    else
        canvas.TextCentred(0, 0, width(), height(), Caption(), font(), colour,
                           int(Alignment() & Qt::AlignHorizontal_Mask), true);
}
