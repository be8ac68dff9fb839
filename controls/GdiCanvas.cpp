/*
 * Draws on a QImage it holds by reference, which must outlive the canvas. Lines, rectangles,
 * rounded rectangles and focus outlines are set pixel by pixel through Pixel, which drops pixels
 * off the image and writes the raw 32-bit value with no blending. Wide lines, polygon fills and
 * text go through a QPainter opened on the same image for that one call. Pen and brush are kept as
 * QRgb and read by each call that uses them, and MoveTo and LineTo share a current position.
 */
#include "controls/GdiCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TGdiCanvas::TGdiCanvas(QImage &image)
    : FImage(image)
{
}

// The scanline is read as 32-bit pixels, so the image must be in a 32-bit format.
void TGdiCanvas::Pixel(int x, int y, QRgb color)
{
    if (x < 0 || y < 0 || x >= FImage.width() || y >= FImage.height())
        return;
    reinterpret_cast<QRgb *>(FImage.scanLine(y))[x] = color;
}

// Bresenham with an integer error term. The loop stops on reaching (x2, y2) before plotting it, so
// the end is left out and a zero-length line draws nothing. Example (0,0)-(3,1): dx 3, dy 1, err
// 2; it plots (0,0), (1,0), (2,1), then stops at (3,1).
void TGdiCanvas::Line(int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx - dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        Pixel(x, y, FPen);
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

void TGdiCanvas::MoveTo(int x, int y)
{
    FPos = QPoint(x, y);
}

// Each segment leaves its end pixel to the next one, so in a chain of LineTo calls the shared
// points are drawn once.
void TGdiCanvas::LineTo(int x, int y)
{
    Line(FPos.x(), FPos.y(), x, y);
    FPos = QPoint(x, y);
}

// A width of 1 or less stays with Line and its left-out end. Wider lines go through QPainter,
// whose round caps do cover both ends, and the 0.5 offsets put the stroke on pixel centres so it
// lies over the 1-pixel line.
void TGdiCanvas::WideLine(int x1, int y1, int x2, int y2, int width)
{
    if (width <= 1) {
        Line(x1, y1, x2, y2);
        return;
    }
    QPainter p(&FImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgb(FPen), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

// The right and bottom edges (x2, y2) are left out, and the area is clipped to the image; an empty
// or inverted rectangle writes nothing.
void TGdiCanvas::FillRect(int x1, int y1, int x2, int y2, const QColor &color)
{
    // Row by row: the panels fill most of the window this way on every paint.
    const QRgb c = color.rgb();
    const int left = std::max(x1, 0);
    const int right = std::min(x2, FImage.width());
    if (left >= right)
        return;
    for (int y = std::max(y1, 0); y < std::min(y2, FImage.height()); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(FImage.scanLine(y)) + left, right - left, c);
}

// The brush fills only inside the one-pixel outline, and the outline follows in the pen. Example
// (0,0)-(4,3): the fill covers columns 1-2 of row 1, and the outline covers columns 0 and 3 and
// rows 0 and 2.
void TGdiCanvas::Rectangle(int x1, int y1, int x2, int y2, bool filled)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    if (filled)
        FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, QColor::fromRgb(FBrush));
    for (int x = x1; x < x2; ++x) {
        Pixel(x, y1, FPen);
        Pixel(x, y2 - 1, FPen);
    }
    for (int y = y1; y < y2; ++y) {
        Pixel(x1, y, FPen);
        Pixel(x2 - 1, y, FPen);
    }
}

// a and b are clamped to the box, so each radius is at most half a side; a zero radius makes every
// pixel of the box inside, which gives a plain rectangle.
void TGdiCanvas::RoundRect(int x1, int y1, int x2, int y2, int a, int b, bool filled)
{
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0)
        return;
    // Each corner is a quarter of the ellipse inscribed in an a x b box; a pixel belongs to
    // the shape when its centre lies inside, and to the outline when a side neighbour does not.
    const double rx = std::clamp(a, 0, w) / 2.0;
    const double ry = std::clamp(b, 0, h) / 2.0;
    auto inside = [&](int u, int v) {
        if (u < 0 || v < 0 || u >= w || v >= h)
            return false;
        if (rx <= 0 || ry <= 0)
            return true;
        // The centre of the corner ellipse on each axis, or -1 where the pixel lies between the
        // corners on that axis, in which case the pixel is inside. Example w 10, rx 3: u 1 gives
        // 3, u 8 gives 7, u 5 gives -1.
        const double cu = u < rx ? rx : (u >= w - rx ? w - rx : -1);
        const double cv = v < ry ? ry : (v >= h - ry ? h - ry : -1);
        if (cu < 0 || cv < 0)
            return true;
        const double du = (u + 0.5 - cu) / rx;
        const double dv = (v + 0.5 - cv) / ry;
        return du * du + dv * dv <= 1.0;
    };
    // Columns whose pixel and side neighbours all lie between the corners are inside and no
    // outline, on every row but the first and the last: only the pixels around them are tested.
    const int plainFrom = rx > 0 && ry > 0 ? int(std::ceil(rx)) + 1 : 1;
    // Example w 10, rx 3: plainFrom 4 and plainTo ceil(6) - 1 = 5, so columns 4-5 of such rows
    // skip the tests.
    const int plainTo = rx > 0 && ry > 0 ? int(std::ceil(w - rx - 1)) - 1 : w - 2;
    for (int v = 0; v < h; ++v) {
        const bool middleRow = v >= 1 && v <= h - 2;
        // A middle row whose rows above and below both lie clear of the corner rows: there every
        // column but the first and last is inside and not outline.
        const bool plainRow = middleRow && (rx <= 0 || ry <= 0 || (v - 1 >= ry && v + 1 < h - ry));
        // The first and last rows get from = w, an empty run, so every pixel on them is tested.
        const int from = plainRow ? 1 : (middleRow ? plainFrom : w);
        const int to = plainRow ? w - 2 : (middleRow ? plainTo : w - 1);
        for (int u = 0; u < w; ++u) {
            if (u >= from && u <= to) {
                // The whole run is filled by one FillRect in the brush (or just skipped when not
                // filled), and u jumps to its end.
                if (filled)
                    FillRect(x1 + u, y1 + v, x1 + to + 1, y1 + v + 1, QColor::fromRgb(FBrush));
                u = to;
                continue;
            }
            if (!inside(u, v))
                continue;
            // A side neighbour off the box counts as outside, so the outer ring of pixels is
            // always outline.
            const bool edge = !inside(u - 1, v) || !inside(u + 1, v) || !inside(u, v - 1)
                || !inside(u, v + 1);
            if (edge)
                Pixel(x1 + u, y1 + v, FPen);
            else if (filled)
                Pixel(x1 + u, y1 + v, FBrush);
        }
    }
}

