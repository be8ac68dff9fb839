#include "controls/KvBox.h"

#include "controls/ColorConv.h"
#include "controls/KvPal.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TkvBox::TkvBox(QWidget *parent) : QFrame(parent)
{
    setGeometry(0, 0, 100, 30);
    UpdateMargins();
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
    if (palette)
        FPaletteGone = connect(palette, &QObject::destroyed, this, qOverload<>(&QWidget::repaint));
    repaint();
}

void TkvBox::SetColor(TColor value)
{
    FColor = value;
    // Children that take their parent's colour find it in the palette.
    QPalette p = palette();
    p.setColor(QPalette::Window, Rgb(value));
    setPalette(p);
    update();
}

void TkvBox::SetFontColor(TColor value)
{
    FFontColor = value;
    update();
}

void TkvBox::SetCaption(const QString &value)
{
    FCaption = value;
    update();
}

void TkvBox::SetAlignment(Qt::Alignment value)
{
    FAlignment = value;
    update();
}

void TkvBox::SetBorderWidth(int value)
{
    FBorderWidth = std::max(0, value);
    UpdateMargins();
    update();
}

void TkvBox::UpdateMargins()
{
    const int inset = PanelInset(TBevelCut::bvRaised, TBevelCut::bvNone, 1, FBorderWidth);
    setContentsMargins(inset, inset, inset, inset);
}

QColor TkvBox::Rgb(TColor color) const
{
    return TColorToQColor(color, palette());
}

void TkvBox::Paint(QImage &image)
{
    TPanelFace face;
    face.color = Rgb(FColor);
    face.highlight = Rgb(clBtnHighlight);
    face.shadow = Rgb(clBtnShadow);
    face.borderWidth = FBorderWidth;
    face.caption = FCaption;
    face.alignment = FAlignment;
    face.font = font();
    face.textColor = Rgb(FFontColor);
    PaintPanelFace(image, face);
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

void TkvBox::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    emit mouseEntered();
}

void TkvBox::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    emit mouseLeft();
}

void TkvBox::mousePressEvent(QMouseEvent *e)
{
    emit mouseDown(e->button(), e->modifiers(), e->position().toPoint());
}
