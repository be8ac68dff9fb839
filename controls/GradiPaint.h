#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class TGdiCanvas;
class TkvGradiColors;

// Routines shared by the two gradient buttons.

// Truncates toward zero, then keeps the result within 0..255 (NaN gives 0).
int ClampByte(float value);

// The running colour of a gradient face: starts at the begin colour and moves toward the end
// colour by (end - begin) / steps per channel, kept in single precision; each step truncates,
// so an increment between -1 and 0 lowers a channel by exactly 1.
class TGradiStepper
{
public:
    TGradiStepper(const QColor &begin, const QColor &end, int steps);
    QColor Color() const { return QColor(FRed, FGreen, FBlue); }
    void Step();

private:
    int FRed, FGreen, FBlue;
    float FIncRed = 0, FIncGreen = 0, FIncBlue = 0;
};

// One band of a gradient face: the pen line from (x1, y1) toward (x2, y2), its end left out,
// drawn as a fill when it runs along a row or a column.
void GradiBand(TGdiCanvas &canvas, int x1, int y1, int x2, int y2, const QColor &color);

// Replaces every pixel by the gray (12 B + 64 G + 32 R) div divisor: 120 keeps the image
// light, 170 darkens it.
void GrayImage(QImage &image, int divisor);

// The set a button paints with: the focus set of the start set while focused, then the hover
// set of that one while the pointer is over the button. No link is followed twice.
TkvGradiColors *ChooseGradiColors(TkvGradiColors *start, bool focused, bool mouseIn);

// The caption as drawn: its first "&" removed.
QString StripFirstAmpersand(const QString &caption);