void TGdiCanvas::Polygon(const QList<QPoint> &points)
{
    if (points.size() < 2)
        return;
    {
        // Filled without a pen and without antialiasing. The painter ends with this block, before
        // the outline is written pixel by pixel.
        QPainter p(&FImage);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(FBrush));
        p.drawPolygon(points.constData(), int(points.size()));
    }
    // The last point joins the first to close the outline. Because Line leaves out its end, each
    // vertex is drawn by the segment that starts there.
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint &from = points[i];
        const QPoint &to = points[(i + 1) % points.size()];
        Line(from.x(), from.y(), to.x(), to.y());
    }
}

// Only pixels with x + y even are touched, so the dotting follows the image grid. XOR with
// 0xFFFFFF inverts RGB and keeps alpha. The checks skip the bottom row when it is the top row, the
// right column when it is the left, and the corners on the sides. Each pixel is inverted once, so
// a second call restores the outline.
void TGdiCanvas::DrawFocusRect(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    auto invert = [this](int x, int y) {
        if (x < 0 || y < 0 || x >= FImage.width() || y >= FImage.height() || (x + y) % 2 != 0)
            return;
        Pixel(x, y, FImage.pixel(x, y) ^ 0x00FFFFFF);
    };
    for (int x = x1; x < x2; ++x) {
        invert(x, y1);
        if (y2 - 1 != y1)
            invert(x, y2 - 1);
    }
    for (int y = y1 + 1; y < y2 - 1; ++y) {
        invert(x1, y);
        if (x2 - 1 != x1)
            invert(x2 - 1, y);
    }
}

void TGdiCanvas::TextAt(int x, int y, const QString &text, const QFont &font, const QColor &color)
{
    if (text.isEmpty())
        return;
    QPainter p(&FImage);
    p.setFont(font);
    p.setPen(color);
    // Adding the ascent turns the top of the text (y) into the baseline that drawText expects.
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

void TGdiCanvas::TextCentred(int x1, int y1, int x2, int y2, const QString &text, const QFont &font,
                             const QColor &color, int horizontalAlignment, bool mnemonics)
{
    if (text.isEmpty())
        return;
    QPainter p(&FImage);
    p.setFont(font);
    p.setPen(color);
    int flags = horizontalAlignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (mnemonics)
        flags |= Qt::TextShowMnemonic;
    // QRect's corners are inclusive, so x2 - 1 and y2 - 1 keep this canvas's convention of leaving
    // out x2 and y2. TextDontClip lets a long caption run past the rectangle.
    p.drawText(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), flags, text);
}

void TGdiCanvas::TextRotated(int x, int y, int tenths, const QString &text, const QFont &font,
                             const QColor &color)
{
    if (text.isEmpty())
        return;
    QPainter p(&FImage);
    p.setFont(font);
    p.setPen(color);
    p.translate(x, y);
    // QPainter turns clockwise for positive angles with y pointing down, so the sign is flipped;
    // 900 tenths gives -90 degrees and text that reads upward.
    p.rotate(-tenths / 10.0);
    p.drawText(QPoint(0, p.fontMetrics().ascent()), text);
}
