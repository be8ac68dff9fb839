#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <memory>
#include <utility>

struct telnet_t;
struct telnet_telopt_t;
union telnet_event_t;

// The telnet data rules (RFC 854) for one connection, without sockets.
//
// Outgoing: a data byte 255 is doubled, and a CR not followed by LF within the same
// call goes out as CR NUL. A CR that ends one call therefore becomes CR NUL even if
// the next call starts with LF: the decision is made per write, so nothing is held
// back waiting for the next byte. A telnet peer reads CR NUL LF as CR LF all the same.
//
// Incoming: IAC IAC gives 255, CR NUL gives CR, CR LF stays CR LF; commands,
// negotiations and subnegotiations never reach the data. Every option the peer offers
// or asks for is refused (RFC 1143); those answers come out separately so that they go
// straight to the socket. Sequences split across reads at any point decode the same.
// A subnegotiation longer than libtelnet can hold is dropped whole up to its IAC SE:
// none of it becomes data.
//
// A codec may be told to agree to some options instead; then it also hands out the
// subnegotiations it receives, and BINARY (RFC 856) turns the CR rules off in the direction
// it is on, leaving only IAC doubling.
class TTelnetCodec
{
public:
    static constexpr unsigned char OptionBinary = 0;

    // An option agreed to: `FLocal` this side will do it when asked, `FRemote` the peer may.
    struct TOption
    {
        unsigned char FCode = 0;
        bool FLocal = false;
        bool FRemote = false;
    };
    struct TSubnegotiation
    {
        unsigned char FOption = 0;
        QByteArray FData;
    };

    TTelnetCodec();
    explicit TTelnetCodec(const QList<TOption> &agreed);
    ~TTelnetCodec();
    TTelnetCodec(const TTelnetCodec &) = delete;
    TTelnetCodec &operator=(const TTelnetCodec &) = delete;

    // Wire bytes for one write of data.
    static QByteArray Encode(const QByteArray &data);

    // Decodes received wire bytes: appends the data bytes to `data` and the option
    // answers owed to the peer to `answers`. The data never exceeds the wire bytes.
    void Decode(const char *bytes, qsizetype size, QByteArray &data, QByteArray &answers);
    void Decode(const QByteArray &bytes, QByteArray &data, QByteArray &answers)
    {
        Decode(bytes.constData(), bytes.size(), data, answers);
    }

    // Back to the state of a fresh connection.
    void Reset();

    // Wire bytes asking to turn an agreed option on: WILL for a local one, DO for a remote one.
    QByteArray Request(unsigned char option, bool local);
    // Whether the option is on here / at the peer. (A peer that says no to a request is not
    // reported: libtelnet keeps that to itself.)
    bool LocalEnabled(unsigned char option) const { return FLocalState[option] > 0; }
    bool RemoteEnabled(unsigned char option) const { return FRemoteState[option] > 0; }
    // Wire bytes of one subnegotiation; IAC in the payload is doubled.
    static QByteArray Subnegotiation(unsigned char option, const QByteArray &payload);
    // The subnegotiations decoded since the last call, in order.
    QList<TSubnegotiation> TakeSubnegotiations() { return std::exchange(FSubnegotiations, {}); }
    // Wire bytes for data under the modes now on: with BINARY on here only IAC is doubled.
    QByteArray EncodeData(const QByteArray &data) const;

private:
    struct TTelnetFree
    {
        void operator()(telnet_t *telnet) const;
    };
    using TTelnetPtr = std::unique_ptr<telnet_t, TTelnetFree>;

    static void EventHandler(telnet_t *telnet, telnet_event_t *event, void *self);
    TTelnetPtr NewTelnet();
    void FeedChunk(const char *bytes, size_t size);
    void AppendData(const char *bytes, size_t size);
    // Drops the bytes of an overlong subnegotiation; returns where the data goes on.
    size_t SkipSubnegotiation(const unsigned char *in, size_t pos, size_t total);

    std::unique_ptr<telnet_telopt_t[]> FOptions;
    TTelnetPtr FTelnet;
    // Per option: 1 on, else off.
    std::array<qint8, 256> FLocalState{};
    std::array<qint8, 256> FRemoteState{};
    QList<TSubnegotiation> FSubnegotiations;
    QByteArray *FData = nullptr;
    QByteArray *FAnswers = nullptr;
    bool FAfterCr = false;    // the last data byte was CR: a NUL next is its padding
    bool FLastWasIac = false; // the last wire byte was 255
    bool FCompressStarted = false;
    bool FSbOverflow = false; // libtelnet gave up on a subnegotiation during this chunk
    bool FSkippingSb = false; // inside an overlong subnegotiation, dropping it
    bool FSkipAfterIac = false;
};
