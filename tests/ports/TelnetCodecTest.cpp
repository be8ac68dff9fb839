/*
 * Tests TTelnetCodec against hand-written wire tables. Each decode case runs in one piece, split
 * once at every position, and byte by byte, so a half-read IAC, CR or subnegotiation must carry
 * over between Decode calls and give the same data and answers whatever the cuts. Encode cases
 * cover IAC doubling and NUL padding of a lone CR. All byte values and random data must survive
 * Encode then Decode in random pieces, with no answers. Reset must drop pending state, and the
 * hostile tests check that megabyte subnegotiations leak nothing into data.
 */
#include "ports/TelnetCodec.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Telnet bytes, spelled out so the tables read like the wire.
constexpr char IAC = char(255), DONT = char(254), DO = char(253), WONT = char(252),
               WILL = char(251), SB = char(250), SE = char(240), NOP = char(241), AYT = char(246),
               GA = char(249);
constexpr char ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, COMPRESS2 = 86;

// Passes the explicit size so NUL and 255 bytes are kept as bytes rather than ending the array.
QByteArray Bytes(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}
// Takes the literal's own length, so an embedded "\0" is kept; QByteArray built from a bare const
// char* would stop at the first NUL.
QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

// Both fields are passed to every Decode call and the tables expect the whole stream's output, so
// Decode must append to them rather than overwrite.
struct TDecoded
{
    QByteArray data;
    QByteArray answers;
};

// Feeds `wire` in pieces cut at the given positions.
TDecoded DecodeInPieces(const QByteArray &wire, const QList<qsizetype> &cuts)
{
    // One codec for all pieces, so any state left at a cut is carried into the next call.
    TTelnetCodec codec;
    TDecoded out;
    qsizetype from = 0;
    // Cuts must be ascending and inside the wire: wire of 5 bytes with cuts {2,4} gives pieces
    // [0,2), [2,4), [4,5).
    for (qsizetype cut : cuts) {
        codec.Decode(wire.mid(from, cut - from), out.data, out.answers);
        from = cut;
    }
    // Always feeds the rest, even when it is empty; with no cuts this is the only call.
    codec.Decode(wire.mid(from), out.data, out.answers);
    return out;
}

struct TDecodeCase
{
    const char *name;
    QByteArray wire;
    QByteArray data;
    QByteArray answers;
};

// Expected behaviour: CR NUL collapses to CR, while any other byte after CR is kept. WILL and DO
// are refused with DONT and WONT, in the order they arrive, and WONT, DONT and other commands give
// no answer and no data.
const TDecodeCase DecodeCases[] = {
    {"PlainText", "Hello"_b, "Hello"_b, {}},
    {"DoubledIacIsOne255", Bytes({'a', IAC, IAC, 'b'}), Bytes({'a', IAC, 'b'}), {}},
    {"CrNulIsCr", "A\r\0B"_b, "A\rB"_b, {}},
    {"CrLfStays", "A\r\nB"_b, "A\r\nB"_b, {}},
    {"CrCrNul", "\r\r\0x"_b, "\r\rx"_b, {}},
    {"CrBeforeOtherByteKept", "\rx"_b, "\rx"_b, {}},
    {"CrThenDoubledIac", Bytes({'\r', IAC, IAC}), Bytes({'\r', IAC}), {}},
    {"NulNotAfterCrKept", "a\0b"_b, "a\0b"_b, {}},
    {"WillEchoRefused", Bytes({'x', IAC, WILL, ECHO, 'y'}), "xy"_b, Bytes({IAC, DONT, ECHO})},
    {"DoTtypeRefused", Bytes({IAC, DO, TTYPE}), {}, Bytes({IAC, WONT, TTYPE})},
    {"SeveralOffersRefusedInOrder", Bytes({IAC, WILL, SGA, 'a', IAC, DO, NAWS, IAC, WILL, ECHO}),
     "a"_b, Bytes({IAC, DONT, SGA, IAC, WONT, NAWS, IAC, DONT, ECHO})},
    {"WontAndDontNeedNoAnswer", Bytes({IAC, WONT, ECHO, IAC, DONT, TTYPE, 'z'}), "z"_b, {}},
    {"CommandsNeverReachData",
     Bytes({'a', IAC, NOP, 'b', IAC, AYT, 'c', IAC, GA, 'd'}),
     "abcd"_b,
     {}},
    {"SubnegotiationSkipped", Bytes({'a', IAC, SB, TTYPE, 1, IAC, SE, 'b'}), "ab"_b, {}},
    {"SubnegotiationWithDoubledIac",
     Bytes({IAC, SB, TTYPE, 'q', IAC, IAC, 'r', IAC, SE, 'Z'}),
     "Z"_b,
     {}},
    // Nobody agreed to compression: the data after such a subnegotiation stays plain.
    {"UnaskedCompressionIgnored",
     Bytes({'a', IAC, SB, COMPRESS2, IAC, SE, 'p', 'l', 'a', 'i', 'n'}),
     "aplain"_b,
     {}},
    {"BrokenCompressionSubnegotiation", Bytes({IAC, SB, COMPRESS2, IAC, WILL, ECHO, 'o', 'k'}),
     "ok"_b, Bytes({IAC, DONT, ECHO})},
};

