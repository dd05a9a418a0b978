#include "svm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "cache.h"
#include "kernel.h"
#include "standard_svm.h"

namespace {

// Hand-built per-variable arrays wired into a solver, so that the base
// operations can be driven without a training.
struct ManualProblem {
    std::vector<double> labels, gradient, alpha, upper_bound;
    std::vector<char> status;
    std::vector<int> active, keep, last_violation;

    ManualProblem(SVM& svm, std::vector<double> label_values, double c = 100)
    {
        const size_t n = label_values.size();
        labels = std::move(label_values);
        gradient.assign(n, -1.0);
        alpha.assign(n, 0.0);
        upper_bound.assign(n, c);
        status.assign(n, 1);
        keep.assign(n, -1);
        last_violation.assign(n, 0);
        for (size_t k = 0; k < n; ++k)
            active.push_back(static_cast<int>(k));
        svm.variable_count = static_cast<int>(n);
        svm.active_count = static_cast<int>(n);
        svm.labels = labels.data();
        svm.gradient = gradient.data();
        svm.alpha = alpha.data();
        svm.upper_bound = upper_bound.data();
        svm.status = status.data();
        svm.active_index = active.data();
        svm.keep_index = keep.data();
        svm.last_violation_iter = last_violation.data();
    }
};

TEST(SvmOptionsTest, OptionsAreSetByNameWithoutValidation)
{
    StandardSVM svm;
    struct Case {
        const char* name;
        const char* value;
        int result;
    } cases[] = {
        {"sparse_mode", "1", 0},      {"unshrink_mode", "true", 0},  {"n_iter_min_to_shrink", " 42abc", 0},
        {"n_max_unshrink", "x7", 0},  {"eps_shrink", "1E-9", 0},     {"eps_fin", "abc", 0},
        {"eps_bornes", "2.5e-3xyz", 0}, {"C", "1e3", 0},             {"eps_regression", "0.5", 0},
        {"cache_size_meg", "12.5MB", 0}, {"regression_mode", "01", 0}, {"c", "1", 17},
        {"EPS_FIN", "1", 17},         {"", "", 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svm.setOption(c.name, c.value), c.result) << c.name;
    EXPECT_TRUE(svm.sparse_mode);
    EXPECT_FALSE(svm.unshrink_mode);  // only "1" is true
    EXPECT_EQ(svm.n_iter_min_to_shrink, 42);
    EXPECT_EQ(svm.n_max_unshrink, 0);
    EXPECT_EQ(svm.eps_shrink, 1e-9);
    EXPECT_EQ(svm.eps_fin, 0.0);
    EXPECT_EQ(svm.eps_bornes, 2.5e-3);
    EXPECT_EQ(svm.C, 1000.0);
    EXPECT_EQ(svm.eps_regression, 0.5);
    EXPECT_EQ(svm.cache_size_meg, 12.5);
    EXPECT_FALSE(svm.regression_mode);

    // The base class does not know the concrete solver's names.
    EXPECT_EQ(svm.SVM::setOption("C", "5"), 17);
    EXPECT_EQ(svm.C, 1000.0);
    EXPECT_EQ(svm.setOption("unshrink_mode", "1"), 0);
    EXPECT_TRUE(svm.unshrink_mode);
}

TEST(SvmOptionsTest, DefaultsOfAFreshSolver)
{
    StandardSVM svm;
    EXPECT_FALSE(svm.sparse_mode);
    EXPECT_FALSE(svm.unshrink_mode);
    EXPECT_FALSE(svm.shrunk);
    EXPECT_EQ(svm.n_iter_min_to_shrink, 100);
    EXPECT_EQ(svm.n_max_unshrink, 1);
    EXPECT_EQ(svm.eps_shrink, 1e-9);
    EXPECT_EQ(svm.eps_fin, 0.01);
    EXPECT_EQ(svm.eps_bornes, 1e-12);
    EXPECT_EQ(svm.C, 100.0);
    EXPECT_EQ(svm.eps_regression, 0.7);
    EXPECT_EQ(svm.cache_size_meg, 50.0);
    EXPECT_FALSE(svm.regression_mode);
    EXPECT_FALSE(svm.training_allocated);
    EXPECT_FALSE(svm.model_ready);
    EXPECT_EQ(svm.support_count, 0);
    EXPECT_EQ(svm.bound_support_count, 0);
}

TEST(SvmSelectPairTest, FreshProblemPicksTheFirstOfEachSignWithAGapOfTwo)
{
    StandardSVM svm;
    ManualProblem problem(svm, {1, 1, -1, 1, -1, -1});
    int i = -7, j = -7;
    svm.eps_fin = 2.0;  // the gap is exactly 2: not yet below it
    EXPECT_FALSE(svm.selectPair(&i, &j));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 0);
    svm.eps_fin = std::nextafter(2.0, 3.0);
    EXPECT_TRUE(svm.selectPair(&i, &j));
}

TEST(SvmSelectPairTest, BoundStatusDecidesWhichSideAVariableMayJoin)
{
    StandardSVM svm;
    ManualProblem problem(svm, {1, 1, -1, -1, 1, -1});
    // variable:          0    1    2    3     4    5
    problem.gradient = {0.5, -2.0, 3.0, -4.0, 0.7, 0.2};
    problem.status = {1, 2, 1, 2, 3, 3};
    // Candidates for the maximum: label > 0 and status != 1 (G), label <= 0
    // and status != 2 (-G).  For the minimum: label > 0 and status != 2 (G),
    // label <= 0 and status != 1 (-G).
    //   max over {1: -2.0, 4: 0.7, 2: -3.0, 5: -0.2} -> 4
    //   min over {0: 0.5, 4: 0.7, 3: 4.0, 5: -0.2} -> 5
    int i = -1, j = -1;
    EXPECT_FALSE(svm.selectPair(&i, &j));
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 5);

