/*
 * Finds a sparse row's length by scanning for its -1 terminator.
 */
#include "sparse_vector.h"

int sparseLength(const SparseEntry* row)
{
    int length = 0;
    while (row[length].index != -1)
        ++length;
    return length;
}
