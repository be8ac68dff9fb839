/*
 * Draws a panel into an image. PaintPanelFace applies the outer bevel, a border ring in the face
 * colour and the inner bevel, each shrinking the rectangle through Frame3D. It then fills what
 * remains and places one caption line in it. PanelInset adds up the same widths, so children fit
 * inside the frames.
 */
#include "controls/PanelFace.h"

#include "controls/GdiCanvas.h"

#include <QFontMetrics>

QRect Frame3D(QImage &image, QRect rect, const QColor &topLeft, const QColor &bottomRight,
              int width)
{
    TGdiCanvas canvas(image);
    // rect holds exclusive right and bottom edges as (left, top, right, bottom).
    int left = rect.left();
    int top = rect.top();
    int right = rect.left() + rect.width() - 1;
    int bottom = rect.top() + rect.height() - 1;
    // Each ring draws its top-left and bottom-right edges as one pen path, then moves every edge
    // in by one pixel. Example: a 10x8 rect with width 2 returns a 6x4 rect at (2, 2).
    for (; width > 0; --width) {
        canvas.SetPen(topLeft);
        canvas.MoveTo(left, bottom);
        canvas.LineTo(left, top);
        canvas.LineTo(right, top);
        canvas.SetPen(bottomRight);
        canvas.LineTo(right, bottom);
        canvas.LineTo(left - 1, bottom);
        ++left;
        ++top;
        --right;
        --bottom;
    }
    return QRect(left, top, right + 1 - left, bottom + 1 - top);
}

int PanelInset(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth)
{
    int inset = borderWidth;
    if (outer != TBevelCut::bvNone)
        inset += bevelWidth;
    if (inner != TBevelCut::bvNone)
        inset += bevelWidth;
    return inset;
}

void PaintPanelFace(QImage &image, const TPanelFace &face)
{
    QRect rect(0, 0, image.width(), image.height());
    auto bevel = [&](TBevelCut cut) {
        if (cut == TBevelCut::bvNone)
            return;
        const bool raised = cut == TBevelCut::bvRaised;
        rect = Frame3D(image, rect, raised ? face.highlight : face.shadow,
                       raised ? face.shadow : face.highlight, face.bevelWidth);
    };
    bevel(face.bevelOuter);
    // A zero border width draws nothing and returns rect unchanged. The border takes the face
    // colour on both sides.
    rect = Frame3D(image, rect, face.color, face.color, face.borderWidth);
    bevel(face.bevelInner);
    TGdiCanvas canvas(image);
    canvas.FillRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                    face.color);
    if (face.caption.isEmpty())
        return;
    // One text line high, centred in the space left inside the frames.
    const int lineHeight = QFontMetrics(face.font).height();
    // When the line is taller than the space inside the frames, top lands above rect.top().
    const int top = rect.top() + (rect.height() - lineHeight) / 2;
    canvas.TextCentred(rect.left(), top, rect.left() + rect.width(), top + lineHeight, face.caption,
                       face.font, face.textColor, int(face.alignment & Qt::AlignHorizontal_Mask),
                       true);
}
