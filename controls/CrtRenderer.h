#pragma once

#include "core/CrtScreen.h"

#include <QFont>
#include <QImage>

#include <unordered_map>

// Paints the pending drawing of a text view into its off-screen image: the fill, the
// scroll, then every changed cell from a cache of ready-drawn cell boxes, so that a full
// screen of text costs a few thousand small copies.
//
// A cell box is charWidth × boxHeight pixels: the back colour with the glyph clipped to
// it. A two-byte character is one glyph over the boxes of its two cells.
class TCrtRenderer
{
public:
    void SetFont(const QFont &font);
    const QFont &Font() const { return FFont; }

    // image must have the screen's size; the screen's pending work is reset afterwards.
    void Apply(TCrtScreen &screen, QImage &image);

private:
    struct TTileKey
    {
        quint32 Bytes; // first byte, second byte and whether it is a two-byte character
        TColor Text;
        TColor Back;
        bool operator==(const TTileKey &) const = default;
    };
    struct TTileKeyHash
    {
        size_t operator()(const TTileKey &k) const noexcept;
    };

    const QImage &Tile(const TCrtCell &cell);
    void DrawCell(const TCrtCell &cell, int x, int y, QImage &image);

    QFont FFont;
    int FTileWidth = 0;
    int FTileHeight = 0;
    std::unordered_map<TTileKey, QImage, TTileKeyHash> FTiles;
};
