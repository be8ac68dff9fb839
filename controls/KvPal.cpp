/*
 * Holds five colours in a fixed array. Reads outside 0..4 return 0 and writes outside that range
 * are ignored. CalcShades fills the three middle entries from entries 0 and 4.
 */
#include "controls/KvPal.h"

TkvPalette::TkvPalette(QObject *owner)
    : QObject(owner)
{
}

TColor TkvPalette::GetByIndex(int index) const
{
    return index >= 0 && index < int(FColors.size()) ? FColors[std::size_t(index)] : 0;
}

void TkvPalette::SetByIndex(int index, TColor value)
{
    if (index >= 0 && index < int(FColors.size()))
        FColors[std::size_t(index)] = value;
}

void TkvPalette::CalcShades()
{
    const TColor bright = ABrightestColor();
    const TColor dark = EDarkestColor();
    // Example: red 200 brightest and 50 darkest give step 30, so the shades' reds are 170, 140 and
    // 110.
    const int stepR = (ColorRed(bright) - ColorRed(dark)) / 5;
    const int stepG = (ColorGreen(bright) - ColorGreen(dark)) / 5;
    const int stepB = (ColorBlue(bright) - ColorBlue(dark)) / 5;
    auto shade = [&](int steps) {
        return RgbColor(ColorRed(bright) - steps * stepR, ColorGreen(bright) - steps * stepG,
                        ColorBlue(bright) - steps * stepB);
    };
    FColors[1] = shade(1);
    FColors[2] = shade(2);
    FColors[3] = shade(3);
}
