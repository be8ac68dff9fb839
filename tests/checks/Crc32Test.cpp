#include "checks/Crc32.h"

#include "CheckVectors.h"

#include <gtest/gtest.h>

namespace {

class Crc32Vectors : public ::testing::TestWithParam<TCheckVector>
{};

TEST_P(Crc32Vectors, GivesKnownValue)
{
    const TCheckVector &v = GetParam();
    EXPECT_EQ(CalcCrc32(v.data.data(), int(v.data.size())), v.crc32);
}

INSTANTIATE_TEST_SUITE_P(Known, Crc32Vectors, ::testing::ValuesIn(CheckVectors()), VectorName);

// Bit by bit, as the polynomial defines it, without a final inversion: checks every entry
// of the constant table.
uint32_t BitwiseCrc32(const uint8_t *data, int len)
{
    uint32_t r = 0xFFFFFFFFu;
    for (int i = 0; i < len; ++i) {
        r ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    }
    return r;
}

TEST(Crc32, EverySingleByteMatchesBitwiseDefinition)
{
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        EXPECT_EQ(CalcCrc32(&byte, 1), BitwiseCrc32(&byte, 1)) << "byte " << b;
    }
}

TEST(Crc32, IsTheComplementOfTheCommonCrc32)
{
    const std::vector<uint8_t> digits = AsciiBytes("123456789");
    // 0xCBF43926 is the zlib CRC-32 of "123456789".
    EXPECT_EQ(~CalcCrc32(digits.data(), int(digits.size())), 0xCBF43926u);
}

TEST(Crc32, NegativeLengthMeansNoBytes)
{
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(CalcCrc32(data, -1), 0xFFFFFFFFu);
    EXPECT_EQ(CalcCrc32(nullptr, -5), 0xFFFFFFFFu);
}

} // namespace
