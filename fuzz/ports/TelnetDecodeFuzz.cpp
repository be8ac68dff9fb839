// Random wire bytes, cut at random points, through the telnet decoder: the pieces must
// decode exactly as the whole, the data is never longer than the wire, and anything
// encoded comes back unchanged.
#include "ports/TelnetCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider input(bytes, size);
    const auto cutSeed = input.ConsumeIntegral<uint32_t>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray wire(rest.data(), qsizetype(rest.size()));

    TTelnetCodec whole;
    QByteArray wholeData;
    QByteArray wholeAnswers;
    whole.Decode(wire, wholeData, wholeAnswers);
    if (wholeData.size() > wire.size())
        std::abort();

    TTelnetCodec pieces;
    QByteArray pieceData;
    QByteArray pieceAnswers;
    uint32_t state = cutSeed | 1;
    qsizetype from = 0;
    while (from < wire.size()) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const qsizetype length = 1 + qsizetype(state % 8);
        pieces.Decode(wire.constData() + from, std::min(length, wire.size() - from), pieceData,
                      pieceAnswers);
        from += length;
    }
    if (pieceData != wholeData || pieceAnswers != wholeAnswers)
        std::abort();

    TTelnetCodec roundTrip;
    QByteArray back;
    QByteArray answers;
    roundTrip.Decode(TTelnetCodec::Encode(wire), back, answers);
    if (back != wire || !answers.isEmpty())
        std::abort();
    return 0;
}
