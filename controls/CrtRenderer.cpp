#include "controls/CrtRenderer.h"

#include "controls/TColorQt.h"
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
    if (cell.Kind == TCellKind::Lead || cell.Kind == TCellKind::Trail) {
        const char pair[2] = {char(cell.Byte1), char(cell.Byte2)};
        return Decode(QByteArray(pair, 2));
    }
    const quint8 b = cell.Byte1;
    if (b < 32 || b == 127)
        return QString(); // control bytes take their cell and show nothing
    if (b < 127)
        return QString(QChar(char16_t(b)));
    return Decode(QByteArray(1, char(b)));
}

// A cache of this many boxes is dropped and refilled: the colours in use are few, so this
// only bounds memory against streams of ever new characters.
constexpr size_t MaxTiles = 8192;

} // namespace

size_t TCrtRenderer::TTileKeyHash::operator()(const TTileKey &k) const noexcept
{
    quint64 h = k.Bytes;
    h = h * 0x9E3779B97F4A7C15ull ^ quint32(k.Text);
    h = h * 0x9E3779B97F4A7C15ull ^ quint32(k.Back);
    return size_t(h ^ (h >> 29));
}

void TCrtRenderer::SetFont(const QFont &font)
{
    FFont = font;
    FTiles.clear();
}

const QImage &TCrtRenderer::Tile(const TCrtCell &cell)
{
    const bool pair = cell.Kind == TCellKind::Lead || cell.Kind == TCellKind::Trail;
    const TTileKey key{quint32(cell.Byte1) | (pair ? (quint32(cell.Byte2) << 8) | 0x10000u : 0u), cell.Text,
                       cell.Back};
    auto found = FTiles.find(key);
    if (found != FTiles.end())
        return found->second;
    if (FTiles.size() >= MaxTiles)
        FTiles.clear();

    QImage tile(FTileWidth * (pair ? 2 : 1), FTileHeight, QImage::Format_RGB32);
    tile.fill(TColorToQColor(cell.Back));
    const QString text = GlyphText(cell);
    if (!text.isEmpty() && !tile.isNull()) {
        QPainter painter(&tile);
        painter.setFont(FFont);
        painter.setPen(TColorToQColor(cell.Text));
        painter.drawText(0, painter.fontMetrics().ascent(), text);
    }
    return FTiles.emplace(key, std::move(tile)).first->second;
}

void TCrtRenderer::DrawCell(const TCrtCell &cell, int x, int y, QImage &image)
{
    const QImage &tile = Tile(cell);
    const int sourceX = cell.Kind == TCellKind::Trail ? FTileWidth : 0;
    const int left = std::max(x, 0);
    const int right = std::min(x + FTileWidth, image.width());
    const int top = std::max(y, 0);
    const int bottom = std::min(y + FTileHeight, image.height());
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * sizeof(QRgb);
    for (int row = top; row < bottom; ++row) {
        const auto *src = reinterpret_cast<const QRgb *>(tile.constScanLine(row - y)) + (sourceX + left - x);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(row)) + left;
        std::memcpy(dst, src, bytes);
    }
}

void TCrtRenderer::Apply(TCrtScreen &screen, QImage &image)
{
    if (!screen.HasPending())
        return;
    if (screen.CharWidth() != FTileWidth || screen.BoxHeight() != FTileHeight) {
        FTileWidth = screen.CharWidth();
        FTileHeight = screen.BoxHeight();
        FTiles.clear();
    }
    const QColor background = TColorToQColor(screen.Background());
    if (screen.FillPending())
        image.fill(background);
    if (screen.ScrollRows() > 0 && !image.isNull()) {
        const int shift = std::min(screen.ScrollRows() * screen.LineHeight(), image.height());
        const int kept = image.height() - shift;
        if (kept > 0) {
            uchar *bits = image.bits();
            std::memmove(bits, bits + size_t(shift) * size_t(image.bytesPerLine()),
                         size_t(kept) * size_t(image.bytesPerLine()));
        }
        QPainter painter(&image);
        painter.fillRect(0, kept, image.width(), shift, background);
    }
    const int charWidth = screen.CharWidth();
    const int lineHeight = screen.LineHeight();
    for (int row = screen.FirstRow(); row <= screen.LastRow(); ++row) {
        if (!screen.RowPending(row))
            continue;
        const int y = row * lineHeight + TCrtScreen::OriginY;
        for (int col = 0; col < screen.ColCount(); ++col) {
            const TCrtCell &cell = screen.Cell(col, row);
            if (cell.Kind != TCellKind::Empty)
                DrawCell(cell, col * charWidth + TCrtScreen::OriginX, y, image);
        }
    }
    screen.ResetPending();
}