class TelnetDecode : public testing::TestWithParam<TDecodeCase>
{};

TEST_P(TelnetDecode, InOnePiece)
{
    const TDecodeCase &c = GetParam();
    const TDecoded out = DecodeInPieces(c.wire, {});
    // Hex strings compare the same bytes but print readable on failure, NULs and 255s included.
    EXPECT_EQ(out.data.toHex(' '), c.data.toHex(' '));
    EXPECT_EQ(out.answers.toHex(' '), c.answers.toHex(' '));
}

TEST_P(TelnetDecode, SplitAtEveryPosition)
{
    const TDecodeCase &c = GetParam();
    // Cuts run from 1 to size-1, so both pieces are non-empty: a 3-byte wire is tried cut at 1 and
    // at 2.
    for (qsizetype cut = 1; cut < c.wire.size(); ++cut) {
        const TDecoded out = DecodeInPieces(c.wire, {cut});
        EXPECT_EQ(out.data.toHex(' '), c.data.toHex(' ')) << "cut at " << cut;
        EXPECT_EQ(out.answers.toHex(' '), c.answers.toHex(' ')) << "cut at " << cut;
    }
}

TEST_P(TelnetDecode, ByteByByte)
{
    const TDecodeCase &c = GetParam();
    QList<qsizetype> cuts;
    for (qsizetype i = 1; i < c.wire.size(); ++i)
        cuts.append(i);
    const TDecoded out = DecodeInPieces(c.wire, cuts);
    EXPECT_EQ(out.data.toHex(' '), c.data.toHex(' '));
    EXPECT_EQ(out.answers.toHex(' '), c.answers.toHex(' '));
}

// The case name becomes the test name, so each name must be unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, TelnetDecode, testing::ValuesIn(DecodeCases),
                         [](const testing::TestParamInfo<TDecodeCase> &test) {
                             return std::string(test.param.name);
                         });

struct TEncodeCase
{
    const char *name;
    QByteArray data;
    QByteArray wire;
};

// A CR not followed by LF gets a NUL after it, before any IAC doubling: CR 255 becomes CR NUL 255
// 255.
const TEncodeCase EncodeCases[] = {
    {"Plain", "abc"_b, "abc"_b},
    {"IacDoubled", Bytes({'a', IAC, 'b', IAC}), Bytes({'a', IAC, IAC, 'b', IAC, IAC})},
    {"LoneCrPadded", "a\rb"_b, "a\r\0b"_b},
    {"CrLfUnchanged", "a\r\nb"_b, "a\r\nb"_b},
    {"LoneLfUnchanged", "a\nb"_b, "a\nb"_b},
    {"CrAtEndPadded", "ab\r"_b, "ab\r\0"_b},
    {"CrCrLf", "\r\r\n"_b, "\r\0\r\n"_b},
    {"CrBeforeIac", Bytes({'\r', IAC}), Bytes({'\r', 0, IAC, IAC})},
    {"NulUnchanged", "\0"_b, "\0"_b},
};

class TelnetEncode : public testing::TestWithParam<TEncodeCase>
{};

