// Any bytes from the line through the terminal engine at the program's screen size, in
// pieces cut at random points: cells, rows and the cursor must stay inside the screen.
#include "ports/TerminalEngine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Mostly the program's own size, sometimes the smallest ones the engine takes.
    const bool small = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const int rows = small ? input.ConsumeIntegralInRange<int>(TTerminalEngine::MinRows, 3)
                           : TTerminalEngine::DefaultRows;
    const int cols = small ? input.ConsumeIntegralInRange<int>(TTerminalEngine::MinCols, 3)
                           : TTerminalEngine::DefaultCols;
    TTerminalEngine engine(rows, cols);
    while (input.remaining_bytes() > 0) {
        const auto length = input.ConsumeIntegralInRange<size_t>(1, 64);
        const std::string piece = input.ConsumeBytesAsString(length);
        engine.Feed(QByteArray(piece.data(), qsizetype(piece.size())));
        if (engine.CursorRow() < 0 || engine.CursorRow() >= rows || engine.CursorCol() < 0
            || engine.CursorCol() > cols)
            std::abort();
    }
    for (int row = 0; row < rows; ++row) {
        if (engine.RowText(row).size() > 2 * cols)
            std::abort();
        for (int col = 0; col < cols; ++col)
            (void)engine.Cell(row, col);
    }
    (void)engine.TakeDamage();
    return 0;
}
