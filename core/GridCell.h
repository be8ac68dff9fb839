#pragma once

#include <QString>

// How one byte shows in a cell of the capture grid, sent or received:
// 33..127 as the character itself, anything else as "(xx)" in lower-case hex.
QString GridCellText(quint8 byte);

// The two lower-case hexadecimal digits of a byte ("0d", "ff").
QString ByteCodeForm(quint8 byte);