TEST_P(TelnetEncode, Wire)
{
    const TEncodeCase &c = GetParam();
    EXPECT_EQ(TTelnetCodec::Encode(c.data).toHex(' '), c.wire.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Cases, TelnetEncode, testing::ValuesIn(EncodeCases),
                         [](const testing::TestParamInfo<TEncodeCase> &test) {
                             return std::string(test.param.name);
                         });

TEST(TelnetCodec, EveryByteRoundTripsAsData)
{
    // All 256 values, including IAC, CR and NUL.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // A fixed seed gives the same data and cuts on every run.
    QRandomGenerator random(4711);
    QByteArray mixed(100000, Qt::Uninitialized);
    for (char &c : mixed)
        c = char(random.bounded(256));
    // Ends on a lone CR, so padding at the very end of the data must also decode away.
    mixed += "\r\r\n\r"_b;

    for (const QByteArray &data : {all, mixed}) {
        const QByteArray wire = TTelnetCodec::Encode(data);
        QList<qsizetype> cuts;
        // Cuts start within the first 50 bytes and step 1 to 700 bytes, so they stay strictly
        // ascending and below the wire size, as DecodeInPieces needs.
        for (qsizetype at = random.bounded(50); at < wire.size(); at += 1 + random.bounded(700))
            cuts.append(at);
        const TDecoded out = DecodeInPieces(wire, cuts);
        // EXPECT_TRUE on == keeps a failure from printing the 100000-byte buffers.
        EXPECT_TRUE(out.data == data);
        EXPECT_TRUE(out.answers.isEmpty());
    }
}

TEST(TelnetCodec, ResetForgetsAHalfSequence)
{
    TTelnetCodec codec;
    QByteArray data;
    QByteArray answers;
    // Leaves a lone IAC pending; after Reset, WILL is plain data, not a command byte.
    codec.Decode(Bytes({'a', IAC}), data, answers);
    codec.Reset();
    // Leaves a CR pending; after Reset, the following NUL is kept as data instead of being dropped
    // as CR padding.
    codec.Decode(Bytes({WILL, 'b', '\r'}), data, answers);
    codec.Reset();
    codec.Decode("\0c"_b, data, answers);
    EXPECT_EQ(data.toHex(' '), Bytes({'a', WILL, 'b', '\r', 0, 'c'}).toHex(' '));
    EXPECT_TRUE(answers.isEmpty());
}

} // namespace

// libtelnet holds 16 KB of a subnegotiation; what lies beyond must not turn into data.
TEST(TelnetCodecHostile, OverlongSubnegotiationIsDroppedWhole)
{
    // Far larger than the held subnegotiation, so most of it lies beyond what is held.
    const QByteArray payload(1024 * 1024, 'x');
    const QByteArray head = "before"_b + Bytes({IAC, SB, TTYPE}) + payload;
    struct TCase
    {
        const char *name;
        QByteArray wire;
        QByteArray data;
        QByteArray answers;
    };
    const TCase cases[] = {
        {"EndsWithSe", head + Bytes({IAC, SE}) + "after"_b, "beforeafter"_b, {}},
        {"EscapedIacInside",
         head + Bytes({IAC, IAC, 'y', IAC, SE}) + "after"_b,
         "beforeafter"_b,
         {}},
        {"EndedByANegotiation", head + Bytes({IAC, DO, ECHO}) + "after"_b, "beforeafter"_b,
         Bytes({IAC, WONT, ECHO})},
        {"NeverEnds", head, "before"_b, {}},
        {"SecondOneAfterIt",
         head + Bytes({IAC, SE}) + "mid"_b + Bytes({IAC, SB, NAWS}) + payload
             + Bytes({IAC, SE, 'z'}),
         "beforemidz"_b,
         {}},
    };
    // SCOPED_TRACE puts the case name on every failure inside the loop.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Whole, in reads of one socket chunk, and cut just around the 16 KB mark and the end.
        const QList<QList<qsizetype>> cutSets = {
            {},
            {16 * 1024 + 8, 16 * 1024 + 9},
            {head.size() - 1, head.size(), head.size() + 1, head.size() + 2},
            {1, 7, 4000, 70000, 500000},
        };
        for (const auto &cuts : cutSets) {
            QList<qsizetype> inRange;
            for (qsizetype cut : cuts) {
                // Drops cuts past the wire and any that are not above the last one kept. For
                // NeverEnds the wire is head itself, so of the cuts around the end only
                // head.size()-1 remains.
                if (cut < c.wire.size() && (inRange.isEmpty() || cut > inRange.last()))
                    inRange.append(cut);
            }
            const TDecoded out = DecodeInPieces(c.wire, inRange);
            // Comparing sizes first makes a leak show as a short size difference before the
            // megabyte comparison.
            EXPECT_EQ(out.data.size(), c.data.size());
            EXPECT_EQ(out.data, c.data);
            EXPECT_EQ(out.answers.toHex(' '), c.answers.toHex(' '));
        }
    }
}

TEST(TelnetCodecHostile, ByteByByteOverlongSubnegotiationLeaksNothing)
{
    // 20000 payload bytes pass the 16 KB mark one byte at a time.
    QByteArray wire = "a"_b + Bytes({IAC, SB, TTYPE}) + QByteArray(20000, 'x');
    // IAC IAC is an escaped 255 inside the subnegotiation; the next IAC SE ends it, so only 'b'
    // follows as data.
    wire += Bytes({IAC, IAC, IAC, SE, 'b'});
    TTelnetCodec codec;
    QByteArray data, answers;
    for (char c : wire)
        codec.Decode(&c, 1, data, answers);
    EXPECT_EQ(data, "ab"_b);
    EXPECT_TRUE(answers.isEmpty());
}
