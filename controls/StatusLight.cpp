#include "controls/StatusLight.h"

#include <QPainter>

TApdStatusLight::TApdStatusLight(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TApdStatusLight::SetLit(bool lit)
{
    if (lit == FLit)
        return;
    FLit = lit;
    update();
}

QSize TApdStatusLight::sizeHint() const
{
    return {13, 13};
}

void TApdStatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = FLit ? LitColor : NotLitColor;
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    const qreal side = std::min(width(), height()) - 1.0;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawEllipse(box);
}
