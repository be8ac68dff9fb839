#include "controls/KvBlackPnl.h"

#include "controls/GdiCanvas.h"
#include "controls/KvPal.h"

TkvBlackPanel::TkvBlackPanel(QWidget *parent)
    : TkvBox(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TkvBlackPanel::Paint(QImage &image)
{
    TGdiCanvas canvas(image);
    int left = 0;
    int top = 0;
    int right = width() - 1;
    int bottom = height() - 1;
    canvas.FillRect(left, top, right, bottom, Qt::black);

    QColor bright(Qt::white);
    QColor face = Rgb(clSilver);
    QColor dark = Rgb(clSilver);
    QColor darkest = Rgb(clGray);
    if (const TkvPalette *p = ColorPalette()) {
        bright = Rgb(p->BBrightColor());
        face = Rgb(p->CFaceColor());
        dark = Rgb(p->DDarkColor());
        darkest = Rgb(p->EDarkestColor());
    }
    auto frame = [&](const QColor &topLeft, const QColor &bottomRight) {
        canvas.SetPen(topLeft);
        canvas.MoveTo(left, bottom);
        canvas.LineTo(left, top);
        canvas.LineTo(right, top);
        canvas.SetPen(bottomRight);
        canvas.LineTo(right, bottom);
        canvas.LineTo(left - 1, bottom);
    };
    frame(dark, bright);
    ++left;
    ++top;
    --right;
    --bottom;
    frame(darkest, face);
}
