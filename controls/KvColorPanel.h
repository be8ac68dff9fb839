#pragma once

#include "controls/KvCustomPanel.h"
#include "core/TColor.h"

#include <array>

// An ordinary panel (its colour, bevels, a one-line caption placed by Alignment) with each of
// its four edges drawn over it in a colour of its own, BorderThick pixels wide; an edge in
// clNone is not drawn. The edges start black; the outer bevel starts off.
class TkvColorPanel : public TkvCustomPanel
{
    Q_OBJECT

public:
    enum TEdge { edLeft, edTop, edRight, edBottom };

    explicit TkvColorPanel(QWidget *parent = nullptr);

    TColor GetByIndex(int index) const; // edge colour, index as TEdge
    void SetByIndex(int index, TColor value);
    TColor clrLeft() const { return GetByIndex(edLeft); }
    TColor clrTop() const { return GetByIndex(edTop); }
    TColor clrRight() const { return GetByIndex(edRight); }
    TColor clrBottom() const { return GetByIndex(edBottom); }
    void SetClrLeft(TColor value) { SetByIndex(edLeft, value); }
    void SetClrTop(TColor value) { SetByIndex(edTop, value); }
    void SetClrRight(TColor value) { SetByIndex(edRight, value); }
    void SetClrBottom(TColor value) { SetByIndex(edBottom, value); }
    void SetEdgeColors(TColor value); // all four

    int BorderThick() const { return FBorderThick; }
    void SetBorderThick(int value); // any value is taken

    using TkvCustomPanel::BevelInner;
    using TkvCustomPanel::BevelOuter;
    using TkvCustomPanel::BevelWidth;
    using TkvCustomPanel::SetBevelInner;
    using TkvCustomPanel::SetBevelOuter;
    using TkvCustomPanel::SetBevelWidth;

    QSize sizeHint() const override { return QSize(185, 41); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    std::array<TColor, 4> FEdges{};
    int FBorderThick = 1;
};
