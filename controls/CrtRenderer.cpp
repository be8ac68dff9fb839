/*
 * Draws the pending rows of a TCrtScreen into an image by copying ready-drawn cell tiles. Tiles
 * are cached per colour pair, with a slot per byte for single-byte cells and a map for double-byte
 * pairs and Unicode characters. Each cache is bounded and cleared whole when full. Apply drops the
 * caches when the cell size changes, applies a pending fill and scroll, redraws only the rows
 * marked pending, then clears the marks. SetFont drops the caches too, since tiles hold drawn
 * glyphs.
 */
#include "controls/CrtRenderer.h"

#include "controls/ColorConv.h"
#include "core/CodePage.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// What a byte sequence of code page 949 shows; a converter the system lacks shows "?"
// rather than failing a paint.
QString Decode(const QByteArray &bytes)
{
    try {
        return FromCodePage(bytes);
    } catch (const std::exception &) {
        return QStringLiteral("?");
    }
}

QString GlyphText(const TCrtCell &cell)
{
    // A decoded Unicode character takes precedence over the stored bytes.
    if (cell.Character != 0)
        return QString::fromUcs4(&cell.Character, 1);
    // Both halves of a pair decode the two bytes together. They share one double-width tile, and
    // Apply picks the half.
    if (cell.Kind == TCellKind::Lead || cell.Kind == TCellKind::Trail) {
        const char pair[2] = {char(cell.Byte1), char(cell.Byte2)};
        return Decode(QByteArray(pair, 2));
    }
    const quint8 b = cell.Byte1;
    if (b < 32 || b == 127)
        return QString(); // control bytes take their cell and show nothing
    if (b < 127)
        return QString(QChar(char16_t(b)));
    // Bytes from 128 up go through the code page one at a time.
    return Decode(QByteArray(1, char(b)));
}

// Caches are dropped and refilled beyond these sizes: the colours and characters in use are
// few, so this only bounds memory against streams of ever new ones.
constexpr size_t MaxColourPairs = 64;
constexpr size_t MaxPairTiles = 4096;

} // namespace

void TCrtRenderer::SetFont(const QFont &font)
{
    FFont = font;
    FColourTiles.clear();
}

TCrtRenderer::TColourTiles &TCrtRenderer::Colours(TColor text, TColor back)
{
    // The pair used last is tested first, so a run of cells in the same colours skips the search.
    if (FLastColours < FColourTiles.size()) {
        TColourTiles &last = *FColourTiles[FLastColours];
        if (last.Text == text && last.Back == back)
            return last;
    }
    for (size_t i = 0; i < FColourTiles.size(); ++i) {
        if (FColourTiles[i]->Text == text && FColourTiles[i]->Back == back) {
            FLastColours = i;
            return *FColourTiles[i];
        }
    }
    // Clearing destroys every tile, so a tile reference stays valid only until the next Tile call.
    if (FColourTiles.size() >= MaxColourPairs)
        FColourTiles.clear();
    // Held by unique_ptr, so the vector can grow without moving the tiles that references point
    // into.
    auto tiles = std::make_unique<TColourTiles>();
    tiles->Text = text;
    tiles->Back = back;
    FColourTiles.push_back(std::move(tiles));
    FLastColours = FColourTiles.size() - 1;
    return *FColourTiles.back();
}

QImage TCrtRenderer::MakeTile(const TCrtCell &cell)
{
    const bool pair = cell.Kind == TCellKind::Lead || cell.Kind == TCellKind::Trail;
    // A pair tile is two cells wide, and each half of the pair copies from its own side.
    QImage tile(FTileWidth * (pair ? 2 : 1), FTileHeight, QImage::Format_RGB32);
    tile.fill(TColorToQColor(cell.Back));
    const QString text = GlyphText(cell);
    if (text.isEmpty() || tile.isNull())
        return tile;
    const QRect box = tile.rect();
    // The scratch image is recreated at two cells' width only when too small, so every tile fits
    // and later tiles reuse it.
    if (FScratch.width() < box.width() || FScratch.height() < box.height())
        FScratch = QImage(2 * FTileWidth, FTileHeight, QImage::Format_RGB32);
    QPainter painter(&FScratch);
    // The box is refilled each time because the scratch still holds the previous glyph; the clip
    // confines drawing to this tile's box.
    painter.fillRect(box, TColorToQColor(cell.Back));
    painter.setClipRect(box);
    painter.setFont(FFont);
    painter.setPen(TColorToQColor(cell.Text));
    // The text is placed on its baseline, at the font's ascent below the top.
    painter.drawText(0, painter.fontMetrics().ascent(), text);
    painter.end();
    // copy makes a separate image, so drawing the next tile on the scratch leaves this one
    // unchanged.
    return FScratch.copy(box);
}

