#include "label_permutation.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

int drawFromCLibrary() { return std::rand(); }

// calloc(0) may hand back null; an empty shuffle still needs an array.
size_t slotsFor(int count) { return count > 0 ? static_cast<size_t>(count) : 1; }

}  // namespace

ErrorCode permuteLabels(const int* labels, int count, int** shuffled)
{
    return permuteLabels(labels, count, shuffled, drawFromCLibrary);
}

ErrorCode permuteLabels(const int* labels, int count, int** shuffled, PermutationKeySource nextKey)
{
    *shuffled = static_cast<int*>(std::calloc(slotsFor(count), sizeof(int)));
    if (*shuffled == nullptr)
        return kOutOfMemory;
    std::unique_ptr<int[], decltype(&std::free)> keys(
        static_cast<int*>(std::calloc(slotsFor(count), sizeof(int))), &std::free);
    if (!keys)
        return kOutOfMemory;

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
    return 0;
}
