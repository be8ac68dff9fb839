/*
 * Stores the box's border sides, thickness and palette link, repainting after each change, and
 * paints by filling a transparent image of the box's size through the virtual Paint before copying
 * it to the window.
 */
#include "controls/KvBox.h"

#include "controls/KvPal.h"

#include <QPainter>

TkvBox::TkvBox(QWidget *parent)
    : TkvCustomPanel(parent)
{
    setGeometry(0, 0, 100, 30);
}

void TkvBox::SetBorder(TBorders value)
{
    FBorder = value;
    update();
}

void TkvBox::SetBorderThick(int value)
{
    if (value < 1 || value > 6)
        return;
    FBorderThick = value;
    update();
}

void TkvBox::SetColorPalette(TkvPalette *palette)
{
    if (palette == FColorPalette)
        return;
    disconnect(FPaletteGone);
    FColorPalette = palette;
    // The old link is disconnected first, so the destruction of a replaced palette no longer
    // repaints this box.
    if (palette)
        FPaletteGone = connect(palette, &QObject::destroyed, this, qOverload<>(&QWidget::repaint));
    repaint();
}

void TkvBox::Paint(QImage &image)
{
    PaintPanelFace(image, Face());
}

void TkvBox::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Paint(image);
    QPainter(this).drawImage(0, 0, image);
}
