// libFuzzer target: arbitrary bytes through the example-matrix readers; the
// first byte picks form, kind, targets and row limit.

#include <cstddef>
#include <cstdint>

#include "reader_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!reader_entries::exampleMatrix(data, size))
        __builtin_trap();
    return 0;
}
