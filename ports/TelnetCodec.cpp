#include "ports/TelnetCodec.h"

#include <libtelnet.h>

#include <cstring>
#include <new>

namespace {

constexpr char Iac = char(TELNET_IAC);
constexpr char Cr = '\r';
constexpr char Lf = '\n';

// No option is supported: libtelnet answers every WILL with DONT and every DO with WONT.
const telnet_telopt_t NoOptions[] = {{-1, 0, 0}};

} // namespace

void TTelnetCodec::TTelnetFree::operator()(telnet_t *telnet) const
{
    telnet_free(telnet);
}

TTelnetCodec::TTelnetCodec()
    : TTelnetCodec(QList<TOption>())
{
}

TTelnetCodec::TTelnetCodec(const QList<TOption> &agreed)
    : FOptions(new telnet_telopt_t[size_t(agreed.size()) + 1])
{
    qsizetype i = 0;
    for (const TOption &option : agreed) {
        FOptions[size_t(i++)] = {
            short(option.FCode),
            static_cast<unsigned char>(option.FLocal ? TELNET_WILL : TELNET_WONT),
            static_cast<unsigned char>(option.FRemote ? TELNET_DO : TELNET_DONT)};
    }
    FOptions[size_t(i)] = NoOptions[0];
    FTelnet = NewTelnet();
}

TTelnetCodec::~TTelnetCodec() = default;

TTelnetCodec::TTelnetPtr TTelnetCodec::NewTelnet()
{
    TTelnetPtr telnet(telnet_init(FOptions.get(), &TTelnetCodec::EventHandler, 0, this));
    if (!telnet)
        throw std::bad_alloc();
    return telnet;
}

void TTelnetCodec::Reset()
{
    FTelnet = NewTelnet();
    FAfterCr = false;
    FLastWasIac = false;
    FCompressStarted = false;
    FSbOverflow = false;
    FSkippingSb = false;
    FSkipAfterIac = false;
    FLocalState.fill(0);
    FRemoteState.fill(0);
    FSubnegotiations.clear();
}

QByteArray TTelnetCodec::Request(unsigned char option, bool local)
{
    QByteArray wire;
    FAnswers = &wire;
    telnet_negotiate(FTelnet.get(), local ? TELNET_WILL : TELNET_DO, option);
    FAnswers = nullptr;
    return wire;
}

QByteArray TTelnetCodec::Subnegotiation(unsigned char option, const QByteArray &payload)
{
    QByteArray wire;
    wire.reserve(payload.size() + 6);
    wire.append(Iac).append(char(TELNET_SB)).append(char(option));
    for (const char c : payload) {
        wire.append(c);
        if (c == Iac)
            wire.append(Iac);
    }
    wire.append(Iac).append(char(TELNET_SE));
    return wire;
}

QByteArray TTelnetCodec::EncodeData(const QByteArray &data) const
{
    if (!LocalEnabled(OptionBinary))
        return Encode(data);
    if (!data.contains(Iac))
        return data;
    QByteArray wire;
    wire.reserve(data.size() + 16);
    for (const char c : data) {
        wire.append(c);
        if (c == Iac)
            wire.append(Iac);
    }
    return wire;
}

QByteArray TTelnetCodec::Encode(const QByteArray &data)
{
    const qsizetype size = data.size();
    const char *in = data.constData();
    QByteArray wire(size * 2, Qt::Uninitialized);
    char *out = wire.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = in[i];
        *out++ = c;
        if (c == Iac)
            *out++ = Iac;
        else if (c == Cr && (i + 1 == size || in[i + 1] != Lf))
            *out++ = '\0';
    }
    wire.truncate(out - wire.constData());
    return wire;
}

