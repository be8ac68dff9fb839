#pragma once

#include "controls/PanelFace.h"
#include "core/TColor.h"

#include <QFrame>

// The ordinary panel the program's framed panels build on: its colour (handed to the children
// through the palette), a one-line caption in its own colour placed by Alignment, bevels with
// the border width between them kept free around the children, and notices of the pointer
// entering and leaving and of a press. The bevels start as one raised outer bevel; descendants
// choose whether to offer them.
class TkvCustomPanel : public QFrame
{
    Q_OBJECT

public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);
    // Space between the bevels (kept free by the contents margins).
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    explicit TkvCustomPanel(QWidget *parent);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);

    QColor Rgb(TColor color) const;
    // The panel's own look as its properties give it.
    TPanelFace Face() const;

    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void UpdateMargins();

    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
};
