#include "ports/ComPortOption.h"

#include "ports/TelnetCodec.h"

#include <gtest/gtest.h>

namespace {

using TCommand = TComPortOption::TCommand;
using TMessage = TComPortOption::TMessage;

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

struct TWireCase
{
    const char *FName;
    TMessage FMessage;
    QByteArray FPayload;
};

TEST(ComPortOptionTest, MessagesEncodeAndDecodeAsOnTheWire)
{
    const TWireCase cases[] = {
        {"baud, network order",
         {TCommand::SetBaudRate, false, 115200, {}},
         Bytes({1, 0, 1, 0xC2, 0})},
        {"server's baud answer",
         {TCommand::SetBaudRate, true, 9600, {}},
         Bytes({101, 0, 0, 0x25, 0x80})},
        {"baud with 0xFF bytes",
         {TCommand::SetBaudRate, false, 0xFFFFFFFF, {}},
         Bytes({1, 255, 255, 255, 255})},
        {"data size", {TCommand::SetDataSize, false, 7, {}}, Bytes({2, 7})},
        {"parity even", {TCommand::SetParity, false, 3, {}}, Bytes({3, 3})},
        {"stop size 1.5", {TCommand::SetStopSize, false, 3, {}}, Bytes({4, 3})},
        {"DTR on", {TCommand::SetControl, false, 8, {}}, Bytes({5, 8})},
        {"modem state", {TCommand::NotifyModemState, true, 0xB0, {}}, Bytes({107, 0xB0})},
        {"line state", {TCommand::NotifyLineState, true, 0x10, {}}, Bytes({106, 0x10})},
        {"suspend has no value", {TCommand::FlowControlSuspend, true, 0, {}}, Bytes({108})},
        {"purge both", {TCommand::PurgeData, false, 3, {}}, Bytes({12, 3})},
        {"signature text", {TCommand::Signature, true, 0, "ser2net"}, Bytes({100}) + "ser2net"},
        {"signature query", {TCommand::Signature, false, 0, {}}, Bytes({0})},
    };
    for (const TWireCase &c : cases) {
        SCOPED_TRACE(c.FName);
        EXPECT_EQ(TComPortOption::Encode(c.FMessage), c.FPayload);
        const auto decoded = TComPortOption::Decode(c.FPayload);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.FMessage);
    }
}

TEST(ComPortOptionTest, MalformedPayloadsAreRejected)
{
    const QByteArray bad[] = {
        {},                          // nothing
        Bytes({13, 1}),              // no such client command
        Bytes({99, 1}),              // between the ranges
        Bytes({113, 1}),             // no such server command
        Bytes({255, 1}),             // far out
        Bytes({1, 0, 0, 0x25}),      // baud one byte short
        Bytes({101, 0, 0, 0, 0, 1}), // baud one byte long
        Bytes({2}),                  // data size without value
        Bytes({102, 7, 8}),          // data size with two
        Bytes({108, 0}),             // suspend carries nothing
    };
    for (const QByteArray &payload : bad)
        EXPECT_FALSE(TComPortOption::Decode(payload).has_value()) << payload.toHex(' ').constData();
}

TEST(ComPortOptionTest, LineValuesMapBothWays)
{
    // Parity index as TParity orders it: none, odd, even, mark, space.
    for (int index = 0; index < 5; ++index) {
        const auto value = TComPortOption::ParityValue(index);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, quint32(index + 1));
        EXPECT_EQ(TComPortOption::ParityIndex(*value), index);
    }
    EXPECT_FALSE(TComPortOption::ParityValue(5));
    EXPECT_FALSE(TComPortOption::ParityIndex(0)); // 0 asks, it is no parity
    EXPECT_FALSE(TComPortOption::ParityIndex(6));

    const std::pair<int, quint32> stops[] = {{1, 1}, {2, 2}, {5, 3}};
    for (const auto &[bits, value] : stops) {
        EXPECT_EQ(TComPortOption::StopSizeValue(bits), value);
        EXPECT_EQ(TComPortOption::StopBits(value), bits);
    }
    EXPECT_FALSE(TComPortOption::StopSizeValue(3));
    EXPECT_FALSE(TComPortOption::StopBits(0));
}

