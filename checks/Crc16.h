#pragma once

#include <cstdint>

// CRC-16/ARC: reflected polynomial 0xA001, register starts at 0, no final XOR.
// A len of 0 or less means no bytes.
uint16_t CalcCrc16(const uint8_t *data, int len);
