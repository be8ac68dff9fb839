#pragma once

// The grid cell form moved to HexText; this name stays only until the monitor's includes name
// HexText themselves.
#include "core/HexText.h"