    // Equal values: the first in active-set order wins.
    problem.gradient = {-1, -1, -1, -1, -1, -1};
    problem.status = {3, 3, 3, 3, 3, 3};
    EXPECT_FALSE(svm.selectPair(&i, &j));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 0);

    // Only the active set is searched.
    problem.active = {1, 3, 4};
    svm.active_count = 3;
    EXPECT_FALSE(svm.selectPair(&i, &j));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 1);
}

TEST(SvmSelectPairTest, SameSignOrUndefinedGapIsDone)
{
    StandardSVM svm;
    ManualProblem same(svm, {1, 1, 1});
    int i = -1, j = -1;
    EXPECT_TRUE(svm.selectPair(&i, &j));  // no variable may take the maximum

    ManualProblem nan_gap(svm, {1, -1});
    nan_gap.gradient = {std::nan(""), 1.0};
    nan_gap.status = {3, 3};
    EXPECT_TRUE(svm.selectPair(&i, &j));
}

TEST(SvmShrinkingTest, BoundOptimalVariablesLeaveAfterTheirAge)
{
    StandardSVM svm;
    svm.eps_shrink = 0.125;
    svm.n_iter_min_to_shrink = 100;
    const double nan = std::nan("");
    struct Case {
        double label;
        char status;
        double gradient;
        int last;      // last violation before the test
        bool stays;
        int last_after;
    };
    // With a = 0.25 and b = 0.75, c = 0.5 and v = gradient + label * 0.5;
    // the test runs at iteration 500.
    const Case cases[] = {
        {1, 3, 9.0, 0, true, 500},         // free: always stays
        {1, 0, 9.0, 0, true, 500},         // status 0 counts as free
        {1, 1, -0.4375, 0, true, 500},     // v = 0.0625 < eps_shrink: violating
        {1, 1, nan, 0, true, 500},         // not a number: violating at the lower bound
        {1, 1, -0.375, 0, false, 0},       // v = eps_shrink: bound-optimal, age 500
        {1, 1, -0.375, 400, true, 400},    // bound-optimal, age 100: stays
        {1, 1, -0.375, 399, false, 399},   // age 101: leaves
        {-1, 2, 0.4375, 0, true, 500},     // v = -0.0625 > -eps_shrink: violating
        {-1, 2, 0.375, 0, false, 0},       // v = -eps_shrink: bound-optimal
        {-1, 2, nan, 0, false, 0},         // not a number: bound-optimal at the upper bound
        {-1, 2, 0.375, 450, true, 450},
    };
    std::vector<double> labels;
    for (const Case& c : cases)
        labels.push_back(c.label);
    ManualProblem problem(svm, labels);
    for (size_t k = 0; k < std::size(cases); ++k) {
        problem.status[k] = cases[k].status;
        problem.gradient[k] = cases[k].gradient;
        problem.last_violation[k] = cases[k].last;
    }
    svm.iteration = 500;
    std::vector<int> expected_kept;
    for (size_t k = 0; k < std::size(cases); ++k)
        if (cases[k].stays)
            expected_kept.push_back(static_cast<int>(k));
    const int dropped = svm.checkShrinking(0.25, 0.75);
    EXPECT_EQ(dropped, static_cast<int>(std::size(cases) - expected_kept.size()));
    EXPECT_EQ(svm.keep_count, static_cast<int>(expected_kept.size()));
    EXPECT_EQ(std::vector<int>(problem.keep.begin(), problem.keep.begin() + svm.keep_count),
              expected_kept);
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(problem.last_violation[k], cases[k].last_after) << "case " << k;

    svm.shrink();
    EXPECT_TRUE(svm.shrunk);
    EXPECT_EQ(svm.active_count, static_cast<int>(expected_kept.size()));
    EXPECT_EQ(svm.active_index, problem.keep.data());
    EXPECT_EQ(svm.keep_index, problem.active.data());
}

