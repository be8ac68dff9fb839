/*
 * Forms the shared base for the gradient controls. It holds the colour set, caption and icon
 * positions, images and the action link, and each setter asks for a repaint. paintEvent renders
 * into a fresh off-screen image through the descendant's DrawButton and copies it to the widget
 * only when DrawButton returns true.
 */
#include "controls/KvGradiControl.h"

#include "controls/AccessibleFactory.h"
#include "controls/ButtonActionLink.h"
#include "controls/ColorConv.h"

#include <QAction>
#include <QPainter>

TkvGradiControl::TkvGradiControl(TColor color, QWidget *parent)
    : QAbstractButton(parent),
      FColor(color)
{
    InstallAccessibleFactory();
}

void TkvGradiControl::SetColors(TkvGradiColors *colors)
{
    if (colors == FColors)
        return;
    // Drops the old set's connection so its destruction no longer repaints this control.
    disconnect(FColorsGone);
    FColors = colors;
    if (colors)
        FColorsGone = connect(colors, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    update();
}

void TkvGradiControl::SetCapX(int value)
{
    FCapX = value;
    update();
}

void TkvGradiControl::SetCapY(int value)
{
    FCapY = value;
    update();
}

void TkvGradiControl::SetIconX(int value)
{
    FIconX = value;
    update();
}

void TkvGradiControl::SetIconY(int value)
{
    FIconY = value;
    update();
}

void TkvGradiControl::SetImages(const QList<QPixmap> *images)
{
    if (images)
        FImages = *images;
    else
        FImages.reset();
    update();
}

void TkvGradiControl::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    update();
}

void TkvGradiControl::SetVerticalGradi(bool value)
{
    if (value == FVerticalGradi)
        return;
    FVerticalGradi = value;
    update();
}

void TkvGradiControl::SetColor(TColor value)
{
    FColor = value;
    update();
}

void TkvGradiControl::SetAction(QAction *action)
{
    // Any existing link is deleted before the new one is made; a null action leaves none.
    delete FActionLink;
    FActionLink = action ? new TButtonActionLink(this, action) : nullptr;
}

QAction *TkvGradiControl::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TkvGradiControl::TriggerAction()
{
    if (FActionLink)
        FActionLink->Trigger();
}

QColor TkvGradiControl::Rgb(TColor color) const
{
    return TColorToQColor(color, palette());
}

TGradiStepper TkvGradiControl::Stepper(const TkvGradiColors &s, int width, int height) const
{
    // Vertical gradients step across the width, horizontal ones down the height.
    return TGradiStepper(Rgb(s.clrBegin()), Rgb(s.clrEnd()), FVerticalGradi ? width : height);
}

void TkvGradiControl::DrawIcon(QImage &image) const
{
    // With no images or an index out of range, no icon is drawn.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->size()) {
        QPainter p(&image);
        p.drawPixmap(FIconX, FIconY, FImages->at(FImageIndex));
    }
}

QRect TkvGradiControl::CaptionArea(int shift) const
{
    // Starts 1 pixel in and moves right by shift: a 75 by 25 button with shift 1 gives (2,1) sized
    // 74 by 24.
    return QRect(1 + shift, 1, width() - 1, height() - 1);
}

void TkvGradiControl::PaintButton(QPainter &painter)
{
    // A zero-sized widget gets no image and no drawing.
    if (width() <= 0 || height() <= 0)
        return;
    // The image starts with undefined contents, so DrawButton must fill all of it.
    QImage image(width(), height(), QImage::Format_RGB32);
    if (DrawButton(image))
        painter.drawImage(0, 0, image);
}

void TkvGradiControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintButton(painter);
}

void TkvGradiControl::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    // The flag feeds colour-set choice and Pressed(), so the change is painted at once.
    FMouseIn = true;
    repaint();
}
