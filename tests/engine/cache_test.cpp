/*
 * Checks the kernel row cache from three sides: how many lines a memory budget buys, which line a
 * miss takes over, and what the classification and regression caches write into a row. A recording
 * subclass replaces the kernel computation in the first two groups, so that hits and misses can be
 * counted. A plain list model predicts the recency order for long random lookups. The last tests
 * use a small linear kernel whose values can be worked out by hand, with and without shrinking.
 */
#include "cache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <new>
#include <random>
#include <vector>

#include "kernel.h"
#include "standard_svm.h"

namespace {

// A cache that records which rows it computes and fills row i with i.
class RecordingCache : public Cache {
public:
    RecordingCache(SVM* svm, double megabytes) : Cache(svm, megabytes) {}
    void computeRow(int i, double* row) override
    {
        computed.push_back(i);
        for (int k = 0; k < variable_count; ++k)
            row[k] = i;
    }
    // Grows by one on each miss, so its contents tell hits from recomputed rows.
    std::vector<int> computed;
};

// Budget in megabytes that holds exactly `lines` rows of `variables` doubles.
double budgetFor(int lines, int variables)
{
    // A double takes 8 bytes and a megabyte is 1048576 bytes. Dividing by a power of two loses
    // nothing, so the cache gets back exactly the asked number of lines: 2 lines of 4 variables
    // are 64 bytes.
    return static_cast<double>(lines) * variables * 8 / 1048576;
}

TEST(CacheTest, LineCountFollowsTheBudget)
{
    StandardSVM svm;
    svm.variable_count = 38;
    RecordingCache small(&svm, 50);
    // 50 MB are 52428800 bytes and a row of 38 doubles takes 304, which gives 172463 whole rows
    // with 48 bytes left over.
    EXPECT_EQ(small.n_lines, 172463);
    EXPECT_EQ(small.variable_count, 38);
    EXPECT_EQ(small.svm, &svm);

    svm.variable_count = 3276800;
    RecordingCache large(&svm, 50);
    // A row of 3276800 doubles takes 26214400 bytes, so exactly two fit; this is the smallest
    // count the cache accepts.
    EXPECT_EQ(large.n_lines, 2);
}

TEST(CacheDeathTest, BudgetBelowTwoRowsEndsTheProcess)
{
    // One variable more than the two-row limit, a budget of about 104 bytes for 304-byte rows, no
    // variables at all, and a negative budget.
    struct Case {
        int variables;
        double megabytes;
    } cases[] = {{3276801, 50}, {38, 0.0001}, {0, 50}, {10, -1}};
    for (const Case& c : cases) {
        // The death test matches stderr only, so the child points its stdout there first.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to stdout
                StandardSVM svm;
                svm.variable_count = c.variables;
                RecordingCache cache(&svm, c.megabytes);
            },
            ::testing::ExitedWithCode(14), "^\\$ ")
            << c.variables << " variables, " << c.megabytes << " MB";
    }
}

TEST(CacheTest, RowsThatASizeCannotCountAreRefused)
{
    if (sizeof(std::size_t) >= 8)
        GTEST_SKIP() << "a 64-bit size counts the rows of every budget below 2^31 lines";
    // 2^20 lines of 4096 doubles: 2^32 doubles, which wrap to 0 in a 32-bit
    // size and would leave every row pointing past a tiny block.
    StandardSVM svm;
    svm.variable_count = 4096;
    EXPECT_THROW(RecordingCache(&svm, 32768), std::bad_alloc);
}

TEST(CacheTest, LeastRecentlyUsedLineIsTakenOnAMiss)
{
    StandardSVM svm;
    svm.variable_count = 4;
    RecordingCache cache(&svm, budgetFor(2, 4));
    ASSERT_EQ(cache.n_lines, 2);

    // A fresh cache hands out its lines from the end of the array backwards.
    double* a = cache.getRow(0);
    EXPECT_EQ(a, cache.lines[1].row);
    double* b = cache.getRow(1);
    EXPECT_EQ(b, cache.lines[0].row);
    EXPECT_EQ(cache.getRow(0), a);  // hit: not recomputed
    double* c = cache.getRow(2);
    EXPECT_EQ(c, b);  // 1 was the least recently used
    EXPECT_EQ(cache.computed, (std::vector<int>{0, 1, 2}));
    // Taking over a line must also clear the entry of the variable that lost it, or a later lookup
    // of 1 would return the row of 2.
    EXPECT_EQ(cache.line_of_variable[1], nullptr);
    EXPECT_EQ(cache.line_of_variable[0]->index, 0);
    EXPECT_EQ(cache.line_of_variable[2]->index, 2);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(c[3], 2.0);

    EXPECT_EQ(cache.getRow(2), c);
    EXPECT_EQ(cache.computed.size(), 3u);  // asked twice in a row: computed once

    cache.clear();
    EXPECT_EQ(cache.line_of_variable[0], nullptr);
    cache.getRow(0);
    // The last recorded row was 2, so a 0 here proves that clear() forced a recomputation.
    EXPECT_EQ(cache.computed.back(), 0);
}

