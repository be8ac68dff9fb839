#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <tuple>
#include <utility>

// Helpers of the look tests: pixels as (r, g, b), the area where two pictures differ, a
// button's own painting with and without its caption.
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
template<typename TWidget>
QImage Paint(TWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    widget.PaintButton(painter);
    return image;
}

// The caption font of the monitor's buttons (Arial, 11 pixels), without smoothing so that
// caption pixels are exact.
inline QFont CaptionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The button painted without a caption and with the given one; its own caption is kept.
template<typename TButton>
std::pair<QImage, QImage> PaintWithoutAndWithCaption(TButton &button, const QString &caption)
{
    const QString old = button.text();
    button.setText(QString());
    QImage blank = Paint(button);
    button.setText(caption);
    QImage with = Paint(button);
    button.setText(old);
    return {blank, with};
}

// The smallest rectangle holding the pixels the caption changes.
template<typename TButton>
QRect CaptionBox(TButton &button, const QString &caption)
{
    const auto [blank, with] = PaintWithoutAndWithCaption(button, caption);
    return DiffBox(blank, with);
}

} // namespace looktest
