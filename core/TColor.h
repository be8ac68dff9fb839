#pragma once

#include <QtGlobal>

// A colour as the program stores it: 0 or more is 0x00BBGGRR (red in the low byte);
// negative values name system colours; clNone means no colour at all.
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clNone = 0x1FFFFFFF;

// System colours.
constexpr TColor clScrollBar = -16777216;
constexpr TColor clBackground = -16777215;
constexpr TColor clWindow = -16777211;
constexpr TColor clWindowText = -16777208;
constexpr TColor clBtnFace = -16777201;
constexpr TColor clBtnShadow = -16777200;
constexpr TColor clGrayText = -16777199;
constexpr TColor clBtnText = -16777198;
constexpr TColor clBtnHighlight = -16777196;
constexpr TColor clHighlight = -16777203;
constexpr TColor clHighlightText = -16777202;

constexpr int ColorRed(TColor c)
{
    return c & 0xFF;
}
constexpr int ColorGreen(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int ColorBlue(TColor c)
{
    return (c >> 16) & 0xFF;
}
constexpr TColor RgbColor(int r, int g, int b)
{
    return TColor(r | (g << 8) | (b << 16));
}
