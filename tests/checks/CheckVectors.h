#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Known check values, one row per input, shared by the tests of every check routine.
struct TCheckVector
{
    const char *name;
    std::vector<uint8_t> data;
    uint16_t crc16;
    uint32_t crc32;
    uint32_t sum;
    std::string sumHex2;
    int xorValue;
    int markedXor;
    int sumComplement;
};

// Test output names the row instead of dumping its bytes.
inline void PrintTo(const TCheckVector &v, std::ostream *os)
{
    *os << v.name;
}

inline std::vector<uint8_t> AsciiBytes(const std::string &s)
{
    return {s.begin(), s.end()};
}

inline const std::vector<TCheckVector> &CheckVectors()
{
    static const std::vector<TCheckVector> vectors = {
        {"NoBytes", {}, 0x0000, 0xFFFFFFFF, 0, "00", 0x00, 0x80, 0xFFFF},
        {"Digits1To9", AsciiBytes("123456789"), 0xBB3D, 0x340BC6D9, 477, "DD", 0x31, 0xB1, 0xFE22},
        {"ABC", AsciiBytes("ABC"), 0x4521, 0x5C7CFCB7, 198, "C6", 0x40, 0xC0, 0xFF39},
        {"Single41", {0x41}, 0x30C0, 0x2C266174, 65, "41", 0x41, 0xC1, 0xFFBE},
        {"FF256", std::vector<uint8_t>(256, 0xFF), 0x5440, 0x015757DE, 65280, "00", 0x00, 0x80,
         0x00FF},
    };
    return vectors;
}

inline std::string VectorName(const ::testing::TestParamInfo<TCheckVector> &info)
{
    return info.param.name;
}
