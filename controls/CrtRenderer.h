#pragma once

#include "core/CrtScreen.h"

#include <QFont>
#include <QImage>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

// Paints the pending drawing of a text view into its off-screen image: the fill, the
// scroll, then every changed cell copied from a cache of ready-drawn cell boxes, so that a
// full screen of text costs a few thousand small copies.
//
// A cell box is charWidth × boxHeight pixels: the back colour with the glyph clipped to
// it. A two-byte character is one glyph over the boxes of its two cells.
class TCrtRenderer
{
public:
    void SetFont(const QFont &font);
    const QFont &Font() const { return FFont; }

    // image must have the screen's size and hold 32-bit pixels; the screen's pending work is
    // reset afterwards.
    void Apply(TCrtScreen &screen, QImage &image);

private:
    // Ready-drawn boxes of one pair of colours: single bytes by value, two-byte characters
    // by their bytes, UTF-8 characters by their value (see Tile).
    struct TColourTiles
    {
        TColor Text = 0;
        TColor Back = 0;
        std::array<QImage, 256> Singles;
        std::unordered_map<quint32, QImage> Pairs;
    };

    TColourTiles &Colours(TColor text, TColor back);
    const QImage &Tile(const TCrtCell &cell);
    QImage MakeTile(const TCrtCell &cell);

    QFont FFont;
    int FTileWidth = 0;
    int FTileHeight = 0;
    std::vector<std::unique_ptr<TColourTiles>> FColourTiles;
    // Where boxes are drawn before they are copied into the cache: an image keeps the paint
    // engine it was painted with, so cached boxes are never painted on themselves.
    QImage FScratch;
    size_t FLastColours = 0;
};
