#include "controls/KvBlackPnl.h"

#include "controls/KvPal.h"

#include <QPaintEvent>
#include <QPainter>

TkvBlackPanel::TkvBlackPanel(QWidget *parent)
    : TkvBox(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Painted straight onto the window rather than through a box-sized picture: the panel lies
// behind the views and is mostly covered, and a picture of its whole size on every paint costs
// fresh memory for pixels nobody sees.
void TkvBlackPanel::paintEvent(QPaintEvent *event)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);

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
    // Columns and rows from first to last pixel, both included.
    const auto column = [&painter](int x, int top, int bottom, const QColor &colour) {
        if (bottom >= top)
            painter.fillRect(x, top, 1, bottom - top + 1, colour);
    };
    const auto row = [&painter](int y, int left, int right, const QColor &colour) {
        if (right >= left)
            painter.fillRect(left, y, right - left + 1, 1, colour);
    };
    // Each frame as drawn from the bottom left corner up, right, down and back left with lines
    // that stop short of their end: the top line owns the top left corner, the right and
    // bottom lines the other three.
    const auto frame = [&](int left, int top, int right, int bottom, const QColor &topLeft,
                           const QColor &bottomRight) {
        column(left, top + 1, bottom, topLeft);
        row(top, left, right - 1, topLeft);
        column(right, top, bottom - 1, bottomRight);
        row(bottom, left, right, bottomRight);
    };
    const int right = width() - 1;
    const int bottom = height() - 1;
    frame(0, 0, right, bottom, dark, bright);
    frame(1, 1, right - 1, bottom - 1, darkest, face);
}
