// Any bytes through libvterm into the program's screen and into libvterm's own, in pieces at
// a screen size the input picks: the cells, the cursor and the damage must agree.
#include "tests/support/TermScreenPair.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int rows = input.ConsumeIntegralInRange<int>(1, 24);
    const int cols = input.ConsumeIntegralInRange<int>(2, 30);
    TermScreenPair::TScreenPair pair(rows, cols);
    while (input.remaining_bytes() > 0) {
        const auto length = input.ConsumeIntegralInRange<size_t>(1, 64);
        const std::string difference = pair.Feed(input.ConsumeBytesAsString(length));
        if (!difference.empty()) {
            std::fprintf(stderr, "%dx%d: %s\n", rows, cols, difference.c_str());
            std::abort();
        }
    }
    return 0;
}
