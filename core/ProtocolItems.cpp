#include "core/ProtocolItems.h"

#include "checks/Crc16.h"
#include "checks/Crc32.h"
#include "checks/SumXor.h"
#include "core/HexText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const uint8_t *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}

// The send data comes from a text box, far below 2 GiB.
int Length(const QByteArray &data)
{
    return int(data.size());
}

QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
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
    return {QByteArray(1, char(byte)), {QString::fromLatin1(UpperHexByte(quint8(byte)))}};
}

TFrameElement DataElement(const QByteArray &sendData)
{
    TFrameElement element{sendData, {}};
    element.cells.reserve(sendData.size());
    for (const char byte : sendData)
        element.cells.append(GridCellText(quint8(byte)));
    return element;
}

using enum TProtocolItem;

// Rows are in chooser order; the stored index of an element is its row (see the enum).
constexpr TProtocolItemInfo Table[] = {
    {none, u"-", {}, [](const QByteArray &) { return TFrameElement{}; }},
    {stx,
     u"stx",
     {u"stx     : x02"},
     [](const QByteArray &) {
         return TFrameElement{QByteArray(1, '\x02'), {u"02"_s}};
     }},
    {etx,
     u"etx",
     {u"etx     : x03"},
     [](const QByteArray &) {
         return TFrameElement{QByteArray(1, '\x03'), {u"03"_s}};
     }},
    {data, u"data", {u"data    : input data"}, DataElement},
    {checkSum,
     u"Check Sum",
     {u"CheckSum: data sum", u"          last byte", u"          to 2 ASCII byte"},
     [](const QByteArray &d) {
         return CharacterElement(QByteArray::fromStdString(SumToHex(Bytes(d), Length(d), 2)));
     }},
    {xorByte,
     u"xor",
     {u"xor     : xor"},
     [](const QByteArray &d) { return RawByteElement(XorOfBytes(Bytes(d), Length(d))); }},
    {markedXor,
     u"-xor",
     {u"-xor    : xor and set msb to 1"},
     [](const QByteArray &d) { return RawByteElement(MarkedXor(Bytes(d), Length(d))); }},
    {crc16,
     u"CRC16",
     {u"CRC16   : crc 16", u"          last byte", u"          2 ASCII byte"},
     [](const QByteArray &d) {
         return CharacterElement(UpperHexByte(quint8(CalcCrc16(Bytes(d), Length(d)))));
     }},
    // "CRC16" on this help line is the panel's text as users know it; leave it so.
    {crc32,
     u"CRC32",
     {u"CRC16   : crc 32 2 ASCII byte"},
     [](const QByteArray &d) {
         return CharacterElement(UpperHexByte(quint8(CalcCrc32(Bytes(d), Length(d)))));
     }},
    {enter,
     u"Enter($D$A)",
     {},
     [](const QByteArray &) {
         return TFrameElement{QByteArrayLiteral("\r\n"), {u"(0d)"_s, u"(0a)"_s}};
     }},
};

static_assert(std::size(Table) == ProtocolItemCount);
static_assert(std::ranges::all_of(Table, [](const TProtocolItemInfo &row) {
    return ProtocolItemIndex(row.item) == &row - Table;
}));

// Closes the help list: the panel shows the elements with a help line, not all of them.
constexpr std::u16string_view HelpEllipsis = u"              ...";

} // namespace

std::span<const TProtocolItemInfo, ProtocolItemCount> ProtocolItemTable()
{
    return Table;
}

QString ProtocolItemName(int index)
{
    if (index < 0 || index >= ProtocolItemCount)
        return {};
    return ToQString(Table[index].name);
}

QStringList ProtocolItemNames()
{
    QStringList names;
    for (const TProtocolItemInfo &row : Table)
        names.append(ToQString(row.name));
    return names;
}

QStringList ProtocolHelpLines()
{
    QStringList lines;
    for (const TProtocolItemInfo &row : Table) {
        for (const std::u16string_view line : row.help) {
            if (!line.empty())
                lines.append(ToQString(line));
        }
    }
    lines.append(ToQString(HelpEllipsis));
    return lines;
}

TFrameElement ProtocolElement(int index, const QByteArray &sendData)
{
    if (index < 0 || index >= ProtocolItemCount)
        return {};
    return Table[index].make(sendData);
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
