#pragma once

#include "core/TColor.h"

#include <QColor>
#include <QPalette>

// A stored colour as Qt paints it: plain colours by their red, green and blue; system
// colours through the matching role of the palette given; no colour is transparent.
inline QColor TColorToQColor(TColor color, const QPalette &palette = QPalette())
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color >= 0)
        return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
    switch (color) {
    case clWindow: return palette.color(QPalette::Base);
    case clWindowText: return palette.color(QPalette::WindowText);
    case clBtnFace: return palette.color(QPalette::Button);
    case clBtnShadow: return palette.color(QPalette::Mid);
    case clGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
    case clBtnText: return palette.color(QPalette::ButtonText);
    case clBtnHighlight: return palette.color(QPalette::Light);
    case clHighlight: return palette.color(QPalette::Highlight);
    case clHighlightText: return palette.color(QPalette::HighlightedText);
    case clScrollBar: return palette.color(QPalette::Button);
    case clBackground: return palette.color(QPalette::Window);
    default: return palette.color(QPalette::Window);
    }
}
