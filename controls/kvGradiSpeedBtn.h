#pragma once

#include "controls/kvGradiClrs.h"
#include "core/TColor.h"

#include <QAbstractButton>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>

#include <optional>

class QAction;
class TButtonActionLink;

// The program's speed button: never takes the focus, can stay pressed (Down) and can belong
// to a group, the speed buttons with the same parent and the same GroupIndex, of which at
// most one is down (exactly one while AllowAllUp is off). A click on a group button flips
// Down before it clicks. Drawn as a face of colour bands whose corners are cut to follow a
// border rounded by RoundDegree, an optional icon, a caption centred or at a fixed point
// (optionally turned by FontRotate), a flat pressed face and a gray look when disabled.
// Without a colour set it shows a plain button.
class TkvGradiSpeedButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

    explicit TkvGradiSpeedButton(QWidget *parent = nullptr);
    explicit TkvGradiSpeedButton(const QString &caption, QWidget *parent = nullptr);

    TkvGradiColors *Colors() const { return FColors; }
    void SetColors(TkvGradiColors *colors);

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool Down() const { return FDown; }
    // Always false while GroupIndex is 0; raising the only down button of a group is refused
    // while AllowAllUp is off. Going down raises the other buttons of the group.
    void SetDown(bool value);
    TButtonState State() const { return FState; }

    int RoundDegree() const { return FRoundDegree; }
    void SetRoundDegree(int value);
    int FontRotate() const { return FFontRotate; }  // tenths of a degree, counter-clockwise
    void SetFontRotate(int value);
    int CapX() const { return FCapX; }
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);
    int IconX() const { return FIconX; }
    void SetIconX(int value);
    int IconY() const { return FIconY; }
    void SetIconY(int value);
    // The list is copied; nullptr = no image list (then a held button moves its caption).
    void SetImages(const QList<QPixmap> *images);
    bool HasImages() const { return FImages.has_value(); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool VerticalGradi() const { return FVerticalGradi; }
    void SetVerticalGradi(bool value);
    TColor Color() const { return FColor; }  // outside the rounded border
    void SetColor(TColor value);

    // Enabled follows the action, a click (after Down flipped) triggers it, its text and
    // tool tip are shown.
    void SetAction(QAction *action);
    QAction *Action() const;

    void Click();
    // Draws the whole button at (0, 0) of the painter through one off-screen image.
    void PaintButton(QPainter &painter);

    QSize sizeHint() const override { return QSize(23, 22); }

signals:
    // With a receiver connected, the second press of a double click only emits this.
    void doubleClicked();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QList<TkvGradiSpeedButton *> GroupPeers() const;
    void UpdateExclusive();
    void ButtonPressed(TkvGradiSpeedButton *sender);
    void CorrectState();
    bool Over(const QPoint &pos) const;
    QColor Rgb(TColor color) const;
    void PaintStandard(QImage &image);
    void DrawUpFace(QImage &image, const TkvGradiColors &s);
    void DrawDownFace(QImage &image, const TkvGradiColors &s);
    void FillGradient(QImage &image, const TkvGradiColors &s);

    QPointer<TkvGradiColors> FColors;
    QMetaObject::Connection FColorsGone;
    std::optional<QList<QPixmap>> FImages;
    TButtonActionLink *FActionLink = nullptr;
    TButtonState FState = TButtonState::bsUp;
    TColor FColor = clBtnFace;
    int FGroupIndex = 0;
    int FRoundDegree = 3;
    int FFontRotate = 0;
    int FCapX = -1;
    int FCapY = -1;
    int FIconX = 5;
    int FIconY = 5;
    int FImageIndex = -1;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FDragging = false;
    bool FMouseIn = false;
    bool FVerticalGradi = false;
};
