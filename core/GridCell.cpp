/*
 * Builds the two-digit lower-case code form of a byte, and the grid cell text that shows bytes
 * 33..127 as themselves.
 */
#include "core/GridCell.h"

QString ByteCodeForm(quint8 byte)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const QChar form[2] = {QChar(digits[byte >> 4]), QChar(digits[byte & 0x0F])};
    return QString(form, 2);
}

QString GridCellText(quint8 byte)
{
    if (byte >= 33 && byte <= 127)
        return QString(QChar(char16_t(byte)));
    return QLatin1Char('(') + ByteCodeForm(byte) + QLatin1Char(')');
}
