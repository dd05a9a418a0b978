#pragma once

// Zero-filled arrays handed out to callers, who release them with free().
//
// A count of 0 still yields a valid, freeable block (so an empty copy is not
// mistaken for a failed allocation); a negative count yields null, which the
// callers report as out of memory.

#include <cstdlib>

template <typename T>
T* allocateZeroed(long long count)
{
    if (count < 0)
        return nullptr;
    return static_cast<T*>(std::calloc(count > 0 ? static_cast<std::size_t>(count) : 1, sizeof(T)));
}
