/*
 * Checks sortWithPermutation and applyPermutation through their return codes, the reordered arrays
 * and the index lists. Both calls have one slot per element type, with null in the unused ones,
 * and the tests expect code 17 when no slot or two slots are filled. An index list gives, for each
 * new position, the old position of its value, so the list from a sort can move companion arrays
 * the same way. The sort allocates that list and the test must free it. Equal keys do not keep
 * their input order, so the expected lists follow the exact partition steps that referenceSort
 * spells out.
 */
#include "sorting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

// Compares false with every number and with itself, so it stops both scans of the partition and is
// moved.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sorts a copy of the keys with the double kind; returns the permutation.
std::vector<int> sortDoubles(std::vector<double>& keys)
{
    // The vector's own storage gets sorted, so a caller that still needs the input order must copy
    // it first.
    int* perm = nullptr;
    // A fatal ASSERT would return without a value, which a function returning a vector does not
    // allow.
    EXPECT_EQ(0, sortWithPermutation(nullptr, nullptr, nullptr, keys.data(),
                                     static_cast<int>(keys.size()), &perm));
    std::vector<int> result(perm, perm + keys.size());
    std::free(perm);
    return result;
}

// Keys compare bit for bit so that not-a-number keys can be expected too.
void expectSameKeys(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // Fatal, because the loop below indexes both vectors by the expected size.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "position " << i;
        else
            EXPECT_EQ(expected[i], actual[i]) << "position " << i;
    }
}

// One input with its expected result: sorted[k] must be the value that stood at keys[perm[k]].
struct DoubleCase {
    std::vector<double> keys;
    std::vector<double> sorted;
    std::vector<int> perm;
};

// For {3, 3, 5} the pivot is the 3 from index 0. The 5 moves from the right end into its place,
// the scan from the left passes the tied 3 at index 1, and the pivot lands last, which gives {2,
// 1, 0} and not the stable {2, 0, 1}.
TEST(SortWithPermutation, DoubleKindOrdersTiesAndNotANumberByItsFixedSteps)
{
    const std::vector<DoubleCase> cases = {
        {{3, 3, 5}, {5, 3, 3}, {2, 1, 0}},
        {{5, 3, 5, 3}, {5, 5, 3, 3}, {0, 2, 1, 3}},
        {{1, 3, 2, 3}, {3, 3, 2, 1}, {3, 1, 2, 0}},
        {{0.5, 0.5, 0.9, 0.1, 0.5}, {0.9, 0.5, 0.5, 0.5, 0.1}, {2, 1, 0, 4, 3}},
        {{2, 2, 2}, {2, 2, 2}, {0, 1, 2}},
        {{3, 2, 1}, {3, 2, 1}, {0, 1, 2}},
        {{1, 2, 3}, {3, 2, 1}, {2, 1, 0}},
        {{1, kNaN, 3, 2}, {3, 2, 1, kNaN}, {2, 3, 0, 1}},
        {{kNaN, kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN, kNaN}, {2, 3, 0, 1}},
        {{7}, {7}, {0}},
    };
    for (const DoubleCase& c : cases) {
        // The sort overwrites its input, while the trace message below still prints the original
        // keys.
        std::vector<double> keys = c.keys;
        const std::vector<int> perm = sortDoubles(keys);
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        expectSameKeys(c.sorted, keys);
        EXPECT_EQ(c.perm, perm);
    }
}

TEST(SortWithPermutation, IntKindSortsAscending)
{
    std::vector<int> keys = {3, 1, 2, 3, 1};
    int* perm = nullptr;
    ASSERT_EQ(0, sortWithPermutation(nullptr, keys.data(), nullptr, nullptr, 5, &perm));
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3, 3}), keys);
    // The tied 1s come out as index 4 before index 1, so the ascending kind is not stable either.
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0}), std::vector<int>(perm, perm + 5));
    std::free(perm);
}

TEST(SortWithPermutation, CharAndFloatKindsSortDescendingWithSignedCharacters)
{
    // 0xC8 is -56 as a signed 8-bit key, so it goes last.
    std::vector<char> chars = {1, static_cast<char>(0xC8), 3, 2, 3};
    int* perm = nullptr;
    ASSERT_EQ(0, sortWithPermutation(chars.data(), nullptr, nullptr, nullptr, 5, &perm));
    EXPECT_EQ((std::vector<char>{3, 3, 2, 1, static_cast<char>(0xC8)}), chars);
    EXPECT_EQ((std::vector<int>{4, 2, 3, 0, 1}), std::vector<int>(perm, perm + 5));
    std::free(perm);

    std::vector<float> floats = {3, 3, 5};
    ASSERT_EQ(0, sortWithPermutation(nullptr, nullptr, floats.data(), nullptr, 3, &perm));
    EXPECT_EQ((std::vector<float>{5, 3, 3}), floats);
    EXPECT_EQ((std::vector<int>{2, 1, 0}), std::vector<int>(perm, perm + 3));
    std::free(perm);
}

