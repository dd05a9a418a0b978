#pragma once

// The random shuffle of the class labels for one permutation of the test.

#include "error_messages.h"

// Where the shuffle's keys come from: one call per sample, values from 0 to
// 2147483647.
using PermutationKeySource = int (*)();

// Draws one key per sample, in sample order, from the C library's rand()
// (seeded once per run by the caller) and hands out in *shuffled a new,
// calloc'd array of the count labels ordered by decreasing key.  The caller
// owns *shuffled and frees it, also after a 14, which leaves the zero-filled
// array handed out when only the keys could not be allocated.  Returns 0 or
// 14.
ErrorCode permuteLabels(const int* labels, int count, int** shuffled);

// The same shuffle with the keys taken from `nextKey`.
ErrorCode permuteLabels(const int* labels, int count, int** shuffled, PermutationKeySource nextKey);
