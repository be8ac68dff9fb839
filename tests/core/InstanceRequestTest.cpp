/*
 * Checks the single-instance request path: a command line is turned into request text and framed
 * into bytes, the bytes are fed in pieces to TInstanceRequestReader until it reports Complete or
 * Refused, and the request is parsed back into a TCommandLine that keeps only ports.
 */
#include "core/InstanceRequest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TState = TInstanceRequestReader::TState;

namespace {

// The second port uses the --port= spelling and a path with a non-ASCII letter, so both option
// forms and the text encoding must survive the round trip.
TCommandLine TwoPorts()
{
    return ParseCommandLine(
        {u"--port"_s, u"A=/dev/ttyUSB0,115200,8N1"_s, u"--port=B=/dev/serial/by-id/usb-é,9600"_s});
}

// However the bytes are cut, the reader gives the same request, and the ports come back.
TEST(InstanceRequest, RoundTripInAnyPieces)
{
    const TCommandLine sent = TwoPorts();
    const QByteArray wire = FrameInstanceRequest(PortRequestText(sent));
    // Steps of 1, 3 and 8 bytes and the whole size feed the frame byte by byte, in uneven cuts and
    // in one piece.
    for (qsizetype step : {qsizetype(1), qsizetype(3), qsizetype(8), wire.size()}) {
        TInstanceRequestReader reader;
        TState state = TState::Waiting;
        for (qsizetype at = 0; at < wire.size(); at += step)
            state = reader.Append(wire.mid(at, step));
        ASSERT_EQ(state, TState::Complete) << step;
        EXPECT_EQ(ParseInstanceRequest(reader.Request()).ports, sent.ports) << step;
    }
}

TEST(InstanceRequest, PlainActivationAndTrailingBytes)
{
    TInstanceRequestReader reader;
    // Bytes after the first line end are ignored, and a bare activation carries an empty request
    // with no ports.
    EXPECT_EQ(reader.Append("activate\nmore"), TState::Complete);
    EXPECT_TRUE(reader.Request().isEmpty());
    EXPECT_EQ(reader.Append("activate\n"), TState::Complete);
    EXPECT_FALSE(ParseInstanceRequest(reader.Request()).ports[0]);
}

TEST(InstanceRequest, EndlessRequestIsRefused)
{
    TInstanceRequestReader reader;
    const QByteArray noise(4096, 'x');
    TState state = TState::Waiting;
    // Up to 64 × 4096 bytes with no line end are fed; the reader must refuse before that, and once
    // refused it stays refused.
    for (int i = 0; i < 64 && state == TState::Waiting; ++i)
        state = reader.Append(noise);
    EXPECT_EQ(state, TState::Refused);
    EXPECT_EQ(reader.Append("activate\n"), TState::Refused);
    EXPECT_TRUE(reader.Request().isEmpty());
}

// A request may ask only for ports: no help text, no screenshot, nothing from bad lines.
TEST(InstanceRequest, OnlyPortsAreTaken)
{
    struct TCase
    {
        QByteArray request;
        bool portA;
    };
    // A help option, an unknown option or a line the parser rejects drops every port of the
    // request; a screenshot option is ignored and the action stays Run.
    const TCase cases[] = {
        {"--port=A=/dev/ttyS0\n", true},
        {"--screenshot=/tmp/x.png\n--port=A=/dev/ttyS0\n", true},
        {"--help\n--port=A=/dev/ttyS0\n", false},
        {"--port=A=/dev/ttyS0\n--bogus\n", false},
        {"--port=A=/dev/tty\xff\n", false},
        {"", false},
    };
    for (const TCase &c : cases) {
        const TCommandLine parsed = ParseInstanceRequest(c.request);
        EXPECT_EQ(parsed.ports[0].has_value(), c.portA) << c.request.constData();
        EXPECT_TRUE(parsed.screenshot.isEmpty());
        EXPECT_EQ(parsed.action, TCommandLine::TAction::Run);
    }
}

} // namespace
