// Any text, selection and caption through the modem command, insertion and special
// character helpers of the send box: no crash, and the caret lands inside the new text.
#include "core/InsertText.h"
#include "core/ModemCommands.h"
#include "core/SpecialChars.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

QString ConsumeText(FuzzedDataProvider &input, size_t most)
{
    const std::string bytes = input.ConsumeRandomLengthString(most);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int tag = input.ConsumeIntegral<int>();
    const auto kind = static_cast<TModemCmdKind>(input.ConsumeIntegralInRange<int>(0, 3));
    const auto specialKind = static_cast<TSpecialCharKind>(input.ConsumeIntegralInRange<int>(0, 2));
    const int selStart = input.ConsumeIntegral<int>();
    const int selEnd = input.ConsumeIntegral<int>();
    const QString caption = ConsumeText(input, 64);
    const QString inserted = ConsumeText(input, 64);
    const QString text = ConsumeText(input, 4096);

    (void)ModemCommandBytes(kind, caption, tag);
    (void)TestString(tag);
    (void)InsertDateText(caption);
    (void)SpecialCharText(TSpecialCharItem{caption, tag, specialKind, false});

    const TMemoInsertion result = InsertMemoText(text, selStart, selEnd, inserted);
    if (result.caret < 0 || result.caret > result.text.size())
        std::abort();
    return 0;
}