// The ring as the plain list of every line from the most to the least
// recently used; a miss takes the last and moves it to the front.
struct RingModel {
    // Line numbers, the most recently used first.
    std::vector<int> order;
    // The variable held by each line, -1 while the line is unused.
    std::vector<int> line_variable;
    std::map<int, int> line_of;

    // The starting order 0, 1, ... makes the first misses take the highest line numbers, as a
    // fresh cache does.
    explicit RingModel(int lines) : line_variable(static_cast<size_t>(lines), -1)
    {
        for (int k = 0; k < lines; ++k)
            order.push_back(k);
    }
    int lookup(int i, bool* hit)
    {
        auto found = line_of.find(i);
        *hit = found != line_of.end();
        int line = *hit ? found->second : order.back();
        order.erase(std::find(order.begin(), order.end(), line));
        order.insert(order.begin(), line);
        if (!*hit) {
            // The old variable must be forgotten before its line is relabelled; an unused line has
            // none.
            if (line_variable[line] != -1)
                line_of.erase(line_variable[line]);
            line_variable[line] = i;
            line_of[i] = line;
        }
        return line;
    }
};

TEST(CacheTest, RingKeepsRecencyOrderOverManyLookups)
{
    // Cases with fewer lines than variables force evictions; 9 lines for 6 variables and 40 for 30
    // leave some lines unused to the end.
    struct Case {
        int lines;
        int variables;
        int lookups;
    } cases[] = {{2, 5, 300}, {3, 4, 300}, {4, 6, 400}, {9, 6, 400}, {40, 30, 2000}, {64, 200, 3000}};
    // The fixed seed makes a failing sequence repeatable.
    std::mt19937 random(11);
    for (const Case& c : cases) {
        StandardSVM svm;
        svm.variable_count = c.variables;
        RecordingCache cache(&svm, budgetFor(c.lines, c.variables));
        ASSERT_EQ(cache.n_lines, c.lines);
        RingModel model(c.lines);
        std::vector<int> expected_computed;
        std::uniform_int_distribution<int> pick(0, c.variables - 1);
        int recent = 0;
        for (int step = 0; step < c.lookups; ++step) {
            // Favour recently used variables so that hits happen anywhere
            // in the ring, next to the unused lines as well.
            const int i = step % 3 == 0 ? recent : pick(random);
            bool hit = false;
            // The model is asked first, and its miss is what the cache is expected to compute.
            const int line = model.lookup(i, &hit);
            if (!hit)
                expected_computed.push_back(i);
            const double* row = cache.getRow(i);
            ASSERT_EQ(row, cache.lines[line].row) << "lines " << c.lines << " step " << step;
            ASSERT_EQ(cache.first_line, &cache.lines[model.order.front()]);
            // The ring is circular, so the line before the first is the least recently used one,
            // the next to be taken.
            ASSERT_EQ(cache.first_line->prev, &cache.lines[model.order.back()]);
            ASSERT_EQ(cache.first_line->prev->index, model.line_variable[model.order.back()]);
            ASSERT_EQ(row[0], i);
            recent = step % 2 == 0 ? i : recent;
        }
        EXPECT_EQ(cache.computed, expected_computed);
        // The lines in use, walked from the most recent on, in model order.
        CacheNode* walk = cache.first_line;
        for (int line : model.order) {
            // Unused lines stay behind the used ones, so the first of them ends the part to
            // compare.
            if (model.line_variable[line] == -1)
                break;
            EXPECT_EQ(walk, &cache.lines[line]);
            EXPECT_EQ(walk->next->prev, walk);
            walk = walk->next;
        }
    }
}

// Four examples in two dimensions for the linear kernel.
struct LinearProblem {
    StandardSVM svm;
    std::vector<std::vector<double>> examples = {{1, 2}, {-1, 0.5}, {3, -2}, {0.5, 0.5}};
    std::vector<double*> rows;
    std::vector<double> labels = {1, -1, -1, 1};
    // Eight indexes, because a regression problem has two variables for each of the four examples.
    std::vector<int> active = {0, 1, 2, 3, 4, 5, 6, 7};
    DotKernel* kernel;

