#pragma once

#include "controls/KvCBox.h"

enum class TFillColor { fcBrightest, fcBright, fcFace, fcDark, fcDarkest };

// A flat caption bar: filled with its colour, silver lines on the sides named in Border,
// and the caption as a TkvCBox draws it. FillColor is kept for the palette but the fill is
// always Color.
class TkvFlat : public TkvCBox
{
    Q_OBJECT

public:
    explicit TkvFlat(QWidget *parent = nullptr);

    TFillColor FillColor() const { return FFillColor; }
    void SetFillColor(TFillColor value);

protected:
    void Paint(QImage &image) override;

private:
    TFillColor FFillColor = TFillColor::fcBrightest;
};
