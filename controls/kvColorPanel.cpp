/*
 * Paints a panel face and then draws each of its four edges over it in that edge's own colour.
 * Every setter stores its value and calls update(). The bevel and border setters also recompute
 * the contents margins through PanelInset, so child widgets sit inside the bevels. paintEvent
 * builds the whole picture in an off-screen RGB32 image: PaintPanelFace draws the colour, bevels
 * and caption, then a TGdiCanvas draws the edges with WideLine, and the result is copied to the
 * widget in one call. Mouse enter, leave and press are passed on as signals.
 */
#include "controls/kvColorPanel.h"

#include "controls/ColorConv.h"
#include "controls/GdiCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TkvColorPanel::TkvColorPanel(QWidget *parent) : QFrame(parent)
{
    // paintEvent covers every pixel through the image, so Qt does not have to clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
    // Sets the margins from the default bevels (none, width 1, border 0) before any setter runs.
    UpdateMargins();
}

TColor TkvColorPanel::GetByIndex(int index) const
{
    // Any index outside 0..3 gives 0 instead of reading past the four-element array.
    return index >= 0 && index < int(FEdges.size()) ? FEdges[std::size_t(index)] : 0;
}

void TkvColorPanel::SetByIndex(int index, TColor value)
{
    // An out-of-range index is ignored, and no repaint is asked for.
    if (index < 0 || index >= int(FEdges.size()))
        return;
    FEdges[std::size_t(index)] = value;
    update();
}

void TkvColorPanel::SetEdgeColors(TColor value)
{
    FEdges.fill(value);
    update();
}

void TkvColorPanel::SetBorderThick(int value)
{
    FBorderThick = value;
    update();
}

void TkvColorPanel::SetColor(TColor value)
{
    FColor = value;
    QPalette p = palette();
    // The same resolved colour also becomes the palette's Window role, so anything that reads the
    // background from the palette matches the face.
    p.setColor(QPalette::Window, Rgb(value));
    setPalette(p);
    update();
}

void TkvColorPanel::SetFontColor(TColor value)
{
    FFontColor = value;
    update();
}

void TkvColorPanel::SetCaption(const QString &value)
{
    FCaption = value;
    update();
}

void TkvColorPanel::SetAlignment(Qt::Alignment value)
{
    FAlignment = value;
    update();
}

void TkvColorPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    UpdateMargins();
    update();
}

void TkvColorPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    UpdateMargins();
    update();
}

void TkvColorPanel::SetBevelWidth(int value)
{
    // A negative width is clamped to 0, which keeps the inset passed to setContentsMargins from
    // going negative.
    FBevelWidth = std::max(0, value);
    UpdateMargins();
    update();
}

void TkvColorPanel::SetBorderWidth(int value)
{
    FBorderWidth = std::max(0, value);
    UpdateMargins();
    update();
}

void TkvColorPanel::UpdateMargins()
{
    const int inset = PanelInset(FBevelOuter, FBevelInner, FBevelWidth, FBorderWidth);
    setContentsMargins(inset, inset, inset, inset);
}

QColor TkvColorPanel::Rgb(TColor color) const
{
    // TColor values are resolved by TColorToQColor against this widget's palette.
    return TColorToQColor(color, palette());
}

void TkvColorPanel::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    // With a zero width or height there is nothing to draw, so no image is built.
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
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
    PaintPanelFace(image, face);

    TGdiCanvas canvas(image);
    // An edge set to clNone is skipped, and the face shows through there.
    auto edge = [&](int index, int x1, int y1, int x2, int y2) {
        const TColor colour = FEdges[std::size_t(index)];
        if (colour == clNone)
            return;
        canvas.SetPen(Rgb(colour));
        canvas.WideLine(x1, y1, x2, y2, FBorderThick);
    };
    // Edges draw in the order left, top, right, bottom, so later edges cover earlier ones at
    // shared corners. On a 185×41 panel the right edge runs at x=184 from y 0 to 40, and the
    // bottom edge at y=40 from x 0 to 185.
    edge(edLeft, 0, 0, 0, h);
    edge(edTop, 0, 0, w, 0);
    edge(edRight, w - 1, 0, w - 1, h - 1);
    edge(edBottom, 0, h - 1, w, h - 1);
    // The finished image is shown in a single drawImage, so the face never appears on screen
    // without its edges.
    QPainter(this).drawImage(0, 0, image);
}

void TkvColorPanel::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    emit mouseEntered();
}

void TkvColorPanel::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    emit mouseLeft();
}

void TkvColorPanel::mousePressEvent(QMouseEvent *e)
{
    // QFrame's handler is not called. The position is in widget coordinates, rounded to whole
    // pixels.
    emit mouseDown(e->button(), e->modifiers(), e->position().toPoint());
}