const QImage &TCrtRenderer::Tile(const TCrtCell &cell)
{
    TColourTiles &tiles = Colours(cell.Text, cell.Back);
    // Single-byte cells without a Unicode character use a fixed slot per byte and skip the map.
    if (cell.Kind == TCellKind::Single && cell.Character == 0) {
        QImage &tile = tiles.Singles[cell.Byte1];
        if (tile.isNull())
            tile = MakeTile(cell);
        return tile;
    }
    // Korean pairs by their two bytes; UTF-8 characters by their value, marked apart from
    // the pairs and by width.
    const bool pair = cell.Kind != TCellKind::Single;
    // Bytes 0x81,0x41 give key 0x8141. Character U+4E00 gives 0xC0004E00 in a pair cell and
    // 0x80004E00 in a single one. Bit 31 keeps characters clear of byte keys, which stay below
    // 0x10000.
    const quint32 key = cell.Character != 0
        ? cell.Character | 0x80000000u | (pair ? 0x40000000u : 0u)
        : quint32((cell.Byte1 << 8) | cell.Byte2);
    auto found = tiles.Pairs.find(key);
    if (found != tiles.Pairs.end())
        return found->second;
    if (tiles.Pairs.size() >= MaxPairTiles)
        tiles.Pairs.clear();
    return tiles.Pairs.emplace(key, MakeTile(cell)).first->second;
}

void TCrtRenderer::Apply(TCrtScreen &screen, QImage &image)
{
    if (!screen.HasPending())
        return;
    // Tiles are sized by the cell box, so a new box size makes every cached tile unusable.
    if (screen.CharWidth() != FTileWidth || screen.BoxHeight() != FTileHeight) {
        FTileWidth = screen.CharWidth();
        FTileHeight = screen.BoxHeight();
        FColourTiles.clear();
    }
    // With no image there is nothing to draw, but the pending marks are still cleared.
    if (image.isNull()) {
        screen.ResetPending();
        return;
    }
    const QColor background = TColorToQColor(screen.Background());
    if (screen.FillPending())
        image.fill(background);
    const int width = image.width();
    const int height = image.height();
    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    // The pixel buffer is shifted up by whole lines and the freed bottom filled with the
    // background. Two rows of 16 pixels in a 400-pixel image shift 32 lines and keep 368. The QRgb
    // writes here and in the tile copy need 32 bits per pixel.
    if (screen.ScrollRows() > 0) {
        const int shift = std::min(screen.ScrollRows() * screen.LineHeight(), height);
        const int kept = height - shift;
        std::memmove(bits, bits + shift * bytesPerLine, size_t(kept) * size_t(bytesPerLine));
        const QRgb fill = background.rgb();
        for (int y = kept; y < height; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(bits + y * bytesPerLine), width, fill);
    }

    const int charWidth = screen.CharWidth();
    const int lineHeight = screen.LineHeight();
    for (int row = screen.FirstRow(); row <= screen.LastRow(); ++row) {
        if (!screen.RowPending(row))
            continue;
        const int y = row * lineHeight + TCrtScreen::OriginY;
        // Rows are clipped to the image. top - y later skips the tile lines above the image, and
        // bottom cuts a box taller than the image.
        const int top = std::max(y, 0);
        const int bottom = std::min(y + FTileHeight, height);
        if (top >= bottom)
            continue;
        for (int col = 0; col < screen.ColCount(); ++col) {
            const TCrtCell &cell = screen.Cell(col, row);
            // Empty cells draw nothing and leave the pixels already there.
            if (cell.Kind == TCellKind::Empty)
                continue;
            // The cell's box, clipped to the image, copied from its ready-drawn tile.
            const int x = col * charWidth + TCrtScreen::OriginX;
            const int right = std::min(x + FTileWidth, width);
            if (x >= right)
                continue;
            const QImage &tile = Tile(cell);
            const qsizetype tileLine = tile.bytesPerLine();
            // A trail cell copies the right half of its double-width pair tile, and a lead cell
            // the left half.
            const int sourceX = cell.Kind == TCellKind::Trail ? FTileWidth : 0;
            const uchar *src = tile.constBits() + (top - y) * tileLine
                + sourceX * qsizetype(sizeof(QRgb));
            uchar *dst = bits + top * bytesPerLine + x * qsizetype(sizeof(QRgb));
            // Taking right - x rather than the tile width clips the copy at the image's right
            // edge.
            const size_t bytes = size_t(right - x) * sizeof(QRgb);
            for (int line = top; line < bottom; ++line) {
                std::memcpy(dst, src, bytes);
                src += tileLine;
                dst += bytesPerLine;
            }
        }
    }
    // The marks are cleared only after every pending row is drawn, so the next Apply starts from a
    // clean state.
    screen.ResetPending();
}
