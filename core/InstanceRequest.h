#pragma once

#include "core/CommandLine.h"

#include <QByteArray>

// What a later start hands to the running instance over the local socket: its --port
// requests, one per line, then the line "activate". The reader sees it in pieces, from any
// process of the same user, so it is bounded and checked like any outside input.

// Largest request the running instance reads, not counting the closing line.
constexpr qsizetype MaxInstanceRequestSize = 64 * 1024;

// The request of a later start: its --port requests as lines (empty when it has none).
QByteArray PortRequestText(const TCommandLine &commandLine);

// The bytes a later start sends: the request, bounded, then the closing line.
QByteArray FrameInstanceRequest(const QByteArray &request);

// Collects the pieces of one connection's request.
class TInstanceRequestReader
{
public:
    enum class TState { Waiting, Complete, Refused };

    // Adds what arrived; once Complete or Refused, later pieces change nothing.
    TState Append(const QByteArray &piece);
    TState State() const { return FState; }
    // The request before the closing line, once Complete.
    QByteArray Request() const { return FState == TState::Complete ? FReceived : QByteArray(); }

private:
    QByteArray FReceived;
    TState FState = TState::Waiting;
};

// The port requests of a complete request. Anything else a request may say (help, version,
// a screenshot, an unknown option) is no business of the running instance and is ignored;
// text that is not UTF-8 or a line that does not parse gives no ports.
TCommandLine ParseInstanceRequest(const QByteArray &request);
