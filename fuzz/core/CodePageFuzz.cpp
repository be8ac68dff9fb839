#include "core/CodePage.h"

#include <cstdint>
#include <cstdlib>

// Any bytes decoded from either code page and encoded back, and read as UTF-8 text and encoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    (void)ToCodePage(FromCodePage(bytes));
    (void)ToCodePage(QString::fromUtf8(bytes));
    // UTF-8: the exact reading gives back every byte; a valid text reads as Qt reads it.
    const TCodePage utf8 = TCodePage::Utf8;
    if (ToCodePage(FromCodePageExact(bytes, utf8), utf8) != bytes)
        std::abort();
    if (ValidInCodePage(bytes, utf8) && FromCodePage(bytes, utf8) != QString::fromUtf8(bytes))
        std::abort();
    (void)ToCodePage(QString::fromUtf8(bytes), utf8);
    return 0;
}