TEST(SvmShrinkingTest, PossibleOnlyWhileMoreThanATenthCanLeaveWithMoreThan100Kept)
{
    StandardSVM svm;
    // 113 active: 12 may leave and 101 stay; 112 active: 12 must leave, 100 stay.
    const struct {
        int active;
        bool unshrink;
        bool possible;
    } cases[] = {
        {127, false, true}, {113, false, true}, {112, false, false},
        {101, false, false}, {5, true, true},
    };
    for (const auto& c : cases) {
        svm.active_count = c.active;
        svm.unshrink_mode = c.unshrink;
        EXPECT_EQ(svm.shrinkingPossible(), c.possible) << c.active;
    }
}

TEST(SvmShrinkingTest, RestoresEndUnshrinkingAfterTheirLimit)
{
    StandardSVM svm;
    ManualProblem problem(svm, {1, -1, 1, -1});
    svm.unshrink_mode = true;
    svm.n_max_unshrink = 2;
    svm.unshrink_count = 0;
    problem.active = {3, 1, 2, 0};
    svm.active_count = 1;
    svm.shrunk = true;
    svm.unshrink();
    EXPECT_EQ(svm.active_count, 4);
    EXPECT_EQ(problem.active, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(svm.shrunk);
    EXPECT_TRUE(svm.unshrink_mode);
    EXPECT_EQ(svm.n_iter_min_to_shrink, 100);
    svm.unshrink();
    EXPECT_EQ(svm.unshrink_count, 2);
    EXPECT_FALSE(svm.unshrink_mode);
    EXPECT_EQ(svm.n_iter_min_to_shrink, 666666666);
}

TEST(SvmStatusTest, StatusAndBiasFollowTheTolerances)
{
    StandardSVM svm;
    ManualProblem problem(svm, {1, -1, 1, -1, 1}, 1.0);
    svm.eps_bornes = 0.125;
    struct Case {
        double alpha;
        char status;
    } cases[] = {
        {0.0, 1}, {0.125, 1}, {0.25, 3}, {0.875, 2}, {0.75, 3},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        problem.alpha[k] = cases[k].alpha;
        svm.updateStatus(static_cast<int>(k));
        EXPECT_EQ(problem.status[k], cases[k].status) << cases[k].alpha;
    }
    // A bound that leaves no room gives status 0.
    problem.upper_bound[0] = 0.25;
    problem.alpha[0] = 0.125;
    svm.updateStatus(0);
    EXPECT_EQ(problem.status[0], 0);

    // Bias from the free variables 0 (status 0), 2 and 4.
    problem.gradient = {0.5, 100.0, -1.5, 100.0, 4.0};
    svm.bias = 7;
    ASSERT_TRUE(svm.computeBias());
    EXPECT_EQ(svm.bias, -(0.5 * 1 + -1.5 * 1 + 4.0 * 1) / 3);

    problem.status = {1, 2, 1, 2, 1};
    svm.bias = 7;
    EXPECT_FALSE(svm.computeBias());
    EXPECT_EQ(svm.bias, 7.0);
}

// A solver whose pair step moves nothing, so that the loop never converges on
// its own; it can be told to stop and records when it first ran shrunk.
class StuckSVM : public StandardSVM {
public:
    void solvePair(int, int) override
    {
        if (first_shrunk_iteration < 0 && shrunk)
            first_shrunk_iteration = iteration;
        if (iteration + 1 == stop_after)
            eps_fin = std::numeric_limits<double>::infinity();
    }
    int stop_after = -1;
    int first_shrunk_iteration = -1;
    int result = -1;
    int final_active = -1;
};

// Runs a stuck solve on one violating pair, `free_count` free variables that
// always stay active and `bound_count` bound-optimal ones that may leave.
void runStuck(StuckSVM& svm, int free_count, int bound_count, int stop_after)
{
    const int n = 2 + free_count + bound_count;
    std::vector<double> labels(static_cast<size_t>(n), 1.0);
    labels[0] = -1;
    ManualProblem problem(svm, labels);
    for (int k = 2; k < 2 + free_count; ++k) {
        problem.status[k] = 3;
        problem.gradient[k] = 0.0;
    }
    for (int k = 2 + free_count; k < n; ++k)
        problem.gradient[k] = 5.0;
    DotKernel kernel(&svm);
    std::vector<double> x(static_cast<size_t>(n), 1.0);
    std::vector<double*> rows(static_cast<size_t>(n), x.data());
    svm.dense_rows = rows.data();
    svm.input_dim = 1;
    svm.example_count = n;
    CacheClassification cache(&svm, 1);
    svm.cache = &cache;
    svm.stop_after = stop_after;
    svm.result = svm.solve(1);
    svm.cache = nullptr;
    svm.final_active = svm.active_count;
    // The arrays of `problem` go with it; keep only what the test reads.
    svm.active_index = svm.keep_index = nullptr;
}

TEST(SvmSolveTest, ShrinkingNeedsMoreThanATenthDroppedAndMoreThanHundredKept)
{
    struct Case {
        int free_count;
        int bound_count;
        int n_iter_min_to_shrink;
        int first_shrunk;  // -1: never shrunk
    } cases[] = {
        {99, 12, 100, 200},  // 113 variables: 12 leave, 101 stay
        {98, 12, 100, -1},   // 112 variables: 100 would stay
        {99, 11, 100, -1},   // 11 dropped is not more than 112 / 10
        {99, 12, 50, 100},
        {200, 50, 100, 200},
    };
    for (const Case& c : cases) {
        StuckSVM svm;
        svm.n_iter_min_to_shrink = c.n_iter_min_to_shrink;
        runStuck(svm, c.free_count, c.bound_count, 400);
        EXPECT_EQ(svm.result, 0);
        EXPECT_EQ(svm.iteration, 400);
        EXPECT_EQ(svm.first_shrunk_iteration, c.first_shrunk)
            << c.free_count << " free, " << c.bound_count << " bound";
        const int all = 2 + c.free_count + c.bound_count;
        EXPECT_EQ(svm.final_active, c.first_shrunk < 0 ? all : all - c.bound_count);
    }
}

TEST(SvmSolveTest, UnshrinkModeRestoresEveryVariableAtConvergence)
{
    StuckSVM svm;
    svm.unshrink_mode = true;
    runStuck(svm, 99, 12, 300);
    EXPECT_EQ(svm.result, 0);
    EXPECT_EQ(svm.first_shrunk_iteration, 200);
    EXPECT_FALSE(svm.shrunk);
    EXPECT_EQ(svm.final_active, 113);
    EXPECT_EQ(svm.unshrink_count, 1);
    EXPECT_FALSE(svm.unshrink_mode);
    EXPECT_EQ(svm.n_iter_min_to_shrink, 666666666);
}

TEST(SvmSolveTest, IterationLimitIsTestedAtMultiplesOfAThousand)
{
    struct Case {
        int stop_after;
        int result;
        int iterations;
    } cases[] = {
        {-1, 22, 1000000},      // never converges
        {1000000, 22, 1000000}, // the limit comes first
        {999999, 0, 999999},
        {1001, 0, 1001},
    };
    for (const Case& c : cases) {
        StuckSVM svm;
        runStuck(svm, 0, 0, c.stop_after);
        EXPECT_EQ(svm.result, c.result) << c.stop_after;
        EXPECT_EQ(svm.iteration, c.iterations) << c.stop_after;
    }
}

TEST(SvmSolveTest, SameSignLabelsAreDoneAtOnce)
{
    StuckSVM svm;
    std::vector<double> labels(5, -1.0);
    ManualProblem problem(svm, labels);
    svm.bias = 3;
    EXPECT_EQ(svm.solve(10), 0);
    EXPECT_EQ(svm.iteration, 0);
    EXPECT_EQ(svm.bias, 0.0);
    EXPECT_FALSE(svm.computeBias());
}


// The decomposition loop written plainly: a separate pass a step for the
// choice of the pair, the shrinking test and the gradient update, one
// variable at a time.  The solver's loop folds these passes together and
// takes two variables at a time, and must reach the same multipliers, bit
// for bit.
int referenceSolve(SVM& svm, int max_iter_millions)
{
    svm.unshrink_count = 0;
    svm.bias = 0;
    svm.iteration = 0;
    int dropped = 0;
    const long long limit = static_cast<long long>(max_iter_millions) * 1000000LL;
    for (;;) {
        int i = -1;
        int j = -1;
        if (svm.selectPair(&i, &j)) {
            if (!svm.unshrink_mode)
                break;
            svm.unshrink();
            if (svm.selectPair(&i, &j))
                break;
        }
        if (svm.iteration >= svm.n_iter_min_to_shrink)
            dropped = svm.checkShrinking(-svm.labels[i] * svm.gradient[i],
                                         -svm.labels[j] * svm.gradient[j]);
        svm.row_i = svm.cache->getRow(i);
        svm.row_j = svm.cache->getRow(j);
        svm.alpha_i_old = svm.alpha[i];
        svm.alpha_j_old = svm.alpha[j];
        svm.solvePair(i, j);
        const double delta_i = svm.alpha[i] - svm.alpha_i_old;
        const double delta_j = svm.alpha[j] - svm.alpha_j_old;
        if (!svm.shrunk || svm.unshrink_mode) {
            for (int k = 0; k < svm.variable_count; ++k)
                svm.gradient[k] += delta_i * svm.row_i[k] + delta_j * svm.row_j[k];
        } else {
            for (int p = 0; p < svm.active_count; ++p) {
                const int k = svm.active_index[p];
                svm.gradient[k] += delta_i * svm.row_i[k] + delta_j * svm.row_j[k];
            }
        }
        svm.iteration += 1;
        if (svm.iteration % 1000 == 0 && svm.iteration >= limit)
            return 22;
        const int period = svm.n_iter_min_to_shrink < 1 ? 1 : svm.n_iter_min_to_shrink;
        if (svm.iteration % period == 0 && dropped > svm.active_count / 10
            && svm.active_count - dropped > 100)
            svm.shrink();
    }
    return 0;
}

// A linear classification problem on random points, wired into a solver by
// hand (as a training would) so that either loop can run it.
struct RandomProblem {
    StandardSVM svm;
    std::vector<std::vector<double>> points;
    std::vector<double*> rows;
    std::unique_ptr<ManualProblem> arrays;
    std::unique_ptr<DotKernel> kernel;
    std::unique_ptr<CacheClassification> cache;
    bool ever_shrunk = false;

    // With `shuffled` the labels follow nothing, as in a permutation run:
    // long trainings with many pair steps.
    RandomProblem(unsigned seed, int count, int dim, double c, bool shuffled = false)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<double> labels;
        for (int k = 0; k < count; ++k) {
            std::vector<double> point(static_cast<size_t>(dim));
            for (double& x : point)
                x = value(random);
            // Noisy classes: many multipliers end at C, some at 0.
            const double side = shuffled ? value(random) : point[0] + 0.5 * value(random);
            labels.push_back(side > 0 ? 1.0 : -1.0);
            points.push_back(std::move(point));
        }
        for (auto& point : points)
            rows.push_back(point.data());
        svm.C = c;
        arrays = std::make_unique<ManualProblem>(svm, labels, c);
        svm.example_count = count;
        svm.input_dim = dim;
        svm.dense_rows = rows.data();
        kernel = std::make_unique<DotKernel>(&svm);
        kernel->prepare();
        cache = std::make_unique<CacheClassification>(&svm, 50);
        svm.cache = cache.get();
    }

    ~RandomProblem()
    {
        svm.cache = nullptr;
        svm.kernel = nullptr;
    }
};

