/*
 * Keeps a colour set's values, starting from a fixed default table. Reads out of range return 0,
 * and writes out of range are ignored. A write emits changed() only when the stored value actually
 * differs.
 */
#include "controls/KvGradiClrs.h"

namespace {

// One entry per TColorIndex, in the same order; the array size ties it to ColorCount.
constexpr std::array<TColor, TkvGradiColors::ColorCount> Defaults = {
    15662335, // clrBegin      255, 252, 238
    14020596, // clrEnd        244, 239, 213
    16777215, // clrOutBright  255, 255, 255
    10141643, // clrOutShadow  203, 191, 154
    5789784,  // clrOutBorder  88, 88, 88
    6336511,  // clrMarkFace   255, 175, 96
    30186,    // clrMarkBorder 234, 117, 0
    0,        // clrText
    0,        // clrDefault
    16382457, // clrDown       249, 249, 249
    0,        // clrDownText
};

} // namespace

TkvGradiColors::TkvGradiColors(QObject *owner)
    : QObject(owner)
{
    SetDefaults();
}

void TkvGradiColors::SetDefaults()
{
    FColors = Defaults;
}

TColor TkvGradiColors::DefaultColor(int index)
{
    // An index outside 0 to ColorCount - 1 gives 0.
    return index >= 0 && index < ColorCount ? Defaults[std::size_t(index)] : 0;
}

TColor TkvGradiColors::GetByIndex(int index) const
{
    return index >= 0 && index < ColorCount ? FColors[std::size_t(index)] : 0;
}

void TkvGradiColors::SetByIndex(int index, TColor value)
{
    // Out-of-range and unchanged writes return before changed() is emitted.
    if (index < 0 || index >= ColorCount || FColors[std::size_t(index)] == value)
        return;
    FColors[std::size_t(index)] = value;
    emit changed(index);
}
