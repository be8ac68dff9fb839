/*
 * Checks ParseWsAddress against a table of address texts, each with whether it should parse and,
 * if so, the host and port it should give. A bracketed or bare IPv6 address, a host name, or an
 * IPv4 address may carry a `:port` suffix. Without one, the default passed in (23 here) is used.
 * The last test shows that a default of 0 is only usable when the text names its own port.
 */
#include "ports/WsAddress.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One table row; host and port are only checked when valid is true.
struct TAddressCase
{
    QString text;
    bool valid;
    QString host;
    quint16 port;
};

class WsAddress : public testing::TestWithParam<TAddressCase>
{};

TEST_P(WsAddress, Parses)
{
    const TAddressCase &c = GetParam();
    QString error;
    // 23 is the default port, which rows without a port suffix expect back.
    const auto target = ParseWsAddress(c.text, 23, &error);
    // Streaming the text names the failing row in the test output.
    ASSERT_EQ(target.has_value(), c.valid) << c.text.toStdString();
    if (!c.valid) {
        // A rejected text must also leave a message in error.
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WsAddress,
    testing::Values(
        TAddressCase{u"192.168.0.10"_s, true, u"192.168.0.10"_s, 23},
        TAddressCase{u"  host.example  "_s, true, u"host.example"_s, 23},
        TAddressCase{u"host.example:2323"_s, true, u"host.example"_s, 2323},
        TAddressCase{u"10.0.0.1:65535"_s, true, u"10.0.0.1"_s, 65535},
        TAddressCase{u"::1"_s, true, u"::1"_s, 23},
        TAddressCase{u"fe80::1:2"_s, true, u"fe80::1:2"_s, 23},
        TAddressCase{u"[::1]"_s, true, u"::1"_s, 23},
        TAddressCase{u"[::1]:8023"_s, true, u"::1"_s, 8023}, TAddressCase{u""_s, false, {}, 0},
        TAddressCase{u":23"_s, false, {}, 0}, TAddressCase{u"host:"_s, false, {}, 0},
        TAddressCase{u"host:0"_s, false, {}, 0}, TAddressCase{u"host:65536"_s, false, {}, 0},
        TAddressCase{u"host:telnet"_s, false, {}, 0}, TAddressCase{u"[::1"_s, false, {}, 0},
        TAddressCase{u"[::1]x"_s, false, {}, 0}, TAddressCase{u"[]:23"_s, false, {}, 0},
        // Colons make an IPv6 address or nothing; a name has a resolver's letters.
        TAddressCase{u"fe80::1%eth0"_s, true, u"fe80::1%eth0"_s, 23},
        TAddressCase{u"bücher.example:23"_s, true, u"bücher.example"_s, 23},
        TAddressCase{u"a:b:c"_s, false, {}, 0}, TAddressCase{u"[host]:23"_s, false, {}, 0},
        TAddressCase{u"host name:23"_s, false, {}, 0}, TAddressCase{u"host/../x"_s, false, {}, 0},
        TAddressCase{u"1.2.3.4:5:6"_s, false, {}, 0}));

TEST(WsAddressDefault, PortZeroWithoutOwnPortIsAnError)
{
    EXPECT_FALSE(ParseWsAddress(u"localhost"_s, 0).has_value());
    // An explicit port still parses when the default is 0.
    EXPECT_EQ(ParseWsAddress(u"localhost:99"_s, 0)->port, 99);
}

} // namespace
