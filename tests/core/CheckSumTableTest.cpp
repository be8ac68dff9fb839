/*
 * Checks the texts the checksum table fills in: the ten computed value cells, each a (column, row,
 * text) triple in a fixed writing order, and the fixed titles and constants around them.
 */
#include "core/CheckSumTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The writing order of the value cells, (column, row).
const std::vector<std::pair<int, int>> CellOrder = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {2, 3},
                                                    {1, 4}, {2, 4}, {1, 5}, {2, 5}, {2, 6}};

struct TTableCase
{
    const char *name;
    QByteArray sendData;
    // When true every value cell is an empty string, unlike empty data, which still shows zeros
    // and complements.
    bool sendBoxEmpty;
    QStringList texts; // in writing order
};

TEST(CheckSumTableCells, ValuesInWritingOrder)
{
    // In the ABC case the bytes 41h, 42h and 43h give the sum 198 (00c6), its 16-bit complement
    // ff39, and the xor 41h ^ 42h ^ 43h = 40h, shown as 64 and 0040.
    const std::vector<TTableCase> cases = {
        {"ABC",
         "ABC",
         false,
         {u"3"_s, u"3"_s, u"198"_s, u"00c6"_s, u"ff39"_s, u"64"_s, u"0040"_s, u"17697"_s, u"4521"_s,
          u"fcb7"_s}},
        {"text without data bytes",
         "",
         false,
         {u"0"_s, u"0"_s, u"0"_s, u"0000"_s, u"ffff"_s, u"0"_s, u"0000"_s, u"0"_s, u"0000"_s,
          u"ffff"_s}},
        // 300 x FFh: the sum 76500 exceeds 16 bits; its hex cell and complement use the low 16.
        {"300 bytes",
         QByteArray(300, '\xFF'),
         false,
         {u"300"_s, u"12c"_s, u"76500"_s, u"2ad4"_s, u"d52b"_s, u"0"_s, u"0000"_s, u"60245"_s,
          u"eb55"_s, u"e77e"_s}},
        {"empty send box",
         "",
         true,
         {QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
          QString(), QString()}},
    };
    for (const TTableCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TGridCellText> cells = CheckSumTableCells(c.sendData, c.sendBoxEmpty);
        // Asserting the size first keeps the indexing into cells inside the list in the loop
        // below.
        ASSERT_EQ(cells.size(), qsizetype(CellOrder.size()));
        for (size_t k = 0; k < CellOrder.size(); ++k) {
            EXPECT_EQ(cells[k].col, CellOrder[k].first) << "cell " << k;
            EXPECT_EQ(cells[k].row, CellOrder[k].second) << "cell " << k;
            EXPECT_EQ(cells[k].text, c.texts[qsizetype(k)]) << "cell " << k;
        }
    }
}

TEST(CheckSumTableFixedCells, TitlesAndConstants)
{
    // Column 0 holds the row titles and row 0 the column headings; columns 1 and 2 are the decimal
    // and hex value columns.
    QString grid[3][7];
    for (const TGridCellText &cell : CheckSumTableFixedCells())
        grid[cell.col][cell.row] = cell.text;
    EXPECT_EQ(grid[1][0], u"10 d"_s);
    EXPECT_EQ(grid[2][0], u"16 h"_s);
    EXPECT_TRUE(grid[0][0].isEmpty());
    const QStringList titles = {u"count"_s, u"sum"_s, u" ^"_s, u"xor"_s, u"crc16"_s, u"crc32"_s};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(grid[0][row], titles[row - 1]);
    EXPECT_EQ(grid[1][3], u"*"_s);
    EXPECT_EQ(grid[1][6], u"*"_s);
}

} // namespace
