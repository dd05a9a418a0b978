#include "label_permutation.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "zeroed_array.h"

namespace {

int drawFromCLibrary() { return std::rand(); }

}  // namespace

ErrorCode permuteLabels(const int* labels, int count, int** shuffled)
{
    return permuteLabels(labels, count, shuffled, drawFromCLibrary);
}

ErrorCode permuteLabels(const int* labels, int count, int** shuffled, PermutationKeySource nextKey)
{
    // An empty shuffle is still an array (allocateZeroed never hands out
    // null for a count of 0).
    *shuffled = allocateZeroed<int>(count);
    if (*shuffled == nullptr)
        return kOutOfMemory;
    Owned<int> keyBlock(allocateZeroed<int>(count));
    if (!keyBlock)
        return kOutOfMemory;
    int* keys = keyBlock.get();

    for (int i = 0; i < count; ++i)
        keys[i] = nextKey();
    int* out = *shuffled;
    if (count > 0)
        std::memcpy(out, labels, static_cast<size_t>(count) * sizeof(int));

    // Every pass carries entry k-1 rightwards past each key not smaller than
    // it.  Equal neighbours change places whenever they are compared, so the
    // order among equal keys is this loop's own: the shuffle of a given seed
    // depends on it.
    for (int k = count - 1; k >= 1; --k) {
        for (int i = k; i < count; ++i) {
            if (keys[i] >= keys[i - 1]) {
                std::swap(keys[i], keys[i - 1]);
                std::swap(out[i], out[i - 1]);
            }
        }
    }
    return kSuccess;
}
