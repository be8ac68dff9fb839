// Random COM-PORT-OPTION payloads: whatever decodes encodes back to the same bytes, and the
// payload framed as a telnet subnegotiation arrives whole through the decoder, cut anywhere.
#include "ports/ComPortOption.h"
#include "ports/TelnetCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider input(bytes, size);
    const auto cut = input.ConsumeIntegralInRange<size_t>(0, 64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray payload(rest.data(), qsizetype(rest.size()));

    if (const auto message = TComPortOption::Decode(payload)) {
        if (TComPortOption::Encode(*message) != payload)
            std::abort();
        if (TComPortOption::Describe(*message).isEmpty())
            std::abort();
    }

    // libtelnet gives up on subnegotiations past its 16 KiB buffer; real ones are a few bytes.
    if (payload.size() > 4096)
        return 0;
    const QByteArray wire = TTelnetCodec::Subnegotiation(TComPortOption::Option, payload);
    TTelnetCodec codec({{TComPortOption::Option, true, false}});
    QByteArray data;
    QByteArray answers;
    const qsizetype at = std::min(qsizetype(cut), wire.size());
    codec.Decode(wire.constData(), at, data, answers);
    codec.Decode(wire.constData() + at, wire.size() - at, data, answers);
    const auto subs = codec.TakeSubnegotiations();
    if (!data.isEmpty() || subs.size() != 1 || subs.at(0).FData != payload
        || subs.at(0).FOption != TComPortOption::Option)
        std::abort();
    return 0;
}
