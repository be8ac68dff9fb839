#include "ports/WsAddress.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<TWsTarget> Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

std::optional<TWsTarget> ParseWsAddress(const QString &text, quint16 defaultPort, QString *error)
{
    const QString address = text.trimmed();
    QString host = address;
    QString portText;
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            return Fail(error, u"Invalid address: %1"_s.arg(address));
        host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return Fail(error, u"Invalid address: %1"_s.arg(address));
            portText = rest.mid(1);
        }
    } else if (address.count(u':') == 1) {
        const qsizetype colon = address.indexOf(u':');
        host = address.left(colon);
        portText = address.mid(colon + 1);
    }
    host = host.trimmed();
    if (host.isEmpty())
        return Fail(error, u"No address given"_s);

    quint16 port = defaultPort;
    if (!portText.isNull()) {
        bool ok = false;
        const uint value = portText.trimmed().toUInt(&ok, 10);
        if (!ok || value < 1 || value > 65535)
            return Fail(error, u"Invalid port number in %1"_s.arg(address));
        port = quint16(value);
    }
    if (port == 0)
        return Fail(error, u"No port given for %1"_s.arg(address));
    return TWsTarget{host, port};
}
