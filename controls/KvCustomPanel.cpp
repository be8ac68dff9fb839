/*
 * Backs the framed panels with stored look properties that each repaint the panel when set. Colour
 * also goes into the palette's Window role so children can take it. The bevel and border setters
 * clamp negative widths to zero and recompute the contents margins, so children always sit inside
 * the drawn frame. Face() gathers everything into one TPanelFace for descendants to paint from.
 * Pointer entry, exit and presses are reported as signals rather than handled here.
 */
#include "controls/KvCustomPanel.h"

#include "controls/ColorConv.h"

#include <QMouseEvent>

#include <algorithm>

TkvCustomPanel::TkvCustomPanel(QWidget *parent)
    : QFrame(parent)
{
    // Sets the margins from the default bevel settings before any setter runs.
    UpdateMargins();
}

void TkvCustomPanel::SetColor(TColor value)
{
    FColor = value;
    // Children that take their parent's colour find it in the palette.
    QPalette p = palette();
    // TColor values are resolved through the current palette, so system colours follow it.
    p.setColor(QPalette::Window, Rgb(value));
    setPalette(p);
    update();
}

void TkvCustomPanel::SetFontColor(TColor value)
{
    FFontColor = value;
    update();
}

void TkvCustomPanel::SetCaption(const QString &value)
{
    FCaption = value;
    update();
}

void TkvCustomPanel::SetAlignment(Qt::Alignment value)
{
    FAlignment = value;
    update();
}

void TkvCustomPanel::SetBorderWidth(int value)
{
    // A negative width is stored as 0.
    FBorderWidth = std::max(0, value);
    UpdateMargins();
    update();
}

void TkvCustomPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    UpdateMargins();
    update();
}

void TkvCustomPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    UpdateMargins();
    update();
}

void TkvCustomPanel::SetBevelWidth(int value)
{
    FBevelWidth = std::max(0, value);
    UpdateMargins();
    update();
}

void TkvCustomPanel::UpdateMargins()
{
    // Recomputed on every bevel or border change so the children's area shrinks or grows with the
    // frame.
    const int inset = PanelInset(FBevelOuter, FBevelInner, FBevelWidth, FBorderWidth);
    setContentsMargins(inset, inset, inset, inset);
}

QColor TkvCustomPanel::Rgb(TColor color) const
{
    return TColorToQColor(color, palette());
}

TPanelFace TkvCustomPanel::Face() const
{
    // System highlight and shadow colours are resolved at call time, so a palette change shows at
    // the next paint.
    TPanelFace face;
    face.color = Rgb(FColor);
    face.highlight = Rgb(clBtnHighlight);
    face.shadow = Rgb(clBtnShadow);
    face.bevelOuter = FBevelOuter;
    face.bevelInner = FBevelInner;
    face.bevelWidth = FBevelWidth;
    face.borderWidth = FBorderWidth;
    face.caption = FCaption;
    face.alignment = FAlignment;
    face.font = font();
    face.textColor = Rgb(FFontColor);
    return face;
}

void TkvCustomPanel::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    emit mouseEntered();
}

void TkvCustomPanel::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    emit mouseLeft();
}

void TkvCustomPanel::mousePressEvent(QMouseEvent *e)
{
    // The base class is not called, so the press is only reported through mouseDown.
    emit mouseDown(e->button(), e->modifiers(), e->position().toPoint());
}