// A payload with 0xFF in it goes through telnet framing (IAC doubled) and arrives whole,
// also when the wire comes a byte at a time.
TEST(ComPortOptionTest, PayloadsSurviveTelnetFramingSplitAnywhere)
{
    const QByteArray payload = TComPortOption::Encode(
        {TCommand::SetBaudRate, true, 0xFF00FFFF, {}});
    const QByteArray wire = TTelnetCodec::Subnegotiation(TComPortOption::Option, payload);
    EXPECT_EQ(wire, Bytes({255, 250, 44, 101, 255, 255, 0, 255, 255, 255, 255, 255, 240}));

    TTelnetCodec codec({{TComPortOption::Option, true, false}});
    QByteArray data;
    QByteArray answers;
    const QByteArray stream = QByteArray("a") + wire + QByteArray("b");
    for (const char byte : stream)
        codec.Decode(&byte, 1, data, answers);
    EXPECT_EQ(data, "ab");
    const auto subs = codec.TakeSubnegotiations();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.at(0).FOption, TComPortOption::Option);
    EXPECT_EQ(TComPortOption::Decode(subs.at(0).FData),
              (TMessage{TCommand::SetBaudRate, true, 0xFF00FFFF, {}}));
    EXPECT_TRUE(codec.TakeSubnegotiations().isEmpty());
}

// What a remote port needs of the telnet codec: COM-PORT-OPTION and BINARY agreed, the rest
// still refused, and binary data passing with only IAC doubled (CR NUL stays CR NUL).
TEST(ComPortOptionTest, CodecAgreesToComPortAndBinaryOnly)
{
    TTelnetCodec codec(
        {{TTelnetCodec::OptionBinary, true, true}, {TComPortOption::Option, true, false}});
    // ser2net's greeting: WILL SGA, DO SGA, WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO 44.
    const QByteArray greeting = Bytes({255, 251, 3,   255, 253, 3,   255, 251, 1,   255, 254,
                                       1,   255, 253, 0,   255, 251, 0,   255, 253, 44});
    QByteArray data;
    QByteArray answers;
    codec.Decode(greeting, data, answers);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(
        answers,
        Bytes({255, 254, 3, 255, 252, 3, 255, 254, 1, 255, 251, 0, 255, 253, 0, 255, 251, 44}));
    EXPECT_TRUE(codec.LocalEnabled(TComPortOption::Option));
    EXPECT_TRUE(codec.LocalEnabled(TTelnetCodec::OptionBinary));
    EXPECT_TRUE(codec.RemoteEnabled(TTelnetCodec::OptionBinary));
    EXPECT_FALSE(codec.RemoteEnabled(3));

    const QByteArray raw = Bytes({'\r', 0, 255, '\r', 'x', '\r'});
    EXPECT_EQ(codec.EncodeData(raw), Bytes({'\r', 0, 255, 255, '\r', 'x', '\r'}));
    data.clear();
    codec.Decode(Bytes({'\r', 0, 255, 255, '\r', 'x', '\r'}), data, answers);
    EXPECT_EQ(data, raw);

    // Asked for again once on, nothing more goes out; a peer that says no leaves it off.
    EXPECT_TRUE(codec.Request(TComPortOption::Option, true).isEmpty());
    TTelnetCodec refusing({{TComPortOption::Option, true, false}});
    EXPECT_EQ(refusing.Request(TComPortOption::Option, true), Bytes({255, 251, 44}));
    answers.clear();
    refusing.Decode(Bytes({255, 254, 44}), data, answers);
    EXPECT_FALSE(refusing.LocalEnabled(TComPortOption::Option));
    EXPECT_TRUE(answers.isEmpty());
    // Without BINARY the CR rules hold as before.
    EXPECT_EQ(refusing.EncodeData("\rx"), QByteArray("\r\0x", 3));
}

} // namespace
