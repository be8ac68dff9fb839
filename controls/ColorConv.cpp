#include "controls/ColorConv.h"

#include <QGuiApplication>

#include <iterator>

namespace {

struct TSystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Indexed by the low byte of a system colour (the Windows COLOR_ numbers).
constexpr TSystemRole SystemRoles[] = {
    {QPalette::Active, QPalette::Midlight},        // 0 scroll bar
    {QPalette::Active, QPalette::Dark},            // 1 desktop
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Inactive, QPalette::Mid},           // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::Text},            // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Button},          // 10 active border
    {QPalette::Inactive, QPalette::Button},        // 11 inactive border
    {QPalette::Active, QPalette::Mid},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 gray text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Disabled, QPalette::WindowText},    // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
    {QPalette::Active, QPalette::NoRole},          // 25 (none)
    {QPalette::Active, QPalette::Link},            // 26 hot light
    {QPalette::Active, QPalette::Highlight},       // 27 gradient active caption
    {QPalette::Inactive, QPalette::Mid},           // 28 gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
    {QPalette::Active, QPalette::Window},          // 30 menu bar
};

} // namespace

QColor TColorToQColor(TColor color, const QPalette &palette)
{
    if (color < 0) {
        const unsigned index = unsigned(color) & 0xFFu;
        // An unknown system colour is black, as the system reports it.
        if (index >= std::size(SystemRoles) || SystemRoles[index].role == QPalette::NoRole)
            return QColor(0, 0, 0);
        const TSystemRole &r = SystemRoles[index];
        QColor c = palette.color(r.group, r.role);
        c.setAlpha(255);
        return c;
    }
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

QColor TColorToQColor(TColor color)
{
    return TColorToQColor(color, QGuiApplication::palette());
}

TColor ColorToRGB(TColor color, const QPalette &palette)
{
    return QColorToTColor(TColorToQColor(color, palette));
}

TColor QColorToTColor(const QColor &color)
{
    return RgbColor(color.red(), color.green(), color.blue());
}
