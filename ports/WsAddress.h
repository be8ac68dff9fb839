#pragma once

#include <QString>

#include <optional>

// Where a TCP client connects: a host name or address, optionally followed by ":port";
// an IPv6 address takes a port only in brackets ("[::1]:2323"), bare it stands alone.
struct TWsTarget
{
    QString host;
    quint16 port = 0;
};

// Parses `text`; without a port the target gets `defaultPort`. Returns nothing and sets
// `error` when the text names no host or a port outside 1..65535.
std::optional<TWsTarget> ParseWsAddress(const QString &text, quint16 defaultPort,
                                        QString *error = nullptr);
