#pragma once

#include <cstdint>
#include <string>

// Sum and XOR checks over a run of bytes. A len of 0 or less means no bytes.

// The sum of all bytes as unsigned values, modulo 2^32.
uint32_t ByteSum(const uint8_t *data, int len);

// The last `digits` characters of the byte sum written as 10 upper-case hexadecimal digits
// ("DD" for a sum of 477 with digits 2). digits is clamped to 0..10.
std::string SumToHex(const uint8_t *data, int len, int digits);

// All bytes combined by XOR, 0..255.
int XorOfBytes(const uint8_t *data, int len);

// XorOfBytes with bit 7 set, 128..255.
int MarkedXor(const uint8_t *data, int len);

// 65535 - (sum mod 65536): the one's complement of the low 16 bits of the byte sum.
int SumComplement(const uint8_t *data, int len);
