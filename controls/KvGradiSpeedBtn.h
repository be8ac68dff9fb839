#pragma once

#include "controls/KvGradiControl.h"

#include <QList>

// The program's speed button: never takes the focus, can stay pressed (Down) and can belong
// to a group, the speed buttons with the same parent and the same GroupIndex, of which at
// most one is down (exactly one while AllowAllUp is off). A click on a group button flips
// Down before it clicks. Drawn as a face of colour bands whose corners are cut to follow a
// border rounded by RoundDegree, an optional icon, a caption centred or at a fixed point
// (optionally turned by FontRotate), a flat pressed face and a gray look when disabled.
// Without a colour set it shows a plain button.
class TkvGradiSpeedButton : public TkvGradiControl
{
    Q_OBJECT

public:
    enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

    explicit TkvGradiSpeedButton(QWidget *parent = nullptr);
    explicit TkvGradiSpeedButton(const QString &caption, QWidget *parent = nullptr);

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
    int FontRotate() const { return FFontRotate; } // tenths of a degree, counter-clockwise
    void SetFontRotate(int value);

    // clicked(Down), then the action: a click of the mouse runs it after Down flipped.
    void Click();

    QSize sizeHint() const override { return QSize(23, 22); }

signals:
    // With a receiver connected, the second press of a double click only emits this.
    void doubleClicked();

protected:
    bool DrawButton(QImage &image) override;
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QList<TkvGradiSpeedButton *> GroupPeers() const;
    void UpdateExclusive();
    void ButtonPressed(TkvGradiSpeedButton *sender);
    void CorrectState();
    bool Over(const QPoint &pos) const;
    void PaintStandard(QImage &image);
    void DrawUpFace(QImage &image, const TkvGradiColors &s);
    void DrawDownFace(QImage &image, const TkvGradiColors &s);
    void FillGradient(QImage &image, const TkvGradiColors &s);

    TButtonState FState = TButtonState::bsUp;
    int FGroupIndex = 0;
    int FRoundDegree = 3;
    int FFontRotate = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FDragging = false;
};
