#pragma once

// Zero-filled arrays handed out to callers, who release them with free().
//
// A count of 0 still yields a valid, freeable block (so an empty copy is not
// mistaken for a failed allocation); a negative count yields null, which the
// callers report as out of memory.

#include <cstdlib>

#include "owned_block.h"  // Owned<T> holds one such block and frees it when it goes

template <typename T>
T* allocateZeroed(long long count)
{
    if (count < 0)
        return nullptr;
    return static_cast<T*>(std::calloc(count > 0 ? static_cast<std::size_t>(count) : 1, sizeof(T)));
}

// Frees one such block when present and nulls the pointer, so that an error
// exit can release whatever a run holds, whatever stage it reached.
template <typename T>
void releaseBuffer(T** buffer)
{
    if (*buffer != nullptr) {
        std::free(*buffer);
        *buffer = nullptr;
    }
}

// Frees, when present, the first `count` blocks of an array of them and then
// the array itself, nulling every pointer it frees.
template <typename T>
void releaseRows(int count, T*** rows)
{
    if (*rows == nullptr)
        return;
    for (int k = 0; k < count; ++k)
        releaseBuffer(&(*rows)[k]);
    releaseBuffer(rows);
}
