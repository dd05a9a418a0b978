/*
 * Checks that the two-wide pass, which updates a gradient and chooses a pair of variables, gives
 * the same result as the plain pass. One test draws random inputs, the other uses hand-made ties.
 * In both, setChoiceFactors must fill up and down from the labels and statuses first, since the
 * two-wide pass takes them as extra input. The passes change the gradient in place, so each gets
 * its own copy. The tests are built only where __SSE2__ is defined.
 */
#include "pair_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Comparing these instead of using == tells 0.0 from -0.0 and lets a not-a-number match another
// with the same bits; == would do the reverse in both cases.
std::uint64_t bits(double value)
{
    std::uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (bits(a[k]) != bits(b[k]))
            return false;
    return true;
}

// One pass's input: gradients, two Q rows, labels, statuses and an active
// list, drawn so that ties, signed zeros, infinities, not-a-numbers and the
// extremes the running choice starts from all turn up.
struct Pass {
    std::vector<double> gradient, qi, qj, labels, up, down;
    std::vector<char> status;
    std::vector<int> active;
    double delta_i = 0, delta_j = 0;
};

// The same n and seed draw the same random numbers with special on or off, so the two inputs
// differ just in the replaced gradients and labels and the factors made from them.
Pass drawPass(int n, unsigned seed, bool special)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    const double kSpecial[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max()};
    Pass pass;
    for (int k = 0; k < n; ++k) {
        double g = value(random);
        const int roll = pick(random);
        // Rolls 0 to 24 give five values, 0 to 2 in steps of 0.5, so ties are common. Rolls 25 to
        // 39 are fifteen in a row, enough for roll % 9 to reach all nine special values.
        if (roll < 25)
            g = 0.5 * (roll % 5);  // repeated values: ties
        else if (special && roll < 40)
            g = kSpecial[roll % 9];
        pass.gradient.push_back(g);
        // The roll is reused, so a zero row entry can meet a special gradient: 35 gives the lowest
        // double (35 % 9 is 8) and a qi of 0.0.
        pass.qi.push_back(roll % 7 == 0 ? 0.0 : value(random));
        pass.qj.push_back(value(random));
        const int labelRoll = pick(random);
        // Rolls 96 to 99 reach the last choice; modulo 9 they are 6, 7, 8 and 0, so a special
        // label is not-a-number, the largest double, its negative or 0.0.
        pass.labels.push_back(labelRoll < 48 ? 1.0
                              : labelRoll < 96 ? -1.0
                              : special ? kSpecial[labelRoll % 9]
                                        : 1.0);
        pass.status.push_back(static_cast<char>(pick(random) % 4));
        if (pick(random) < 70)
            pass.active.push_back(k);
    }
    pass.delta_i = pick(random) < 20 ? 0.0 : value(random);
    pass.delta_j = pick(random) < 20 ? 0.0 : value(random);
    // The factors are written through raw pointers, so both arrays need their full size before the
    // loop, and the labels and statuses must be complete.
    pass.up.resize(static_cast<size_t>(n));
    pass.down.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        setChoiceFactors(pass.up.data(), pass.down.data(), k, pass.labels[k], pass.status[k]);
    return pass;
}

void expectSameChoice(const PairChoice& want, const PairChoice& got, const std::string& what)
{
    EXPECT_EQ(want.i, got.i) << what;
    EXPECT_EQ(want.j, got.j) << what;
    EXPECT_EQ(bits(want.max), bits(got.max)) << what;
    EXPECT_EQ(bits(want.min), bits(got.min)) << what;
}

#if defined(__SSE2__)

