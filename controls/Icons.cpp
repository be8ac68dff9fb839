#include "controls/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor Ink(40, 40, 40);
const QColor SendGreen(30, 150, 60);
const QColor SendGreenDark(15, 95, 35);
const QColor Blue(40, 100, 200);
const QColor BlueDark(20, 60, 140);

QPixmap Draw(int size, const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p);
    return pixmap;
}

// A right-pointing arrow with its shaft from x0 to the head's base and its tip at x1.
void Arrow(QPainter &p, qreal x0, qreal x1, qreal y, qreal shaft, qreal head, const QColor &fill,
           const QColor &edge)
{
    const qreal base = x1 - head;
    QPainterPath path;
    path.moveTo(x0, y - shaft / 2);
    path.lineTo(base, y - shaft / 2);
    path.lineTo(base, y - head);
    path.lineTo(x1, y);
    path.lineTo(base, y + head);
    path.lineTo(base, y + shaft / 2);
    path.lineTo(x0, y + shaft / 2);
    path.closeSubpath();
    p.setPen(QPen(edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

void PaintSend(QPainter &p)
{
    // A sheet with lines and an arrow leaving it.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 8, 11));
    p.setPen(QPen(QColor(130, 130, 130), 1));
    for (qreal y = 4.5; y < 11; y += 2)
        p.drawLine(QPointF(3, y), QPointF(8, y));
    Arrow(p, 5.5, 15.5, 10.5, 3, 4, SendGreen, SendGreenDark);
}

void PaintRefreshSend(QPainter &p)
{
    // A circling arrow (the text parsed anew) and a send arrow.
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(1.5, 1.5, 9, 9), 100 * 16, 250 * 16);
    QPainterPath head;
    head.moveTo(5, 0);
    head.lineTo(9.5, 2.5);
    head.lineTo(5, 5.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(head);
    Arrow(p, 6.5, 15.5, 12, 3, 3.5, SendGreen, SendGreenDark);
}

void PaintAutoSend(QPainter &p)
{
    // A clock face and a send arrow.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(255, 250, 225));
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(QPen(Ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(6, 2.5));
    p.drawLine(QPointF(6, 6), QPointF(8.5, 7.5));
    Arrow(p, 6.5, 15.5, 12.5, 3, 3.5, SendGreen, SendGreenDark);
}

void PaintModem(QPainter &p)
{
    // A modem box with its lights and a cord.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(215, 215, 220));
    p.drawRoundedRect(QRectF(0.5, 6.5, 15, 6), 1.5, 1.5);
    p.setBrush(QColor(170, 170, 180));
    p.drawRect(QRectF(0.5, 10.5, 15, 2));
    const QColor lights[] = {QColor(40, 200, 60), QColor(250, 200, 30), QColor(230, 50, 40)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QRectF(3 + 3.5 * i, 8, 2, 2));
    }
    p.setPen(QPen(Ink, 1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath cord;
    cord.moveTo(12.5, 6.5);
    cord.cubicTo(12.5, 3, 15, 4, 14.5, 0.5);
    p.drawPath(cord);
    p.drawLine(QPointF(3, 13), QPointF(3, 15));
    p.drawLine(QPointF(13, 13), QPointF(13, 15));
}

void PaintClear(QPainter &p)
{
    // An eraser on a wiped line.
    p.translate(8, 8);
    p.rotate(-35);
    p.setPen(QPen(Ink, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(QColor(240, 120, 140));
    p.drawRect(QRectF(-1, -3.5, 7, 7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-7, -3.5, 6, 7));
    p.resetTransform();
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(QPointF(1, 15.5), QPointF(15, 15.5));
}

void PaintAsciiTable(QPainter &p)
{
    // A table with a blue header row and an "A".
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(1, 2, 14, 3));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(5.5, 5), QPointF(5.5, 14));
    p.drawLine(QPointF(1, 9.5), QPointF(15, 9.5));
    // Stroked rather than set in a font: a font of its own would be looked up and loaded just
    // for this letter while the window is first built.
    p.setPen(QPen(BlueDark, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath letter;
    letter.moveTo(7.5, 13.5);
    letter.lineTo(10.5, 6);
    letter.lineTo(13.5, 13.5);
    letter.moveTo(8.7, 11);
    letter.lineTo(12.3, 11);
    p.drawPath(letter);
}

void PaintHome(QPainter &p)
{
    // A house.
    QPainterPath roof;
    roof.moveTo(0.5, 8);
    roof.lineTo(8, 1);
    roof.lineTo(15.5, 8);
    roof.closeSubpath();
    p.setPen(QPen(QColor(120, 30, 20), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(210, 60, 40));
    p.drawPath(roof);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(255, 245, 220));
    p.drawRect(QRectF(2.5, 8, 11, 7));
    p.setBrush(QColor(140, 90, 40));
    p.drawRect(QRectF(6.5, 10.5, 3, 4.5));
}

void PaintAbout(QPainter &p)
{
    // An "i" in a blue disc.
    p.setPen(QPen(BlueDark, 1));
    p.setBrush(Blue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.8, 3, 2.4, 2.4));
    p.drawRect(QRectF(6.9, 6.5, 2.2, 6.5));
}

void PaintExtension(QPainter &p)
{
    // Two arrowheads pointing on: more of the tool bar than fits.
    p.setPen(QPen(Ink, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Ink);
    for (const qreal x : {2.5, 8.5}) {
        QPainterPath head;
        head.moveTo(x, 3.5);
        head.lineTo(x + 5, 8);
        head.lineTo(x, 12.5);
        head.closeSubpath();
        p.drawPath(head);
    }
}

void PaintProgram(QPainter &p)
{
    // A dark screen with two arrows passing each other: a link tested both ways.
    p.setPen(QPen(QColor(20, 30, 45), 1));
    p.setBrush(QColor(35, 50, 70));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    Arrow(p, 2.5, 13.5, 5.5, 2.4, 3, QColor(90, 220, 110), QColor(90, 220, 110));
    p.save();
    p.translate(16, 0);
    p.scale(-1, 1);
    Arrow(p, 2.5, 13.5, 10.5, 2.4, 3, QColor(255, 170, 60), QColor(255, 170, 60));
    p.restore();
}

} // namespace

QPixmap MenuImage(int index)
{
    switch (index) {
    case 0:
        return Draw(16, PaintSend);
    case 1:
        return Draw(16, PaintRefreshSend);
    case 2:
        return Draw(16, PaintAutoSend);
    case 3:
        return Draw(16, PaintModem);
    case 4:
        return Draw(16, PaintClear);
    default:
        return QPixmap();
    }
}

QList<QPixmap> MenuImages()
{
    QList<QPixmap> images;
    for (int i = 0; i < 5; ++i)
        images.append(MenuImage(i));
    return images;
}

QPixmap ToolBarImage(int index)
{
    switch (index) {
    case 0:
        return Draw(16, PaintAsciiTable);
    case 1:
        return Draw(16, PaintHome);
    case 2:
        return Draw(16, PaintAbout);
    default:
        return QPixmap();
    }
}

QPixmap ToolBarExtensionImage(Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal)
        return Draw(16, PaintExtension);
    return Draw(16, [](QPainter &p) {
        // Pointing down: the same chevrons turned a quarter round.
        p.translate(16, 0);
        p.rotate(90);
        PaintExtension(p);
    });
}

void PaintProgramIcon(QPainter &painter, int size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    PaintProgram(painter);
    painter.restore();
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(Draw(size, PaintProgram));
    return icon;
}
