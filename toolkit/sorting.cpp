#include "sorting.h"

#include "zeroed_array.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// One partition step.  The first element is the pivot, the right scan
// passes elements that stay right of it, the left scan those that stay
// left, and the pivot lands in the last hole.  Both scan tests are the plain
// (non-strict) comparisons of the key type, so equal keys stay where they
// were found and a not-a-number key stops either scan.  The order of equal
// scores, and so which genes a step keeps, depends on these exact steps.
// Returns the pivot's final position.
template <typename Key, typename StaysRight, typename StaysLeft>
int partition(Key* a, int left, int right, int* perm, StaysRight staysRight, StaysLeft staysLeft)
{
    const Key pivot = a[left];
    const int pivotEntry = perm ? perm[left] : 0;
    while (left < right) {
        while (staysRight(a[right], pivot) && left < right)
            --right;
        if (left != right) {
            a[left] = a[right];
            if (perm)
                perm[left] = perm[right];
            ++left;
        }
        while (staysLeft(a[left], pivot) && left < right)
            ++left;
        if (left != right) {
            a[right] = a[left];
            if (perm)
                perm[right] = perm[left];
            --right;
        }
    }
    a[left] = pivot;
    if (perm)
        perm[left] = pivotEntry;
    return left;
}

// The two sub-ranges of a partition are disjoint, so the order in which they
// are sorted does not change the result.  Working on the smaller one first
// and keeping the larger one pending bounds the pending list by log2(n)
// entries, whereas nesting calls would go n deep on tied or ordered keys
// (thousands of equal scores are common).
template <typename Key, typename StaysRight, typename StaysLeft>
void quickSort(Key* a, int left, int right, int* perm, StaysRight staysRight, StaysLeft staysLeft)
{
    struct Range {
        int lo;
        int hi;
    };
    Range pending[80];
    int pendingCount = 0;
    Range current{left, right};
    for (;;) {
        while (current.lo < current.hi) {
            const int m = partition(a, current.lo, current.hi, perm, staysRight, staysLeft);
            Range lower{current.lo, m - 1};
            Range upper{m + 1, current.hi};
            if (lower.hi - lower.lo < upper.hi - upper.lo) {
                pending[pendingCount++] = upper;
                current = lower;
            } else {
                pending[pendingCount++] = lower;
                current = upper;
            }
        }
        if (pendingCount == 0)
            return;
        current = pending[--pendingCount];
    }
}

struct AtMost {
    template <typename Key>
    bool operator()(Key value, Key pivot) const { return value <= pivot; }
};
struct AtLeast {
    template <typename Key>
    bool operator()(Key value, Key pivot) const { return value >= pivot; }
};

// Characters are keys as signed 8-bit values whatever the platform's char.
struct SignedAtMost {
    bool operator()(char value, char pivot) const
    {
        return static_cast<signed char>(value) <= static_cast<signed char>(pivot);
    }
};
struct SignedAtLeast {
    bool operator()(char value, char pivot) const
    {
        return static_cast<signed char>(value) >= static_cast<signed char>(pivot);
    }
};

int givenCount(std::initializer_list<const void*> arrays)
{
    int count = 0;
    for (const void* array : arrays)
        count += array != nullptr ? 1 : 0;
    return count;
}

// Element i becomes the element that stood at perm[i].  A permutation entry
// outside 0..n-1 is refused (17) before the array changes.
//
// Value kinds gather into the temporary, checking each entry as they go.
// Pointer kinds clear every slot they take a pointer from, so that each
// pointer has exactly one owner slot at any moment; since that changes the
// array, their entries are all checked first.
template <typename T, bool kPointers>
ErrorCode reorder(T* array, int n, const int* perm)
{
    if (n <= 0)
        return kSuccess;
    if (kPointers) {
        for (int i = 0; i < n; ++i)
            if (perm[i] < 0 || perm[i] >= n)
                return kInternalError;
    }
    Owned<T> block(allocateZeroed<T>(n));
    if (!block)
        return kOutOfMemory;
    T* temporary = block.get();
    for (int i = 0; i < n; ++i) {
        const int from = perm[i];
        if (!kPointers && (from < 0 || from >= n))
            return kInternalError;
        temporary[i] = array[from];
        if (kPointers)
            array[from] = T();
    }
    for (int i = 0; i < n; ++i) {
        array[i] = temporary[i];
        if (kPointers)
            temporary[i] = T();
    }
    return kSuccess;
}

}  // namespace

void quickSortChars(char* a, int left, int right, int* perm)
{
    quickSort(a, left, right, perm, SignedAtMost(), SignedAtLeast());
}

void quickSortInts(int* a, int left, int right, int* perm)
{
    quickSort(a, left, right, perm, AtLeast(), AtMost());
}

void quickSortFloats(float* a, int left, int right, int* perm)
{
    quickSort(a, left, right, perm, AtMost(), AtLeast());
}

void quickSortDoubles(double* a, int left, int right, int* perm)
{
    quickSort(a, left, right, perm, AtMost(), AtLeast());
}

ErrorCode sortWithPermutation(char* chars, int* ints, float* floats, double* doubles, int n,
                              int** perm)
{
    int* entries = nullptr;
    if (perm != nullptr) {
        entries = allocateZeroed<int>(n > 0 ? n : 0);
        if (entries == nullptr)
            return kOutOfMemory;
        for (int i = 0; i < n; ++i)
            entries[i] = i;
        *perm = entries;
    }
    if (givenCount({chars, ints, floats, doubles}) != 1)
        return kInternalError;
    if (n <= 0)
        return kSuccess;
    if (chars)
        quickSortChars(chars, 0, n - 1, entries);
    else if (ints)
        quickSortInts(ints, 0, n - 1, entries);
    else if (floats)
        quickSortFloats(floats, 0, n - 1, entries);
    else
        quickSortDoubles(doubles, 0, n - 1, entries);
    return kSuccess;
}

ErrorCode applyPermutation(char*** strings, int** ints, float** floats, double** doubles,
                           void*** pointers, int n, int* perm)
{
    if (givenCount({strings, ints, floats, doubles, pointers}) != 1)
        return kInternalError;
    if (strings)
        return reorder<char*, true>(*strings, n, perm);
    if (ints)
        return reorder<int, false>(*ints, n, perm);
    if (floats)
        return reorder<float, false>(*floats, n, perm);
    if (doubles)
        return reorder<double, false>(*doubles, n, perm);
    return reorder<void*, true>(*pointers, n, perm);
}