void TTelnetCodec::Decode(const char *bytes, qsizetype size, QByteArray &data, QByteArray &answers)
{
    FData = &data;
    FAnswers = &answers;
    // libtelnet turns on MCCP2 decompression as soon as a peer sends IAC SB COMPRESS2
    // IAC SE, although nobody agreed to it, and would then inflate (and lose) the plain
    // data that follows. A subnegotiation can only end on the byte after an IAC, so the
    // input is cut right after every such byte: when decompression starts, no further
    // byte has been swallowed yet and a fresh tracker carries on in its place.
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    const auto total = size_t(size);
    size_t pos = 0;
    while (pos < total) {
        if (FSkippingSb) {
            pos = SkipSubnegotiation(in, pos, total);
            continue;
        }
        const bool afterIac = FLastWasIac;
        size_t end = total;
        if (FLastWasIac) {
            end = pos + 1;
        } else if (const void *iac = std::memchr(in + pos, TELNET_IAC, total - pos)) {
            end = std::min(size_t(static_cast<const unsigned char *>(iac) - in) + 2, total);
        }
        FeedChunk(bytes + pos, end - pos);
        const unsigned char last = in[end - 1];
        if (FSbOverflow) {
            // libtelnet dropped its full buffer and took the rest of the chunk for data
            // (which EventHandler threw away). The chunk holds at most the one IAC that
            // ends it, so the subnegotiation is followed on from there by hand.
            FSbOverflow = false;
            FTelnet = NewTelnet();
            FSkippingSb = true;
            FSkipAfterIac = false;
            FLastWasIac = false;
            if (afterIac)
                pos = end; // the chunk was the escaped IAC's second byte
            else if (end - pos >= 2 && in[end - 2] == TELNET_IAC)
                pos = end - 2;
            else if (last == TELNET_IAC)
                pos = end - 1;
            else
                pos = end;
            continue;
        }
        if (FCompressStarted) {
            FTelnet = NewTelnet();
            FCompressStarted = false;
            // A byte other than SE after the IAC was a command of its own.
            if (last != TELNET_SE) {
                const char command[2] = {Iac, char(last)};
                FeedChunk(command, 2);
            }
        }
        FLastWasIac = last == TELNET_IAC;
        pos = end;
    }
    FData = nullptr;
    FAnswers = nullptr;
}

size_t TTelnetCodec::SkipSubnegotiation(const unsigned char *in, size_t pos, size_t total)
{
    while (pos < total) {
        if (!FSkipAfterIac) {
            const void *iac = std::memchr(in + pos, TELNET_IAC, total - pos);
            if (!iac)
                return total;
            pos = size_t(static_cast<const unsigned char *>(iac) - in) + 1;
            FSkipAfterIac = true;
            continue;
        }
        const unsigned char c = in[pos++];
        FSkipAfterIac = false;
        if (c == TELNET_IAC)
            continue; // an escaped 255 inside the subnegotiation
        FSkippingSb = false;
        // IAC SE ends it; any other command after IAC ends it too and counts as itself.
        if (c != TELNET_SE) {
            const char command[2] = {Iac, char(c)};
            FeedChunk(command, 2);
        }
        return pos;
    }
    return pos;
}

void TTelnetCodec::FeedChunk(const char *bytes, size_t size)
{
    telnet_recv(FTelnet.get(), bytes, size);
}

void TTelnetCodec::AppendData(const char *bytes, size_t size)
{
    if (FRemoteState[OptionBinary] > 0) {
        FData->append(bytes, qsizetype(size));
        return;
    }
    const char *p = bytes;
    const char *const end = bytes + size;
    if (FAfterCr && p != end) {
        FAfterCr = false;
        if (*p == '\0')
            ++p;
    }
    while (p != end) {
        const auto *cr = static_cast<const char *>(std::memchr(p, Cr, size_t(end - p)));
        if (!cr) {
            FData->append(p, end - p);
            break;
        }
        FData->append(p, cr - p + 1);
        p = cr + 1;
        if (p == end) {
            FAfterCr = true;
            break;
        }
        if (*p == '\0')
            ++p;
    }
}

void TTelnetCodec::EventHandler(telnet_t *, telnet_event_t *event, void *self)
{
    auto *codec = static_cast<TTelnetCodec *>(self);
    switch (event->type) {
    case TELNET_EV_DATA:
        if (codec->FData && !codec->FSbOverflow)
            codec->AppendData(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        if (codec->FAnswers && !codec->FSbOverflow)
            codec->FAnswers->append(event->data.buffer, qsizetype(event->data.size));
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        // libtelnet gives up on a subnegotiation over its buffer with a mere warning and
        // takes the rest for data. Its releases do not all fill in the code, hence the
        // function's name as well.
        {
            // The code may be left unset, so it is read as a plain int: an out-of-range value in
            // the enum type would be undefined behaviour.
            static_assert(sizeof(telnet_error_t) == sizeof(int));
            int code = 0;
            std::memcpy(&code, &event->error.errcode, sizeof code);
            if (code == TELNET_EOVERFLOW || code == TELNET_ENOMEM
                || (event->error.func && std::strcmp(event->error.func, "_buffer_byte") == 0))
                codec->FSbOverflow = true;
            break;
        }
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
        codec->FRemoteState[event->neg.telopt] = event->type == TELNET_EV_WILL ? 1 : -1;
        break;
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
        codec->FLocalState[event->neg.telopt] = event->type == TELNET_EV_DO ? 1 : -1;
        break;
    case TELNET_EV_SUBNEGOTIATION:
        codec->FSubnegotiations.append(
            {event->sub.telopt, QByteArray(event->sub.buffer, qsizetype(event->sub.size))});
        break;
    case TELNET_EV_COMPRESS:
        if (event->compress.state)
            codec->FCompressStarted = true;
        break;
    default:
        // Commands, refused negotiations, subnegotiations, warnings: nothing for the data.
        break;
    }
}
