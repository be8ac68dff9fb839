/*
 * Holds helpers that both gradient buttons share. TGradiStepper keeps a running face colour that
 * GradiBand paints one band at a time, stepping between bands. GrayImage turns an image gray in
 * place. ChooseGradiColors picks the colour set for the focus and hover state, and
 * StripFirstAmpersand gives the caption as drawn.
 */
#include "controls/GradiPaint.h"

#include "controls/GdiCanvas.h"
#include "controls/KvGradiClrs.h"

#include <algorithm>

int ClampByte(float value)
{
    // The negated comparison catches NaN along with values at or below zero, because every
    // comparison with NaN is false.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(value);
}

TGradiStepper::TGradiStepper(const QColor &begin, const QColor &end, int steps)
    : FRed(begin.red()),
      FGreen(begin.green()),
      FBlue(begin.blue())
{
    // With no steps the increments stay zero, so the colour stays at the begin colour.
    if (steps <= 0)
        return;
    FIncRed = float(double(end.red() - begin.red()) / steps);
    FIncGreen = float(double(end.green() - begin.green()) / steps);
    FIncBlue = float(double(end.blue() - begin.blue()) / steps);
}

void TGradiStepper::Step()
{
    // Example: red 100 toward 90 over 20 steps gives an increment of -0.5; 99.5 truncates to 99,
    // so red drops by 1 each step and reaches 80 after 20 steps, past the end colour.
    FRed = ClampByte(float(FRed) + FIncRed);
    FGreen = ClampByte(float(FGreen) + FIncGreen);
    FBlue = ClampByte(float(FBlue) + FIncBlue);
}

void GradiBand(TGdiCanvas &canvas, int x1, int y1, int x2, int y2, const QColor &color)
{
    // A rightward row or a downward column is drawn as a fill with its end left out. A single
    // point falls into the row branch and fills nothing. Leftward, upward and slanted bands go
    // through Line, which also leaves the end out.
    if (y1 == y2 && x1 <= x2) {
        canvas.FillRect(x1, y1, x2, y1 + 1, color);
    } else if (x1 == x2 && y1 <= y2) {
        canvas.FillRect(x1, y1, x1 + 1, y2, color);
    } else {
        // The pen stays set to this colour after the call returns.
        canvas.SetPen(color);
        canvas.Line(x1, y1, x2, y2);
    }
}

void GrayImage(QImage &image, int divisor)
{
    if (divisor <= 0)
        return;
    // Converted first so that each scanline can be read as 32-bit QRgb pixels.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights sum to 108, so white gives 27540: 229 at divisor 120 and 162 at 170.
            // Divisors below 108 can go past 255, which min caps.
            const int v = std::min(255, (12 * qBlue(p) + 64 * qGreen(p) + 32 * qRed(p)) / divisor);
            line[x] = qRgb(v, v, v);
        }
    }
}

TkvGradiColors *ChooseGradiColors(TkvGradiColors *start, bool focused, bool mouseIn)
{
    if (!start)
        return nullptr;
    TkvGradiColors *working = start;
    // The focus link is followed only from start, and the hover link only from the set chosen, so
    // at most two links are read.
    if (focused && start->ColorsFocus())
        working = start->ColorsFocus();
    if (mouseIn && working->ColorsMouseIn())
        return working->ColorsMouseIn();
    return working;
}

QString StripFirstAmpersand(const QString &caption)
{
    QString text = caption;
    // Only the first "&" goes: "&&" becomes "&", and "A&B&C" becomes "AB&C".
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}
