#include "core/CodePage.h"

#include <cstdint>

// Any bytes decoded from the code page and encoded back, and read as UTF-8 text and encoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    (void)ToCodePage(FromCodePage(bytes));
    (void)ToCodePage(QString::fromUtf8(bytes));
    return 0;
}
