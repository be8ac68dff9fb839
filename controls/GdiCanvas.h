#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

// Pixel-exact drawing on an off-screen image with the conventions the controls are laid out
// in: a line covers its start and every pixel toward its end but not the end itself; a
// rectangle (x1, y1)-(x2, y2) has its outline on columns x1, x2 - 1 and rows y1, y2 - 1; a
// rounded rectangle replaces each corner by a quarter of an ellipse a x b pixels. Pixels
// outside the image are skipped.
class TGdiCanvas
{
public:
    explicit TGdiCanvas(QImage &image);

    QImage &Image() { return FImage; }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }

    void SetPen(const QColor &color) { FPen = color.rgb(); }
    void SetBrush(const QColor &color) { FBrush = color.rgb(); }

    void Pixel(int x, int y, QRgb color);
    QRgb PixelAt(int x, int y) const { return FImage.pixel(x, y); }

    void Line(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // A line drawn with a pen wider than one pixel (round ends), centred on the 1-pixel line.
    void WideLine(int x1, int y1, int x2, int y2, int width);

    void FillRect(int x1, int y1, int x2, int y2, const QColor &color);
    void Rectangle(int x1, int y1, int x2, int y2, bool filled);
    void RoundRect(int x1, int y1, int x2, int y2, int a, int b, bool filled);
    void Polygon(const QList<QPoint> &points); // outline in the pen, inside in the brush
    // Inverts every other pixel of the outline of (x1, y1)-(x2, y2).
    void DrawFocusRect(int x1, int y1, int x2, int y2);

    // Text with its first character cell's top left at (x, y), no background.
    void TextAt(int x, int y, const QString &text, const QFont &font, const QColor &color);
    // One line centred in the rectangle; "&" marks the underlined character, "&&" is "&".
    void TextCentred(int x1, int y1, int x2, int y2, const QString &text, const QFont &font,
                     const QColor &color, int horizontalAlignment = Qt::AlignHCenter,
                     bool mnemonics = true);
    // Text at (x, y) turned counter-clockwise about that point by tenths of a degree.
    void TextRotated(int x, int y, int tenths, const QString &text, const QFont &font,
                     const QColor &color);

private:
    QImage &FImage;
    QRgb FPen = 0xFF000000;
    QRgb FBrush = 0xFFFFFFFF;
    QPoint FPos;
};
