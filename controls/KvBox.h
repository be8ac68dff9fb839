#pragma once

#include "controls/KvCustomPanel.h"
#include "controls/KvPal.h"

#include <QMetaObject>
#include <QPointer>

enum class TBorder { brLeft = 0x1, brTop = 0x2, brRight = 0x4, brBottom = 0x8 };
Q_DECLARE_FLAGS(TBorders, TBorder)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorders)

// The base of the program's framed panels: a panel (raised bevel, its colour, a centred
// caption) with a set of border sides, a border thickness of 1 to 6 and a link to a palette.
// Descendants replace Paint, which draws through one off-screen image of the box.
class TkvBox : public TkvCustomPanel
{
    Q_OBJECT

public:
    explicit TkvBox(QWidget *parent = nullptr);

    TBorders Border() const { return FBorder; }
    void SetBorder(TBorders value);
    int BorderThick() const { return FBorderThick; }
    void SetBorderThick(int value); // values outside 1..6 are ignored
    TkvPalette *ColorPalette() const { return FColorPalette; }
    void SetColorPalette(TkvPalette *palette);

    QSize sizeHint() const override { return QSize(100, 30); }

protected:
    // Draws the box into the image, which starts transparent and has the box's size.
    virtual void Paint(QImage &image);
    void paintEvent(QPaintEvent *e) override;

private:
    QPointer<TkvPalette> FColorPalette;
    QMetaObject::Connection FPaletteGone;
    TBorders FBorder;
    int FBorderThick = 1;
};
