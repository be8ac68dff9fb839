/*
 * Checks the byte sum, its hex form, the plain xor, the marked xor and the sum complement against
 * every row of the shared table, then how SumToHex trims its digit count, and that a negative
 * length counts as no bytes for each routine.
 */
#include "checks/SumXor.h"

#include "CheckVectors.h"

#include <gtest/gtest.h>

namespace {

class SumXorVectors : public ::testing::TestWithParam<TCheckVector>
{};

TEST_P(SumXorVectors, GiveKnownValues)
{
    const TCheckVector &v = GetParam();
    const uint8_t *data = v.data.data();
    const int len = int(v.data.size());
    EXPECT_EQ(ByteSum(data, len), v.sum);
    EXPECT_EQ(SumToHex(data, len, 2), v.sumHex2);
    EXPECT_EQ(XorOfBytes(data, len), v.xorValue);
    EXPECT_EQ(MarkedXor(data, len), v.markedXor);
    EXPECT_EQ(SumComplement(data, len), v.sumComplement);
}

INSTANTIATE_TEST_SUITE_P(Known, SumXorVectors, ::testing::ValuesIn(CheckVectors()), VectorName);

TEST(SumToHex, TakesTheLastDigitsOfATenDigitField)
{
    const std::vector<uint8_t> ff(256, 0xFF); // sum 65280 = FF00h
    const int len = int(ff.size());
    // The sum is laid out as ten hex digits and the last `digits` of them are kept: 4 gives
    // "FF00", 12 is held to all ten, and 0 or less gives an empty string.
    struct
    {
        int digits;
        const char *expected;
    } cases[] = {
        {2, "00"}, {4, "FF00"}, {5, "0FF00"},       {10, "000000FF00"},
        {0, ""},   {-3, ""},    {12, "000000FF00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SumToHex(ff.data(), len, c.digits), c.expected) << "digits " << c.digits;
}

TEST(SumXor, NegativeLengthMeansNoBytes)
{
    const uint8_t data[] = {0x41, 0x42};
    EXPECT_EQ(ByteSum(data, -1), 0u);
    EXPECT_EQ(SumToHex(data, -1, 2), "00");
    EXPECT_EQ(XorOfBytes(data, -1), 0);
    EXPECT_EQ(MarkedXor(data, -1), 0x80);
    EXPECT_EQ(SumComplement(data, -1), 0xFFFF);
}

} // namespace
