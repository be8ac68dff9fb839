#include "core/CheckSumTable.h"
#include "core/ProtocolItems.h"
#include "core/SendText.h"

#include <array>
#include <cstdint>
#include <cstdlib>

// The first five bytes pick the choosers (-1..10, so out-of-range indices occur), the rest is
// the send text. The text is not copied, so a read past its end is caught.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t chooserBytes = 5;
    if (size < chooserBytes)
        return 0;
    std::array<int, 5> choosers{};
    for (size_t k = 0; k < chooserBytes; ++k)
        choosers[k] = int(data[k] % (ProtocolItemCount + 2)) - 1;
    const QByteArray text = QByteArray::fromRawData(
        reinterpret_cast<const char *>(data + chooserBytes), qsizetype(size - chooserBytes));

    const TClock clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 987)); };
    const QByteArray sendData = ParseSendText(text, clock);
    // No code yields more than two bytes per byte of text (":Y" gives four digits).
    if (sendData.size() > 2 * text.size())
        std::abort();

    const TComposedFrame frame = ComposeFrame(choosers, sendData);
    // Every frame byte has exactly one grid cell.
    if (frame.cells.size() != frame.bytes.size())
        std::abort();

    if (CheckSumTableCells(sendData, text.isEmpty()).size() != 10)
        std::abort();
    return 0;
}
