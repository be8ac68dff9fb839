#pragma once

#include "controls/GradiPaint.h"
#include "controls/KvGradiClrs.h"
#include "core/TColor.h"

#include <QAbstractButton>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <optional>

class QAction;
class TButtonActionLink;

// What the gradient push and speed buttons share: the colour set, the caption and icon
// places, the image list, the band direction, the colour outside the border, the link to an
// action and the pointer's presence. Each paint draws the whole button into one off-screen
// image that is then copied in one step; how the button is drawn, pressed and clicked is the
// descendant's.
class TkvGradiControl : public QAbstractButton
{
    Q_OBJECT

public:
    TkvGradiColors *Colors() const { return FColors; }
    void SetColors(TkvGradiColors *colors);

    int CapX() const { return FCapX; } // below 0: the caption is centred
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);
    int IconX() const { return FIconX; }
    void SetIconX(int value);
    int IconY() const { return FIconY; }
    void SetIconY(int value);

    // The icon source; the list is copied (pixmaps are shared). nullptr = no image list, and
    // then a button held down moves its caption 1 pixel to the right.
    void SetImages(const QList<QPixmap> *images);
    bool HasImages() const { return FImages.has_value(); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    bool VerticalGradi() const { return FVerticalGradi; }
    void SetVerticalGradi(bool value);

    // The colour of the corners outside the rounded border.
    TColor Color() const { return FColor; }
    virtual void SetColor(TColor value);

    // Enabled follows the action, a click triggers it, its text and tool tip are shown.
    void SetAction(QAction *action);
    QAction *Action() const;

    // Draws the whole button at (0, 0) of the painter through one off-screen image.
    void PaintButton(QPainter &painter);

protected:
    TkvGradiControl(TColor color, QWidget *parent);

    // Draws the button into the image, which has the button's size and undefined pixels;
    // false leaves the painter untouched.
    virtual bool DrawButton(QImage &image) = 0;

    QColor Rgb(TColor color) const;
    // The running colour of the bands: from clrBegin toward clrEnd, one step per column when
    // the bands are vertical, else per row.
    TGradiStepper Stepper(const TkvGradiColors &s, int width, int height) const;
    // Image ImageIndex of the list at (IconX, IconY), if both exist.
    void DrawIcon(QImage &image) const;
    // Where a centred caption goes: the client area less its first column and row, moved
    // right by shift.
    QRect CaptionArea(int shift) const;
    void TriggerAction();

    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;

    bool FMouseIn = false;

private:
    QPointer<TkvGradiColors> FColors;
    QMetaObject::Connection FColorsGone;
    std::optional<QList<QPixmap>> FImages;
    TButtonActionLink *FActionLink = nullptr;
    TColor FColor;
    int FCapX = -1;
    int FCapY = -1;
    int FIconX = 5;
    int FIconY = 5;
    int FImageIndex = -1;
    bool FVerticalGradi = false;
};