TEST(SvmSolveTest, FoldedLoopReachesThePlainLoopsMultipliersBitForBit)
{
    struct Case {
        unsigned seed;
        int count;
        double c;
        bool unshrink;
        int n_iter_min_to_shrink;
        bool shuffled;
    } cases[] = {
        {1, 160, 1.0, false, 100, false}, {2, 160, 10.0, false, 100, false},
        {3, 160, 1.0, true, 100, false},  {4, 200, 10.0, true, 7, false},
        {5, 160, 1.0, false, 1, false},   {6, 140, 1.0, true, 0, false},
        {7, 40, 10.0, false, 100, false}, {8, 127, 100.0, false, 100, true},
        {9, 129, 1.0, true, 100, true},   {10, 121, 10.0, false, 100, true},
        {11, 7, 100.0, false, 100, true},
    };
    int shrinking_cases = 0;
    for (const Case& c : cases) {
        RandomProblem folded(c.seed, c.count, 6, c.c, c.shuffled);
        RandomProblem plain(c.seed, c.count, 6, c.c, c.shuffled);
        for (RandomProblem* problem : {&folded, &plain}) {
            problem->svm.unshrink_mode = c.unshrink;
            problem->svm.n_max_unshrink = 2;
            problem->svm.n_iter_min_to_shrink = c.n_iter_min_to_shrink;
        }
        const int folded_result = folded.svm.solve(1);
        const int plain_result = referenceSolve(plain.svm, 1);
        EXPECT_EQ(folded_result, plain_result) << "seed " << c.seed;
        EXPECT_EQ(folded.svm.iteration, plain.svm.iteration) << "seed " << c.seed;
        EXPECT_EQ(folded.svm.active_count, plain.svm.active_count) << "seed " << c.seed;
        EXPECT_EQ(folded.svm.unshrink_count, plain.svm.unshrink_count) << "seed " << c.seed;
        EXPECT_EQ(folded.arrays->alpha, plain.arrays->alpha) << "seed " << c.seed;
        EXPECT_EQ(folded.arrays->gradient, plain.arrays->gradient) << "seed " << c.seed;
        if (plain.svm.active_count < c.count || plain.svm.unshrink_count > 0)
            ++shrinking_cases;
    }
    // The problems must reach the shrunk paths, or the comparison shows little.
    EXPECT_GE(shrinking_cases, 3);
}

}  // namespace
