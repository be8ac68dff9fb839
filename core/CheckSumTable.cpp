/*
 * Builds the texts of the checksum grid from the send bytes. The byte count, sum, sum complement,
 * xor, CRC-16 and CRC-32 are each computed once over the whole buffer, and each text is paired
 * with its fixed grid position. The fixed cells are a separate list that is written once, while
 * the value cells are rewritten as the data changes.
 */
#include "core/CheckSumTable.h"

#include "checks/Crc16.h"
#include "checks/Crc32.h"
#include "checks/SumXor.h"
#include "core/HexText.h"

using namespace Qt::StringLiterals;

namespace {

// Only the low 16 bits are shown, so a sum of 0x12345 is shown from 0x2345.
QString Hex4(uint value)
{
    return LowerHex(value & 0xFFFF, 4);
}

} // namespace

QList<TGridCellText> CheckSumTableCells(const QByteArray &sendData, bool sendBoxEmpty)
{
    // Parallel to texts below: the k-th text goes to the cell order[k]. The static_assert keeps
    // the two arrays the same length.
    static constexpr struct
    {
        int col;
        int row;
    } order[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {2, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {2, 6}};

    QList<TGridCellText> cells;
    cells.reserve(std::size(order));
    // An empty send box still yields all ten positions, each with empty text, so old values are
    // cleared.
    if (sendBoxEmpty) {
        for (const auto &cell : order)
            cells.append({cell.col, cell.row, QString()});
        return cells;
    }

    const auto *data = reinterpret_cast<const uint8_t *>(sendData.constData());
    // The send data comes from a text box, far below 2 GiB.
    const int n = int(sendData.size());
    const uint sum = ByteSum(data, n);
    const uint x = uint(XorOfBytes(data, n));
    const uint c16 = CalcCrc16(data, n);
    const uint c32 = CalcCrc32(data, n);

    // Only the count's hexadecimal text shows the full value. The sum complement and CRC-32 have
    // only a hexadecimal cell, and both pass through Hex4.
    const QString texts[] = {
        QString::number(sendData.size()),
        LowerHex(quint64(sendData.size())),
        QString::number(sum),
        Hex4(sum),
        Hex4(uint(SumComplement(data, n))),
        QString::number(x),
        Hex4(x),
        QString::number(c16),
        Hex4(c16),
        Hex4(c32),
    };
    static_assert(std::size(texts) == std::size(order));
    for (size_t k = 0; k < std::size(order); ++k)
        cells.append({order[k].col, order[k].row, texts[k]});
    return cells;
}

QList<TGridCellText> CheckSumTableFixedCells()
{
    return {
        {1, 0, u"10 d"_s}, {2, 0, u"16 h"_s}, {0, 1, u"count"_s}, {0, 2, u"sum"_s},
        {0, 3, u" ^"_s},   {0, 4, u"xor"_s},  {0, 5, u"crc16"_s}, {0, 6, u"crc32"_s},
        {1, 3, u"*"_s},    {1, 6, u"*"_s},
    };
}
