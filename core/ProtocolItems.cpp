#include "core/ProtocolItems.h"

#include "checks/Crc16.h"
#include "checks/Crc32.h"
#include "checks/SumXor.h"
#include "core/GridCell.h"

using namespace Qt::StringLiterals;

namespace {

enum class TProtocolItem {
    none,
    stx,
    etx,
    data,
    checkSum,
    xorByte,
    markedXor,
    crc16,
    crc32,
    enter
};

const uint8_t *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}

// The send data comes from a text box, far below 2 GiB.
int Length(const QByteArray &data)
{
    return int(data.size());
}

// A byte as two upper-case hexadecimal characters ("C6"): how checks go into a frame.
QByteArray UpperHex(int byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char form[2] = {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
    return QByteArray(form, 2);
}

// Checks sent as two characters show as one cell per character.
TFrameElement CharacterElement(const QByteArray &chars)
{
    TFrameElement element{chars, {}};
    for (const char c : chars)
        element.cells.append(QString(QLatin1Char(c)));
    return element;
}

// Checks sent as a raw byte show as one cell of two upper-case digits.
TFrameElement RawByteElement(int byte)
{
    return {QByteArray(1, char(byte)), {QString::fromLatin1(UpperHex(byte))}};
}

} // namespace

QString ProtocolItemName(int index)
{
    static constexpr const char16_t *names[ProtocolItemCount] = {
        u"-",   u"stx",  u"etx",   u"data",  u"Check Sum",
        u"xor", u"-xor", u"CRC16", u"CRC32", u"Enter($D$A)"};
    if (index < 0 || index >= ProtocolItemCount)
        return {};
    return QString::fromUtf16(names[index]);
}

QStringList ProtocolItemNames()
{
    QStringList names;
    for (int i = 0; i < ProtocolItemCount; ++i)
        names.append(ProtocolItemName(i));
    return names;
}

TFrameElement ProtocolElement(int index, const QByteArray &sendData)
{
    if (index < 0 || index >= ProtocolItemCount)
        return {};
    const uint8_t *data = Bytes(sendData);
    const int len = Length(sendData);
    switch (TProtocolItem(index)) {
    case TProtocolItem::none:
        return {};
    case TProtocolItem::stx:
        return {QByteArray(1, '\x02'), {u"02"_s}};
    case TProtocolItem::etx:
        return {QByteArray(1, '\x03'), {u"03"_s}};
    case TProtocolItem::data: {
        TFrameElement element{sendData, {}};
        element.cells.reserve(sendData.size());
        for (const char byte : sendData)
            element.cells.append(GridCellText(quint8(byte)));
        return element;
    }
    case TProtocolItem::checkSum:
        return CharacterElement(QByteArray::fromStdString(SumToHex(data, len, 2)));
    case TProtocolItem::xorByte:
        return RawByteElement(XorOfBytes(data, len));
    case TProtocolItem::markedXor:
        return RawByteElement(MarkedXor(data, len));
    case TProtocolItem::crc16:
        return CharacterElement(UpperHex(CalcCrc16(data, len) & 0xFF));
    case TProtocolItem::crc32:
        return CharacterElement(UpperHex(int(CalcCrc32(data, len) & 0xFF)));
    case TProtocolItem::enter:
        return {QByteArrayLiteral("\r\n"), {u"(0d)"_s, u"(0a)"_s}};
    }
    return {};
}

TComposedFrame ComposeFrame(const std::array<int, 5> &itemIndices, const QByteArray &sendData)
{
    TComposedFrame frame;
    for (const int index : itemIndices) {
        const TFrameElement element = ProtocolElement(index, sendData);
        frame.bytes.append(element.bytes);
        frame.cells.append(element.cells);
    }
    return frame;
}