    explicit LinearProblem(int variables)
    {
        // The pointers refer to the storage inside examples, which must not be resized afterwards.
        for (auto& e : examples)
            rows.push_back(e.data());
        svm.dense_rows = rows.data();
        svm.input_dim = 2;
        svm.example_count = 4;
        svm.variable_count = variables;
        svm.labels = labels.data();
        svm.active_index = active.data();
        svm.active_count = variables;
        kernel = new DotKernel(&svm);
    }
    ~LinearProblem() { delete kernel; }
    // The expected kernel value, a plain dot product: k(1, 2) = -1 * 3 + 0.5 * -2 = -4. The
    // coordinates are multiples of one half, so the results are exact and can be compared without
    // a tolerance.
    double k(int i, int j) const
    {
        return examples[i][0] * examples[j][0] + examples[i][1] * examples[j][1];
    }
};

TEST(CacheTest, ClassificationRowsCarryBothLabels)
{
    LinearProblem problem(4);
    CacheClassification cache(&problem.svm, 1);
    EXPECT_EQ(cache.labels, problem.labels.data());
    for (int i = 0; i < 4; ++i) {
        const double* row = cache.getRow(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(row[k], problem.labels[i] * problem.labels[k] * problem.k(i, k))
                << i << "," << k;
    }
    // A -1 label negates the row that a +1 label gives.
    LinearProblem flipped(4);
    // Set before the second cache exists, so none of its rows is computed with the old label.
    flipped.labels[1] = 1;
    CacheClassification flipped_cache(&flipped.svm, 1);
    const double* minus_row = cache.getRow(1);
    const double* plus_row = flipped_cache.getRow(1);
    for (int k = 0; k < 4; ++k) {
        if (k == 1)
            EXPECT_EQ(minus_row[k], plus_row[k]);  // the label meets itself
        else
            EXPECT_EQ(minus_row[k], -plus_row[k]) << k;
    }
}

TEST(CacheTest, RegressionRowsOfTheSecondHalfAreNegated)
{
    LinearProblem problem(8);
    CacheRegression cache(&problem.svm, 1);
    EXPECT_EQ(cache.example_count, 4);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 8; ++i) {
        const double* row = cache.getRow(i);
        // Copied out, so that comparing two rows does not depend on both staying cached.
        rows.emplace_back(row, row + 8);
    }
    for (int i = 0; i < 4; ++i) {
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(rows[i][m], problem.k(i, m));
            EXPECT_EQ(rows[i][4 + m], -problem.k(i, m));
        }
        // Variables i and 4 + i stand for the same example with opposite signs, so two second-half
        // variables give the positive kernel value again.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(rows[4 + i][k], -rows[i][k]) << i << "," << k;
    }
}

TEST(CacheTest, ShrunkSolverGetsOnlyItsActiveEntries)
{
    const double untouched = -12345.0;
    LinearProblem problem(4);
    CacheClassification cache(&problem.svm, budgetFor(2, 4));
    problem.svm.shrunk = true;
    // Two indexes fit in the storage already there, so the solver's active_index pointer still
    // refers to them.
    problem.active = {0, 2};
    problem.svm.active_count = 2;
    cache.lines[1].row[1] = untouched;
    cache.lines[1].row[3] = untouched;
    const double* row = cache.getRow(3);
    EXPECT_EQ(row[0], problem.k(3, 0));
    // Example 2 has label -1 and example 3 has +1, so the entry is -(0.5 * 3 + 0.5 * -2) = -0.5.
    EXPECT_EQ(row[2], -problem.k(3, 2));
    EXPECT_EQ(row[1], untouched);
    EXPECT_EQ(row[3], untouched);

    // With unshrink_mode every entry stays current.
    problem.svm.unshrink_mode = true;
    // Another variable than before, because row 3 would be a hit and would come back with its
    // gaps.
    row = cache.getRow(1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(row[k], problem.labels[1] * problem.labels[k] * problem.k(1, k));
}

TEST(CacheTest, ShrunkRegressionRowFillsBothHalvesFromTheActiveExamples)
{
    const double untouched = -12345.0;
    LinearProblem problem(8);
    CacheRegression cache(&problem.svm, budgetFor(2, 8));
    problem.svm.shrunk = true;
    problem.active = {1, 6};  // examples 1 and 2
    problem.svm.active_count = 2;
    for (int k = 0; k < 8; ++k)
        cache.lines[1].row[k] = untouched;
    const double* row = cache.getRow(5);  // example 1, second half
    // Variable 5 carries a negative sign and variable 1 a positive one, so the entry is -(1 +
    // 0.25) = -1.25; row[5] pairs two negative signs and is +1.25.
    EXPECT_EQ(row[1], -problem.k(1, 1));
    EXPECT_EQ(row[2], -problem.k(1, 2));
    EXPECT_EQ(row[5], problem.k(1, 1));
    EXPECT_EQ(row[6], problem.k(1, 2));
    // Examples 0 and 3 are not active in either half, so their entries must keep the mark.
    EXPECT_EQ(row[0], untouched);
    EXPECT_EQ(row[3], untouched);
}

}  // namespace
