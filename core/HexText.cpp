/*
 * Makes the hexadecimal texts of bytes and offsets, using PutByteCode wherever lower-case digits
 * go into a fixed buffer.
 */
#include "core/HexText.h"

QString ByteCodeForm(quint8 byte)
{
    char form[2];
    PutByteCode(form, byte);
    return QString::fromLatin1(form, 2);
}

QString GridCellText(quint8 byte)
{
    if (byte >= 33 && byte <= 127)
        return QString(QChar(char16_t(byte)));
    return QLatin1Char('(') + ByteCodeForm(byte) + QLatin1Char(')');
}

QByteArray UpperHexByte(quint8 byte)
{
    const char form[2] = {UpperHexDigits[byte >> 4], UpperHexDigits[byte & 0x0F]};
    return QByteArray(form, 2);
}

QString LowerHex(quint64 value, int width)
{
    // rightJustified only pads and never cuts, so a value wider than width keeps all its digits.
    return QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
}

QByteArray HexOffsetLabel(quint32 offset)
{
    char label[9];
    // Most significant byte first, so offset 0x10 gives "00000010:".
    for (int i = 0; i < 4; ++i)
        PutByteCode(label + 2 * i, quint8(offset >> (24 - 8 * i)));
    label[8] = ':';
    return QByteArray(label, sizeof label);
}

QString ByteCodesText(QByteArrayView bytes)
{
    QString hex;
    hex.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A space goes before every code but the first, so there is no trailing space.
        if (!hex.isEmpty())
            hex += QLatin1Char(' ');
        char code[2];
        PutByteCode(code, quint8(c));
        hex += QLatin1StringView(code, 2);
    }
    return hex;
}
