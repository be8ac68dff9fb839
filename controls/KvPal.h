#pragma once

#include "core/TColor.h"

#include <QObject>

#include <array>

// Five shades from brightest to darkest that boxes can point to. All start black.
class TkvPalette : public QObject
{
    Q_OBJECT

public:
    explicit TkvPalette(QObject *owner = nullptr);

    TColor GetByIndex(int index) const; // 0 brightest .. 4 darkest
    void SetByIndex(int index, TColor value);

    TColor ABrightestColor() const { return GetByIndex(0); }
    TColor BBrightColor() const { return GetByIndex(1); }
    TColor CFaceColor() const { return GetByIndex(2); }
    TColor DDarkColor() const { return GetByIndex(3); }
    TColor EDarkestColor() const { return GetByIndex(4); }
    void SetABrightestColor(TColor value) { SetByIndex(0, value); }
    void SetBBrightColor(TColor value) { SetByIndex(1, value); }
    void SetCFaceColor(TColor value) { SetByIndex(2, value); }
    void SetDDarkColor(TColor value) { SetByIndex(3, value); }
    void SetEDarkestColor(TColor value) { SetByIndex(4, value); }

    // Bright, face and dark from the brightest and darkest colours: per channel the step is
    // (brightest - darkest) / 5, truncated toward zero, and the shades lie 1, 2 and 3 steps
    // below the brightest.
    void CalcShades();

private:
    std::array<TColor, 5> FColors{};
};
