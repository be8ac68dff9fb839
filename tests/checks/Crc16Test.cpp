/*
 * Checks CalcCrc16 three ways: against every row of the shared known-value table as one
 * parameterized case each, against a bit-by-bit reference for each of the 256 single bytes, and on
 * zero or negative lengths, which must give the start value 0, the same as no bytes at all.
 */
#include "checks/Crc16.h"

#include "CheckVectors.h"

#include <gtest/gtest.h>

namespace {

class Crc16Vectors : public ::testing::TestWithParam<TCheckVector>
{};

TEST_P(Crc16Vectors, GivesKnownValue)
{
    const TCheckVector &v = GetParam();
    EXPECT_EQ(CalcCrc16(v.data.data(), int(v.data.size())), v.crc16);
}

INSTANTIATE_TEST_SUITE_P(Known, Crc16Vectors, ::testing::ValuesIn(CheckVectors()), VectorName);

// Bit by bit, as the polynomial defines it: checks every entry of the constant table.
uint16_t BitwiseCrc16(const uint8_t *data, int len)
{
    // Starts at 0 and ends with no inversion, so empty input gives 0, as the NoBytes row expects.
    uint16_t r = 0;
    for (int i = 0; i < len; ++i) {
        r ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? uint16_t((r >> 1) ^ 0xA001) : uint16_t(r >> 1);
    }
    return r;
}

TEST(Crc16, EverySingleByteMatchesBitwiseDefinition)
{
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        EXPECT_EQ(CalcCrc16(&byte, 1), BitwiseCrc16(&byte, 1)) << "byte " << b;
    }
}

TEST(Crc16, NegativeLengthMeansNoBytes)
{
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(CalcCrc16(data, -1), 0x0000);
    EXPECT_EQ(CalcCrc16(nullptr, -5), 0x0000);
    EXPECT_EQ(CalcCrc16(nullptr, 0), 0x0000);
}

} // namespace
