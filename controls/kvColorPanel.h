#pragma once

#include "controls/PanelFace.h"
#include "core/TColor.h"

#include <QFrame>

#include <array>

// An ordinary panel (its colour, bevels, a one-line caption placed by Alignment) with each of
// its four edges drawn over it in a colour of its own, BorderThick pixels wide; an edge in
// clNone is not drawn. The edges start black; the outer bevel starts off.
class TkvColorPanel : public QFrame
{
    Q_OBJECT

public:
    enum TEdge { edLeft, edTop, edRight, edBottom };

    explicit TkvColorPanel(QWidget *parent = nullptr);

    TColor GetByIndex(int index) const;  // edge colour, index as TEdge
    void SetByIndex(int index, TColor value);
    TColor clrLeft() const { return GetByIndex(edLeft); }
    TColor clrTop() const { return GetByIndex(edTop); }
    TColor clrRight() const { return GetByIndex(edRight); }
    TColor clrBottom() const { return GetByIndex(edBottom); }
    void SetClrLeft(TColor value) { SetByIndex(edLeft, value); }
    void SetClrTop(TColor value) { SetByIndex(edTop, value); }
    void SetClrRight(TColor value) { SetByIndex(edRight, value); }
    void SetClrBottom(TColor value) { SetByIndex(edBottom, value); }
    void SetEdgeColors(TColor value);  // all four

    int BorderThick() const { return FBorderThick; }
    void SetBorderThick(int value);  // any value is taken

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

    QSize sizeHint() const override { return QSize(185, 41); }

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QColor Rgb(TColor color) const;
    void UpdateMargins();

    std::array<TColor, 4> FEdges{};
    int FBorderThick = 1;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    TBevelCut FBevelOuter = TBevelCut::bvNone;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
};
