// libFuzzer target: arbitrary bytes through the model reader.

#include <cstddef>
#include <cstdint>

#include "reader_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!reader_entries::modelFile(data, size))
        __builtin_trap();
    return 0;
}
