#include "ports/WsAddress.h"

#include <QHostAddress>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

std::optional<TWsTarget> Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// A bare host with colons can only be an IPv6 address; anything else must be a name the
// resolver could look up (IDN names go through their ASCII form) or an IPv4 address.
bool ValidHost(const QString &host)
{
    if (host.contains(u':'))
        return QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    for (const char c : ace) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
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
        // Brackets exist only to set an IPv6 address apart from its port.
        if (!host.contains(u':'))
            return Fail(error, u"Invalid address: %1"_s.arg(address));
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
    if (!ValidHost(host))
        return Fail(error, u"Invalid address: %1"_s.arg(address));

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
