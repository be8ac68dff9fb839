// Any bytes from the line through the terminal engine at the program's screen size, in
// pieces cut at random points: cells, rows and the cursor must stay inside the screen. A
// second engine without the fast scroll gets the same pieces; the two must show the same.
// Besides raw pieces the input may ask for floods of plain CR LF lines, which the fast scroll
// takes, for a clear and for the other code page.
#include "ports/TerminalEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray PlainLines(FuzzedDataProvider &input, int cols)
{
    QByteArray text;
    const int count = input.ConsumeIntegralInRange<int>(1, 80);
    for (int line = 0; line < count && input.remaining_bytes() > 0; ++line) {
        const int length = input.ConsumeIntegralInRange<int>(0, 3 * cols + 1);
        const char first = char(0x20 + input.ConsumeIntegralInRange<int>(0, 94));
        for (int i = 0; i < length; ++i)
            text += char(0x20 + (first - 0x20 + i) % 95);
        text += "\r\n";
    }
    return text;
}

void Check(const TTerminalEngine &fast, const TTerminalEngine &slow)
{
    const int rows = slow.Rows();
    const int cols = slow.Cols();
    if (slow.CursorRow() < 0 || slow.CursorRow() >= rows || slow.CursorCol() < 0
        || slow.CursorCol() > cols)
        std::abort();
    if (fast.CursorRow() != slow.CursorRow() || fast.CursorCol() != slow.CursorCol()
        || fast.CursorVisible() != slow.CursorVisible())
        std::abort();
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            if (!(fast.Look(row, col) == slow.Look(row, col)))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Mostly the program's own size, sometimes the smallest ones the engine takes.
    const bool small = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const int rows = small ? input.ConsumeIntegralInRange<int>(TTerminalEngine::MinRows, 4)
                           : TTerminalEngine::DefaultRows;
    const int cols = small ? input.ConsumeIntegralInRange<int>(TTerminalEngine::MinCols, 4)
                           : TTerminalEngine::DefaultCols;
    TTerminalEngine fast(rows, cols);
    TTerminalEngine slow(rows, cols);
    slow.SetFastScroll(false);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
            fast.Clear();
            slow.Clear();
            break;
        case 1: {
            const TCodePage codePage = fast.CodePage() == TCodePage::Korean ? TCodePage::Utf8
                                                                            : TCodePage::Korean;
            fast.SetCodePage(codePage);
            slow.SetCodePage(codePage);
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5: {
            // A flood, perhaps with raw bytes after it in the same piece.
            QByteArray piece = PlainLines(input, cols);
            const auto tail = input.ConsumeIntegralInRange<size_t>(0, 8);
            const std::string raw = input.ConsumeBytesAsString(tail);
            piece.append(raw.data(), qsizetype(raw.size()));
            fast.Feed(piece);
            slow.Feed(piece);
            break;
        }
        default: {
            const auto length = input.ConsumeIntegralInRange<size_t>(1, 64);
            const std::string piece = input.ConsumeBytesAsString(length);
            const QByteArray bytes(piece.data(), qsizetype(piece.size()));
            fast.Feed(bytes);
            slow.Feed(bytes);
            break;
        }
        }
        Check(fast, slow);
    }
    for (int row = 0; row < rows; ++row) {
        if (fast.RowText(row).size() > 2 * cols)
            std::abort();
        for (int col = 0; col < cols; ++col)
            (void)fast.Cell(row, col);
    }
    (void)fast.TakeDamage();
    (void)slow.TakeDamage();
    return 0;
}
