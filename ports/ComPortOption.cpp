/*
 * Converts a serial-port control message to and from its payload bytes and renders it as text. The
 * first byte is the command code, raised by ServerOffset for a message from the server. The value
 * after it has a size fixed per command by ValueSize, which Encode, Decode and Describe all
 * consult. The remaining helpers map parity and stop-bit settings to and from the message's
 * numbers.
 */
#include "ports/ComPortOption.h"

namespace {

constexpr int CommandCount = 13;

// Indexed by command code, so the order must match TCommand's values for Describe to print the
// right name.
constexpr const char *CommandNames[CommandCount] = {
    "SIGNATURE",           "SET-BAUDRATE",       "SET-DATASIZE",       "SET-PARITY",
    "SET-STOPSIZE",        "SET-CONTROL",        "NOTIFY-LINESTATE",   "NOTIFY-MODEMSTATE",
    "FLOWCONTROL-SUSPEND", "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK",
    "PURGE-DATA"};

// Bytes after the command code; -1 for any length (SIGNATURE).
int ValueSize(TComPortOption::TCommand command)
{
    switch (command) {
    case TComPortOption::TCommand::Signature:
        return -1;
    case TComPortOption::TCommand::SetBaudRate:
        return 4;
    case TComPortOption::TCommand::FlowControlSuspend:
    case TComPortOption::TCommand::FlowControlResume:
        return 0;
    default:
        return 1;
    }
}

} // namespace

QByteArray TComPortOption::Encode(const TMessage &message)
{
    QByteArray payload;
    // Decode undoes the ServerOffset raise to recover both the command and the direction.
    payload.append(char(quint8(message.FCommand) + (message.FFromServer ? ServerOffset : 0)));
    switch (ValueSize(message.FCommand)) {
    case -1:
        payload.append(message.FText);
        break;
    case 4:
        // Most significant byte first: 9600 (0x00002580) becomes 00 00 25 80.
        for (int shift = 24; shift >= 0; shift -= 8)
            payload.append(char((message.FValue >> shift) & 0xFF));
        break;
    case 1:
        payload.append(char(message.FValue & 0xFF));
        break;
    // Size 0 lands here: FLOWCONTROL-SUSPEND and FLOWCONTROL-RESUME carry only the code.
    default:
        break;
    }
    return payload;
}

std::optional<TComPortOption::TMessage> TComPortOption::Decode(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    int code = quint8(payload.at(0));
    TMessage message;
    // A code at or above ServerOffset is taken as coming from the server; what is left after the
    // subtraction must still name one of the 13 commands.
    if (code >= ServerOffset) {
        code -= ServerOffset;
        message.FFromServer = true;
    }
    if (code >= CommandCount)
        return std::nullopt;
    message.FCommand = TCommand(code);
    const QByteArray value = payload.mid(1);
    const int size = ValueSize(message.FCommand);
    if (size < 0) {
        message.FText = value;
        return message;
    }
    // A value of the wrong length, such as SET-BAUDRATE with 3 bytes, is rejected, not padded.
    if (value.size() != size)
        return std::nullopt;
    for (const char byte : value)
        message.FValue = (message.FValue << 8) | quint8(byte);
    return message;
}

std::optional<quint32> TComPortOption::ParityValue(int parityIndex)
{
    if (parityIndex < 0 || parityIndex > 4)
        return std::nullopt;
    // Indices 0..4 map to values 1..5; ParityIndex is the inverse.
    return quint32(parityIndex + 1);
}

std::optional<int> TComPortOption::ParityIndex(quint32 value)
{
    if (value < 1 || value > 5)
        return std::nullopt;
    return int(value) - 1;
}

std::optional<quint32> TComPortOption::StopSizeValue(int stopBits)
{
    switch (stopBits) {
    case 1:
        return 1;
    case 2:
        return 2;
    // A stopBits of 5 maps to value 3, and StopBits maps 3 back to 5; any other count has no
    // value.
    case 5:
        return 3;
    default:
        return std::nullopt;
    }
}

std::optional<int> TComPortOption::StopBits(quint32 value)
{
    switch (value) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 5;
    default:
        return std::nullopt;
    }
}

QByteArray TComPortOption::Describe(const TMessage &message)
{
    // FCommand is used as the table index, so it has to be one of the 13 commands, as Decode
    // ensures.
    QByteArray text = CommandNames[int(message.FCommand)];
    if (message.FFromServer)
        text.prepend(QByteArrayLiteral("server "));
    switch (ValueSize(message.FCommand)) {
    case -1:
        if (!message.FText.isEmpty())
            text.append(' ').append(message.FText);
        break;
    case 0:
        break;
    default:
        // Numeric values print in decimal, e.g. "SET-BAUDRATE 9600"; an empty SIGNATURE prints as
        // its name alone.
        text.append(' ').append(QByteArray::number(message.FValue));
        break;
    }
    return text;
}
