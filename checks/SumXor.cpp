/*
 * Computes additive and XOR checks over a run of bytes; SumToHex and SumComplement are both built
 * on ByteSum, and MarkedXor on XorOfBytes.
 */
#include "checks/SumXor.h"

#include <algorithm>

uint32_t ByteSum(const uint8_t *data, int len)
{
    uint32_t s = 0;
    for (int i = 0; i < len; ++i)
        s += data[i];
    return s;
}

std::string SumToHex(const uint8_t *data, int len, int digits)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    constexpr int width = 10;
    std::string field(width, '0');
    uint32_t s = ByteSum(data, len);
    // Digits are filled from the right and stop once s reaches zero, so the remaining positions
    // stay '0'. A sum of 477 (0x1DD) fills positions 9, 8 and 7 with D, D and 1. Ten places always
    // hold a 32-bit sum.
    for (int pos = width - 1; pos >= 0 && s != 0; --pos, s >>= 4)
        field[pos] = hexDigits[s & 0xF];
    const int n = std::clamp(digits, 0, width);
    return field.substr(width - n);
}

int XorOfBytes(const uint8_t *data, int len)
{
    int x = 0;
    for (int i = 0; i < len; ++i)
        x ^= data[i];
    return x;
}

int MarkedXor(const uint8_t *data, int len)
{
    return XorOfBytes(data, len) | 0x80;
}

int SumComplement(const uint8_t *data, int len)
{
    return 0xFFFF - int(ByteSum(data, len) & 0xFFFF);
}