TEST(SortWithPermutation, WorksWithoutPermutationAndOnEmptyCounts)
{
    std::vector<double> keys = {1, 3, 2, 3};
    ASSERT_EQ(0, sortWithPermutation(nullptr, nullptr, nullptr, keys.data(), 4, nullptr));
    EXPECT_EQ((std::vector<double>{3, 3, 2, 1}), keys);

    double untouched = 9;
    int* perm = nullptr;
    // A count of zero succeeds and still hands out a non-null list, which has to be freed like any
    // other.
    EXPECT_EQ(0, sortWithPermutation(nullptr, nullptr, nullptr, &untouched, 0, &perm));
    EXPECT_NE(nullptr, perm);
    EXPECT_EQ(9, untouched);
    std::free(perm);
}

TEST(SortWithPermutation, RefusesZeroOrSeveralArraysAfterHandingOutThePermutation)
{
    double d[2] = {1, 2};
    int i[2] = {1, 2};
    int* perm = nullptr;
    // The list is filled with the identity before the arrays are counted as wrong, so even a
    // refused call leaves memory to free.
    EXPECT_EQ(17, sortWithPermutation(nullptr, nullptr, nullptr, nullptr, 2, &perm));
    ASSERT_NE(nullptr, perm);
    EXPECT_EQ(0, perm[0]);
    EXPECT_EQ(1, perm[1]);
    std::free(perm);
    perm = nullptr;
    EXPECT_EQ(17, sortWithPermutation(nullptr, i, nullptr, d, 2, &perm));
    // A descending sort would have put 2 first, so the 1 shows that the doubles were left alone.
    EXPECT_EQ(1, d[0]);
    EXPECT_EQ(1, i[0]);
    std::free(perm);
}

// Many genes can share one score (every unnamed control row scores 0), and
// ordered input is the deepest case of the partition: neither may exhaust
// the stack, and the order must be the one the fixed steps give.
TEST(SortWithPermutation, TwentyThousandEqualOrOrderedKeys)
{
    const int n = 20000;
    std::vector<double> equal(n, 0.0);
    // With equal keys the scan from the right runs down to the pivot, which stays in place. Each
    // step removes one key, so plain recursion would go 20000 levels deep, and the list stays the
    // identity.
    std::vector<int> perm = sortDoubles(equal);
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(k, perm[k]);

    std::vector<double> ascending(n);
    for (int k = 0; k < n; ++k)
        ascending[k] = k;
    perm = sortDoubles(ascending);
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(n - 1 - k, ascending[k]);
        ASSERT_EQ(n - 1 - k, perm[k]);
    }
}

// The partition steps applied recursively, exactly as the ranking was
// always described; the explicit-stack sort must agree on every input.
void referenceSort(double* a, int left, int right, int* p)
{
    // The scans move left and right, so the bounds of the range are kept for the two recursive
    // calls.
    const int lo = left;
    const int hi = right;
    // Lifting the pivot out leaves a free slot at left; each move below fills the free slot and
    // opens another at the opposite end.
    const double pivot = a[left];
    const int pivotEntry = p[left];
    while (left < right) {
        // Ties with the pivot stay on the right in this scan and on the left in the next one.
        // Changing <= or >= to a strict comparison would change the permutation for equal keys.
        while (a[right] <= pivot && left < right)
            --right;
        // When the scans have met, the free slot is already at left and nothing may be moved.
        if (left != right) {
            a[left] = a[right];
            p[left] = p[right];
            ++left;
        }
        while (a[left] >= pivot && left < right)
            ++left;
        if (left != right) {
            a[right] = a[left];
            p[right] = p[left];
            --right;
        }
    }
    // Left equals right here, and this is the free slot where the pivot finally belongs.
    a[left] = pivot;
    p[left] = pivotEntry;
    // The pivot is left out of both calls, so the ranges shrink and the recursion ends.
    if (lo < left)
        referenceSort(a, lo, left - 1, p);
    if (left < hi)
        referenceSort(a, left + 1, hi, p);
}

