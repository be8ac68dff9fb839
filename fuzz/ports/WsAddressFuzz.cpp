// Any text as the TCP address: a parsed target has a host and a port from 1 to 65535,
// a refusal says why, and a host name's own spelling with its port parses to itself.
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
    // A name or IPv4 address spelled back with its port parses to itself.
    for (const QChar c : target->host) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            return 0;
    }
    const auto again = ParseWsAddress(u"%1:%2"_s.arg(target->host).arg(target->port), 1);
    if (!again || again->host != target->host || again->port != target->port)
        std::abort();
    return 0;
}
