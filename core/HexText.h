#pragma once

#include <QByteArray>
#include <QString>

// Every hexadecimal text of bytes is made here, so that grids, views, frames and logs agree.

inline constexpr char LowerHexDigits[] = "0123456789abcdef";
inline constexpr char UpperHexDigits[] = "0123456789ABCDEF";

// Writes the code form of `byte` to out[0] and out[1]: for paths that must not allocate per
// byte.
constexpr void PutByteCode(char *out, quint8 byte)
{
    out[0] = LowerHexDigits[byte >> 4];
    out[1] = LowerHexDigits[byte & 0x0F];
}

// The code form of a byte: its two lower-case hexadecimal digits ("0d", "ff").
QString ByteCodeForm(quint8 byte);

// The value of a hexadecimal digit of either case, or -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bytes as code forms separated by spaces ("41 42 0d"): how copied bytes read as hex.
QString ByteCodesText(QByteArrayView bytes);

// How one byte shows in a cell of the capture grid, sent or received: 33..127 as the character
// itself, anything else as its code form in brackets ("(0d)").
QString GridCellText(quint8 byte);

// Two upper-case hexadecimal digits ("C6"): how checks go into a frame.
QByteArray UpperHexByte(quint8 byte);

// `value` in lower-case hexadecimal, zero-filled to at least `width` digits ("12c", "00c6").
QString LowerHex(quint64 value, int width = 0);

// The label that starts a row of the hex view: the offset as eight lower-case digits and ":"
// ("00000010:").
QByteArray HexOffsetLabel(quint32 offset);