// The two-wide pass against the plain one on the same input: the same
// gradients and the same choice, its extreme values bit for bit, whether
// every variable is active or only a list of them, for odd and even counts.
TEST(PairChoiceTest, TwoWidePassGivesThePlainPassesGradientAndChoice)
{
    const int counts[] = {0, 1, 2, 3, 4, 5, 7, 16, 33, 127, 128, 129};
    // Counts the full passes that choose both variables. There are 12 * 40 * 2 = 960 of them, and
    // more than 300 must count, so agreement on empty choices alone cannot pass the test.
    int chosen = 0;
    for (int n : counts) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            for (bool special : {false, true}) {
                const std::string what = "n " + std::to_string(n) + " seed " +
                                         std::to_string(seed) + (special ? " special" : "");
                const Pass pass = drawPass(n, seed * 31u + static_cast<unsigned>(n), special);
                Pass plain = pass;
                Pass wide = pass;
                const PairChoice a = updateAndChoosePlain<false>(
                    n, nullptr, plain.gradient.data(), pass.qi.data(), pass.delta_i,
                    pass.qj.data(), pass.delta_j, pass.labels.data(), pass.status.data());
                const PairChoice b = updateAndChooseTwoWide<false>(
                    n, nullptr, wide.gradient.data(), pass.qi.data(), pass.delta_i,
                    pass.qj.data(), pass.delta_j, pass.labels.data(), pass.status.data(),
                    pass.up.data(), pass.down.data());
                expectSameChoice(a, b, what + " full");
                ASSERT_TRUE(sameBits(plain.gradient, wide.gradient)) << what;
                if (a.i >= 0 && a.j >= 0)
                    ++chosen;

                const int count = static_cast<int>(pass.active.size());
                // The full pass has changed both gradients, so the list pass starts again from the
                // drawn input.
                plain = pass;
                wide = pass;
                const PairChoice c = updateAndChoosePlain<true>(
                    count, pass.active.data(), plain.gradient.data(), pass.qi.data(),
                    pass.delta_i, pass.qj.data(), pass.delta_j, pass.labels.data(),
                    pass.status.data());
                const PairChoice d = updateAndChooseTwoWide<true>(
                    count, pass.active.data(), wide.gradient.data(), pass.qi.data(),
                    pass.delta_i, pass.qj.data(), pass.delta_j, pass.labels.data(),
                    pass.status.data(), pass.up.data(), pass.down.data());
                expectSameChoice(c, d, what + " active list");
                // All n gradients are compared, not just the listed ones, so an unlisted entry
                // changed by one pass alone is caught.
                ASSERT_TRUE(sameBits(plain.gradient, wide.gradient)) << what << " active list";
            }
        }
    }
    EXPECT_GT(chosen, 300);
}

// Equal extremes in both lanes, at the ends, and keys the running choice
// can never take: the first position in the pass wins, as in one running
// choice.
TEST(PairChoiceTest, FirstPositionWinsEveryTieWhicheverLaneHoldsIt)
{
    const double big = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> gradient;
        std::vector<double> labels;
        std::vector<char> status;
    };
    // No expected index is written down: the plain pass is the reference. In the first case the
    // value 3 sits at positions 1, 2 and 4, which in steps of two are the second lane, the first
    // lane and the odd one left over.
    const Case cases[] = {
        {{1, 3, 3, 1, 3}, {1, 1, 1, 1, 1}, {3, 3, 3, 3, 3}},
        {{3, 1, 3, 1}, {1, 1, 1, 1}, {3, 3, 3, 3}},
        {{1, 2, 0, 2, 1, 2}, {1, 1, 1, 1, 1, 1}, {3, 3, 3, 3, 3, 3}},
        {{-0.0, 0.0, 0.0, -0.0}, {1, -1, 1, -1}, {3, 3, 3, 3}},
        {{0.0, -0.0, -0.0, 0.0, 0.0}, {1, 1, 1, 1, -1}, {3, 3, 3, 3, 3}},
        {{-big, big, -big, big}, {1, 1, 1, 1}, {3, 3, 3, 3}},
        {{2, 2, 2, 2}, {1, -1, 1, -1}, {1, 2, 2, 1}},
        {{5, 4, 5, 4, 5}, {1, 1, 1, 1, 1}, {1, 3, 2, 3, 0}},
        {{std::numeric_limits<double>::quiet_NaN(), 1, 1}, {1, 1, 1}, {3, 3, 3}},
    };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        const Case& t = cases[c];
        const int n = static_cast<int>(t.gradient.size());
        // zeros serves as both Q rows, and both deltas are 0.0, so the update leaves the ties in
        // place.
        std::vector<double> zeros(static_cast<size_t>(n), 0.0), up(zeros), down(zeros);
        for (int k = 0; k < n; ++k)
            setChoiceFactors(up.data(), down.data(), k, t.labels[k], t.status[k]);
        std::vector<double> plain = t.gradient, wide = t.gradient;
        const PairChoice a =
            updateAndChoosePlain<false>(n, nullptr, plain.data(), zeros.data(), 0.0, zeros.data(),
                                        0.0, t.labels.data(), t.status.data());
        const PairChoice b = updateAndChooseTwoWide<false>(
            n, nullptr, wide.data(), zeros.data(), 0.0, zeros.data(), 0.0, t.labels.data(),
            t.status.data(), up.data(), down.data());
        expectSameChoice(a, b, "case " + std::to_string(c));
    }
}

#endif

}  // namespace
