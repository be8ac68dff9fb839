#pragma once

#include "controls/KvPal.h"
#include "controls/PanelFace.h"
#include "core/TColor.h"

#include <QFrame>
#include <QMetaObject>
#include <QPointer>

enum class TBorder { brLeft = 0x1, brTop = 0x2, brRight = 0x4, brBottom = 0x8 };
Q_DECLARE_FLAGS(TBorders, TBorder)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBorders)

// The base of the program's framed panels: a panel (raised bevel, its colour, a centred
// caption) with a set of border sides, a border thickness of 1 to 6, a link to a palette and
// mouse enter and leave notices. Descendants replace Paint; every paint goes through one
// off-screen image.
class TkvBox : public QFrame
{
    Q_OBJECT

public:
    explicit TkvBox(QWidget *parent = nullptr);

    TBorders Border() const { return FBorder; }
    void SetBorder(TBorders value);
    int BorderThick() const { return FBorderThick; }
    void SetBorderThick(int value);  // values outside 1..6 are ignored
    TkvPalette *ColorPalette() const { return FColorPalette; }
    void SetColorPalette(TkvPalette *palette);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);
    // Space between the frame and the children (kept free by the contents margins).
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

    QSize sizeHint() const override { return QSize(100, 30); }

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    // Draws the box into the image, which starts transparent and has the box's size.
    virtual void Paint(QImage &image);
    QColor Rgb(TColor color) const;
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void UpdateMargins();

    QPointer<TkvPalette> FColorPalette;
    QMetaObject::Connection FPaletteGone;
    TBorders FBorder;
    int FBorderThick = 1;
    int FBorderWidth = 0;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
};
