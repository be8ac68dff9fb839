// Any text as the TCP address: a parsed target has a host and a port from 1 to 65535,
// a refusal says why, and the target's own spelling parses to itself.
#include "ports/WsAddress.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto defaultPort = input.ConsumeIntegral<quint16>();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    QString error;
    const auto target = ParseWsAddress(text, defaultPort, &error);
    if (!target) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (target->host.isEmpty() || target->port == 0)
        std::abort();
    const QString spelled = target->host.contains(u':')
        ? u"[%1]:%2"_s.arg(target->host).arg(target->port)
        : u"%1:%2"_s.arg(target->host).arg(target->port);
    const auto again = ParseWsAddress(spelled, 1);
    if (!again || again->host != target->host || again->port != target->port)
        std::abort();
    return 0;
}
