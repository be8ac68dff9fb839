#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <tuple>

// Helpers of the look tests: pixels as (r, g, b) and the area where two pictures differ.
namespace looktest {

using Rgb = std::tuple<int, int, int>;

inline Rgb At(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return {qRed(p), qGreen(p), qBlue(p)};
}

inline Rgb Gray(int v)
{
    return {v, v, v};
}

// The smallest rectangle holding every pixel in which a and b differ (null if none).
inline QRect DiffBox(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Paints a widget through its own paint routine into a fresh opaque image.
template <typename TWidget>
QImage Paint(TWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    widget.PaintButton(painter);
    return image;
}

}  // namespace looktest
