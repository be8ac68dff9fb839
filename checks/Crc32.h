#pragma once

#include <cstdint>

// CRC-32/JAMCRC: reflected polynomial 0xEDB88320, register starts at 0xFFFFFFFF and is
// returned as it stands (the complement of the zlib CRC-32). A len of 0 or less means no bytes.
uint32_t CalcCrc32(const uint8_t *data, int len);