TEST(SortWithPermutation, AgreesWithTheRecursiveStepsOnTiedAndNotANumberKeys)
{
    std::mt19937 random(12625);
    for (int round = 0; round < 200; ++round) {
        // At least one key, since referenceSort reads a[left] before any check.
        const int n = 1 + static_cast<int>(random() % 300);
        std::vector<double> keys(n);
        for (double& key : keys) {
            const unsigned draw = random() % 10;
            // One key in ten is not a number and the rest take only the values 0 to 3, so long
            // inputs are full of ties.
            key = draw == 0 ? kNaN : static_cast<double>(draw % 4);
        }
        // Copied before sortDoubles overwrites the keys, so that both sorts start from the same
        // input.
        std::vector<double> expected = keys;
        std::vector<int> expectedPerm(n);
        for (int k = 0; k < n; ++k)
            expectedPerm[k] = k;
        referenceSort(expected.data(), 0, n - 1, expectedPerm.data());

        const std::vector<int> perm = sortDoubles(keys);
        ASSERT_EQ(expectedPerm, perm) << "round " << round;
        expectSameKeys(expected, keys);
    }
}

TEST(ApplyPermutation, MovesPointersWithoutCopyingThem)
{
    char x[] = "X", y[] = "Y", z[] = "Z";
    char* namesStorage[3] = {x, y, z};
    char** names = namesStorage;
    // Position 0 takes old element 2, position 1 takes old element 0 and position 2 takes old
    // element 1: X, Y, Z becomes Z, X, Y.
    int perm[3] = {2, 0, 1};
    ASSERT_EQ(0, applyPermutation(&names, nullptr, nullptr, nullptr, nullptr, 3, perm));
    EXPECT_EQ(z, names[0]);
    EXPECT_EQ(x, names[1]);
    EXPECT_EQ(y, names[2]);

    void* itemsStorage[3] = {x, y, z};
    void** items = itemsStorage;
    ASSERT_EQ(0, applyPermutation(nullptr, nullptr, nullptr, nullptr, &items, 3, perm));
    EXPECT_EQ(static_cast<void*>(z), items[0]);
    EXPECT_EQ(static_cast<void*>(y), items[2]);
}

TEST(ApplyPermutation, ReordersOnlyTheFirstNValuesOfEveryKind)
{
    int perm[3] = {2, 0, 1};
    // The fourth value lies past the count of 3 and must stay where it is.
    std::vector<double> doubles = {1, 2, 3, 4};
    double* d = doubles.data();
    ASSERT_EQ(0, applyPermutation(nullptr, nullptr, nullptr, &d, nullptr, 3, perm));
    EXPECT_EQ((std::vector<double>{3, 1, 2, 4}), doubles);

    std::vector<int> ints = {1, 2, 3, 4};
    int* i = ints.data();
    ASSERT_EQ(0, applyPermutation(nullptr, &i, nullptr, nullptr, nullptr, 3, perm));
    EXPECT_EQ((std::vector<int>{3, 1, 2, 4}), ints);

    std::vector<float> floats = {1, 2, 3, 4};
    float* f = floats.data();
    ASSERT_EQ(0, applyPermutation(nullptr, nullptr, &f, nullptr, nullptr, 3, perm));
    EXPECT_EQ((std::vector<float>{3, 1, 2, 4}), floats);
}

TEST(ApplyPermutation, RefusesBadArgumentsAndLeavesTheArrayUnchanged)
{
    std::vector<double> doubles = {1, 2, 3};
    std::vector<int> ints = {1, 2, 3};
    double* d = doubles.data();
    int* i = ints.data();
    int perm[3] = {2, 0, 1};
    EXPECT_EQ(17, applyPermutation(nullptr, nullptr, nullptr, nullptr, nullptr, 3, perm));
    EXPECT_EQ(17, applyPermutation(nullptr, &i, nullptr, &d, nullptr, 3, perm));
    // Index 3 equals the count and is one past the end. It follows a valid entry, so a call that
    // moved values while still checking would leave the array changed.
    int outOfRange[3] = {2, 3, 0};
    EXPECT_EQ(17, applyPermutation(nullptr, nullptr, nullptr, &d, nullptr, 3, outOfRange));
    char a[] = "a", b[] = "b", c[] = "c";
    char* namesStorage[3] = {a, b, c};
    char** names = namesStorage;
    EXPECT_EQ(17, applyPermutation(&names, nullptr, nullptr, nullptr, nullptr, 3, outOfRange));
    EXPECT_EQ((std::vector<char*>{a, b, c}), std::vector<char*>(names, names + 3));
    EXPECT_EQ((std::vector<double>{1, 2, 3}), doubles);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ints);
}

}  // namespace
