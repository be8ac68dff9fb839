#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// What an ordinary panel shows: its colour, raised or lowered bevels with the border width
// between them, and one line of caption, vertically centred and aligned left, right or
// centred.
struct TPanelFace
{
    QColor color;
    QColor highlight; // bevel light side
    QColor shadow;    // bevel dark side
    TBevelCut bevelOuter = TBevelCut::bvRaised;
    TBevelCut bevelInner = TBevelCut::bvNone;
    int bevelWidth = 1;
    int borderWidth = 0;
    QString caption;
    Qt::Alignment alignment = Qt::AlignHCenter;
    QFont font;
    QColor textColor;
};

void PaintPanelFace(QImage &image, const TPanelFace &face);

// The width of the frame around a panel's children.
int PanelInset(TBevelCut outer, TBevelCut inner, int bevelWidth, int borderWidth);

// Lines of the given width along the top and left in one colour and along the right and
// bottom in the other, each ring one pixel further in; returns the rectangle inside.
QRect Frame3D(QImage &image, QRect rect, const QColor &topLeft, const QColor &bottomRight,
              int width);
