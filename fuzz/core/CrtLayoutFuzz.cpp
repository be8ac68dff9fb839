// Random bytes written into a small text-view layout, with small and degenerate grids
// (no column, no row, one of each), cursor moves, scrolls, clears, font and size changes, in
// either code page (949 or UTF-8, switched at any time). It must never crash or hang, and a
// scrolling view's cursor must stay on the picture, at most one cell past the row's end.

#include "core/CrtLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TInput
{
public:
    TInput(const uint8_t *data, size_t size)
        : FData(data),
          FSize(size)
    {
    }
    bool Empty() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    QByteArrayView Bytes(size_t n)
    {
        n = std::min(n, FSize - FPos);
        const QByteArrayView view(reinterpret_cast<const char *>(FData + FPos), qsizetype(n));
        FPos += n;
        return view;
    }

private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckScreen(const TCrtLayout &layout)
{
    const TCrtScreen &screen = layout.Screen();
    // A pending scroll always leaves part of the picture in place.
    Check(screen.ScrollRows() >= 0);
    Check(qint64(screen.ScrollRows()) * screen.LineHeight() < std::max(screen.Height(), 1)
          || screen.ScrollRows() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TInput in(data, size);
    const uint8_t mode = in.Byte();
    TCrtLayout layout((mode & 1) != 0);
    if (mode & 2)
        layout.SetCodePage(TCodePage::Utf8);
    layout.FontChanged(1 + in.Byte() % 8, in.Byte() % 17, in.Byte() % 4);
    layout.BoundsChanged(in.Byte() % 80, in.Byte() % 80);

    while (!in.Empty()) {
        const uint8_t op = in.Byte();
        switch (op % 16) {
        case 9:
            layout.WriteLn(in.Bytes(in.Byte() % 8));
            break;
        case 10:
            layout.SetCursorY(int(int8_t(in.Byte())));
            break;
        case 11:
            layout.ColorBack = in.Byte();
            layout.ColorText = in.Byte();
            break;
        case 12:
            if (layout.Scrolls())
                layout.ScrollUp();
            break;
        case 13:
            if (in.Byte() % 4 == 0)
                layout.Clear();
            else
                layout.SetColor(in.Byte() % 3);
            break;
        case 14:
            layout.BoundsChanged(in.Byte() % 80, in.Byte() % 80);
            break;
        case 15:
            if (in.Byte() % 8 == 0)
                layout.SetCodePage(layout.CodePage() == TCodePage::Utf8 ? TCodePage::Korean
                                                                        : TCodePage::Utf8);
            else if (in.Byte() % 2)
                layout.FontChanged(1 + in.Byte() % 8, in.Byte() % 17, in.Byte() % 4);
            else
                layout.Screen().ResetPending(); // the picture was painted
            break;
        default: {
            const QByteArrayView text = in.Bytes(size_t(in.Byte()) * (op % 3 + 1));
            layout.Write(text);
            if (layout.Scrolls() && !text.isEmpty() && layout.ManyCol() >= 1
                && layout.ManyRow() >= 1) {
                Check(layout.CursorY() >= 0 && layout.CursorY() < layout.ManyRow());
                Check(layout.CursorX() >= 0 && layout.CursorX() <= layout.ManyCol() + 1);
            }
            break;
        }
        }
        if (layout.Scrolls())
            Check(layout.CursorY() >= 0);
        CheckScreen(layout);
    }
    return 0;
}
