/*
 * Keeps one colour per edge in an array indexed by TEdge and paints by filling an opaque image
 * with the panel face, drawing each edge over it as a wide line, then copying the image to the
 * window.
 */
#include "controls/KvColorPanel.h"

#include "controls/GdiCanvas.h"

#include <QPainter>

TkvColorPanel::TkvColorPanel(QWidget *parent)
    : TkvCustomPanel(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
    SetBevelOuter(TBevelCut::bvNone);
}

TColor TkvColorPanel::GetByIndex(int index) const
{
    // Indexes outside 0 to 3 read 0 and are ignored when set.
    return index >= 0 && index < int(FEdges.size()) ? FEdges[std::size_t(index)] : 0;
}

void TkvColorPanel::SetByIndex(int index, TColor value)
{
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

void TkvColorPanel::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    QImage image(w, h, QImage::Format_RGB32);
    PaintPanelFace(image, Face());

    TGdiCanvas canvas(image);
    auto edge = [&](int index, int x1, int y1, int x2, int y2) {
        const TColor colour = FEdges[std::size_t(index)];
        if (colour == clNone)
            return;
        canvas.SetPen(Rgb(colour));
        canvas.WideLine(x1, y1, x2, y2, FBorderThick);
    };
    // Left and top run to h or w, one past the last pixel, while right and bottom lie on the last
    // column and row: a 185 by 41 panel has its right edge at x 184 from y 0 to 40.
    edge(edLeft, 0, 0, 0, h);
    edge(edTop, 0, 0, w, 0);
    edge(edRight, w - 1, 0, w - 1, h - 1);
    edge(edBottom, 0, h - 1, w, h - 1);
    QPainter(this).drawImage(0, 0, image);
}
