#pragma once

#include <cstdint>

// One entry of a sparse vector: the same 12 bytes in memory and in files,
// a 32-bit index followed by a 64-bit value with no padding between them.
// A sparse vector is an array of entries in strictly ascending index order,
// ended by one entry whose index is -1 (its value is never used).
#pragma pack(push, 1)
struct SparseEntry {
    int32_t index;
    double value;
};
#pragma pack(pop)

static_assert(sizeof(SparseEntry) == 12, "SparseEntry must be packed to 12 bytes");

// Number of entries before the one with index -1.
int sparseLength(const SparseEntry* row);
