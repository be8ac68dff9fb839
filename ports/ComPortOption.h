#pragma once

#include <QByteArray>

#include <optional>

// The payloads of COM-PORT-OPTION subnegotiations (RFC 2217), without the telnet framing
// (IAC SB 44 ... IAC SE) and with IAC doubling already undone. Pure functions: no I/O.
class TComPortOption
{
public:
    static constexpr unsigned char Option = 44;
    // A server answers a command with the command's code plus this.
    static constexpr unsigned char ServerOffset = 100;

    enum class TCommand : unsigned char {
        Signature = 0,
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        NotifyLineState = 6,
        NotifyModemState = 7,
        FlowControlSuspend = 8,
        FlowControlResume = 9,
        SetLineStateMask = 10,
        SetModemStateMask = 11,
        PurgeData = 12,
    };

    // Values of SET-CONTROL used here.
    static constexpr quint32 ControlNoFlow = 1;
    static constexpr quint32 ControlBreakOn = 5;
    static constexpr quint32 ControlBreakOff = 6;
    static constexpr quint32 ControlDtrOn = 8;
    static constexpr quint32 ControlDtrOff = 9;
    static constexpr quint32 ControlRtsOn = 11;
    static constexpr quint32 ControlRtsOff = 12;

    // Bits of NOTIFY-MODEMSTATE.
    static constexpr quint8 ModemDcd = 0x80;
    static constexpr quint8 ModemRing = 0x40;
    static constexpr quint8 ModemDsr = 0x20;
    static constexpr quint8 ModemCts = 0x10;
    // Bits of NOTIFY-LINESTATE.
    static constexpr quint8 LineBreak = 0x10;
    static constexpr quint8 LineErrors = 0x08 | 0x04 | 0x02; // framing, parity, overrun

    // Values of PURGE-DATA.
    static constexpr quint32 PurgeReceive = 1;
    static constexpr quint32 PurgeTransmit = 2;
    static constexpr quint32 PurgeBoth = 3;

    struct TMessage
    {
        TCommand FCommand = TCommand::Signature;
        bool FFromServer = false;
        // The number carried: 4 bytes for SET-BAUDRATE, 1 byte for the others but SIGNATURE.
        quint32 FValue = 0;
        QByteArray FText; // SIGNATURE only

        bool operator==(const TMessage &) const = default;
    };

    // The payload of a message.
    static QByteArray Encode(const TMessage &message);
    // A received payload, or nothing when it is not a well-formed message (unknown code,
    // wrong length). Single-byte values are taken as they are; their meaning is the caller's.
    static std::optional<TMessage> Decode(const QByteArray &payload);

    // The SET-PARITY value of a parity index (0 none, 1 odd, 2 even, 3 mark, 4 space) and back;
    // nothing for values outside the table.
    static std::optional<quint32> ParityValue(int parityIndex);
    static std::optional<int> ParityIndex(quint32 value);
    // The SET-STOPSIZE value of a stop-bit setting (1, 2, or 5 for one and a half) and back.
    static std::optional<quint32> StopSizeValue(int stopBits);
    static std::optional<int> StopBits(quint32 value);

    // How a message reads in the activity log, e.g. "SET-BAUDRATE 9600".
    static QByteArray Describe(const TMessage &message);
};
