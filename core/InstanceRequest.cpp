/*
 * Builds and frames the port request that a later start sends, collects its pieces in the running
 * instance, and parses the finished request into port requests only.
 */
#include "core/InstanceRequest.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

const QByteArray ActivateLine = QByteArrayLiteral("activate\n");

} // namespace

QByteArray PortRequestText(const TCommandLine &commandLine)
{
    QByteArray request;
    for (const QString &argument : commandLine.PortArguments())
        request += argument.toUtf8() + '\n';
    return request;
}

QByteArray FrameInstanceRequest(const QByteArray &request)
{
    // A longer request is cut to MaxInstanceRequestSize bytes, which can split a line.
    return request.left(MaxInstanceRequestSize) + ActivateLine;
}

TInstanceRequestReader::TState TInstanceRequestReader::Append(const QByteArray &piece)
{
    if (FState != TState::Waiting)
        return FState;
    // Only the part that can still hold the closing line is searched again.
    const qsizetype from = qMax<qsizetype>(0, FReceived.size() - (ActivateLine.size() - 1));
    FReceived.append(piece);
    const qsizetype end = FReceived.indexOf(ActivateLine, from);
    // A closing line that starts past the limit never counts; the buffer then reaches the limit
    // plus the closing line, and the request is refused and its bytes dropped.
    if (end >= 0 && end <= MaxInstanceRequestSize) {
        FReceived.truncate(end);
        FState = TState::Complete;
    } else if (FReceived.size() >= MaxInstanceRequestSize + ActivateLine.size()) {
        FReceived.clear();
        FState = TState::Refused;
    }
    return FState;
}

TCommandLine ParseInstanceRequest(const QByteArray &request)
{
    TCommandLine ports;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(request);
    // Text that is not valid UTF-8 gives an empty command line, never a partial one.
    if (decode.hasError())
        return ports;
    const TCommandLine parsed = ParseCommandLine(text.split(u'\n', Qt::SkipEmptyParts));
    // Only a Run parse carries ports; help, version or a parse error give none.
    if (parsed.action == TCommandLine::TAction::Run)
        ports.ports = parsed.ports;
    return ports;
}
