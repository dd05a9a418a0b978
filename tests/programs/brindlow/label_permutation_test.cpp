/*
 * Checks that permuteLabels orders labels by decreasing random key. Some tests replace the
 * generator with fixed keys held in globals, which makes the result exact; the others seed
 * std::rand and use its draws. The globals outlive a test, so they are set again before each use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>
#include <vector>

#include "label_permutation.h"

namespace {

// Owns the shuffle that permuteLabels hands out.
struct Shuffle {
    // Released with free, once per object, so a Shuffle must not be copied.
    int* labels = nullptr;
    ~Shuffle() { std::free(labels); }
    std::vector<int> values(int count) const { return std::vector<int>(labels, labels + count); }
};

// Keys fed to the shuffle in place of the generator's draws.
std::vector<int> injectedKeys;
size_t keysDrawn = 0;
// at() throws when the shuffle asks for more keys than given; the keysDrawn check in
// shuffleWithKeys catches fewer.
int nextInjectedKey() { return injectedKeys.at(keysDrawn++); }

std::vector<int> shuffleWithKeys(const std::vector<int>& labels, const std::vector<int>& keys)
{
    injectedKeys = keys;
    keysDrawn = 0;
    Shuffle out;
    EXPECT_EQ(permuteLabels(labels.data(), static_cast<int>(labels.size()), &out.labels,
                            nextInjectedKey),
              0);
    EXPECT_EQ(keysDrawn, keys.size());
    return out.values(static_cast<int>(labels.size()));
}

TEST(PermuteLabels, OrdersTheLabelsByDecreasingKey)
{
    EXPECT_EQ(shuffleWithKeys({10, 20, 30, 40}, {7, 100, 3, 50}),
              (std::vector<int>{20, 40, 10, 30}));
}

// Equal keys trade places every time the passes compare them, so their order
// is neither the input order nor plainly reversed.
TEST(PermuteLabels, ExchangesEqualKeysWheneverTheyAreCompared)
{
    // The orders match passes that run from the back to the front, exchange neighbours unless the
    // left key is larger, and settle one more front place each time. Keys 3 5 5 take the labels 1
    // 2 3 to 1 3 2, then to 3 1 2, and in the second pass to 3 2 1.
    const struct {
        std::vector<int> keys;
        std::vector<int> expected;
    } cases[] = {
        {{2, 2, 1}, {2, 1, 3}},
        {{3, 5, 5}, {3, 2, 1}},
        {{4, 4, 4, 4}, {4, 3, 2, 1}},
        {{1, 2, 2, 0}, {3, 2, 1, 4}},
        {{9, 1, 1, 1}, {1, 3, 2, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int> labels(c.keys.size());
        std::iota(labels.begin(), labels.end(), 1);
        EXPECT_EQ(shuffleWithKeys(labels, c.keys), c.expected)
            << ::testing::PrintToString(c.keys);
    }
}

TEST(PermuteLabels, HandlesCountsZeroAndOne)
{
    // One key is on offer, so the check below shows that a count of zero draws none, yet still
    // hands out an array to free.
    injectedKeys = {5};
    keysDrawn = 0;
    Shuffle empty;
    EXPECT_EQ(permuteLabels(nullptr, 0, &empty.labels, nextInjectedKey), 0);
    EXPECT_NE(empty.labels, nullptr);
    EXPECT_EQ(keysDrawn, 0u);

    // A single label still draws its key, which keeps the draws per call equal to the count.
    EXPECT_EQ(shuffleWithKeys({-1}, {5}), (std::vector<int>{-1}));
}

TEST(PermuteLabels, GivesAPermutationOfTheInputAndLeavesTheInputAlone)
{
    std::srand(99);
    const std::vector<int> labels{1, 1, 1, -1, -1, 1, -1, 1, 1, -1, 1};
    const std::vector<int> before = labels;
    Shuffle out;
    ASSERT_EQ(permuteLabels(labels.data(), static_cast<int>(labels.size()), &out.labels), 0);
    std::vector<int> shuffled = out.values(static_cast<int>(labels.size()));
    EXPECT_EQ(labels, before);
    std::sort(shuffled.begin(), shuffled.end());
    std::vector<int> sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shuffled, sorted);
}

// After one seeding, the p-th call uses draws p x S + 1 to (p + 1) x S: it is
// the order of sample indexes by decreasing draw.
TEST(PermuteLabels, ThePthShuffleUsesThePthRunOfDraws)
{
    const int samples = 9;
    const int calls = 4;
    const unsigned seed = 20240611u;

    std::srand(seed);
    std::vector<std::vector<int>> draws(calls, std::vector<int>(samples));
    for (auto& run : draws)
        for (int& value : run)
            value = std::rand();

    std::vector<int> indexes(samples);
    std::iota(indexes.begin(), indexes.end(), 0);
    // Seeding again replays the 36 draws just recorded, which permuteLabels now uses nine at a
    // time.
    std::srand(seed);
    for (int p = 0; p < calls; ++p) {
        // std::sort cannot predict where permuteLabels puts equal keys, so the expected order
        // needs distinct draws.
        ASSERT_EQ(std::set<int>(draws[p].begin(), draws[p].end()).size(), size_t(samples))
            << "the draws of this seed repeat; pick another";
        std::vector<int> expected = indexes;
        std::sort(expected.begin(), expected.end(),
                  [&](int a, int b) { return draws[p][a] > draws[p][b]; });
        Shuffle out;
        ASSERT_EQ(permuteLabels(indexes.data(), samples, &out.labels), 0);
        EXPECT_EQ(out.values(samples), expected) << "permutation " << p;
    }
}

}  // namespace
