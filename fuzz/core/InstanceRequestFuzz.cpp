// Any bytes from a local peer as a later start's request, cut into any pieces: the reader
// ends bounded, gives the same answer however the bytes were cut, and the ports it yields
// hand over and read back to themselves.
#include "core/InstanceRequest.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto cut = input.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray wire(rest.data(), qsizetype(rest.size()));

    TInstanceRequestReader whole;
    const auto wholeState = whole.Append(wire);
    TInstanceRequestReader pieces;
    auto state = TInstanceRequestReader::TState::Waiting;
    for (qsizetype at = 0; at < wire.size(); at += qsizetype(cut))
        state = pieces.Append(wire.mid(at, qsizetype(cut)));
    if (state != wholeState || pieces.Request() != whole.Request())
        std::abort();
    if (whole.Request().size() > MaxInstanceRequestSize)
        std::abort();

    const TCommandLine parsed = ParseInstanceRequest(whole.Request());
    if (parsed.action != TCommandLine::TAction::Run || !parsed.screenshot.isEmpty())
        std::abort();
    TInstanceRequestReader again;
    if (again.Append(FrameInstanceRequest(PortRequestText(parsed)))
        != TInstanceRequestReader::TState::Complete)
        std::abort();
    if (ParseInstanceRequest(again.Request()).ports != parsed.ports)
        std::abort();
    return 0;
}
