/*
 * Tests a support vector machine solver through its fields: small trainings with answers that can
 * be worked out by hand, the pair step alone, regression, release of memory, and calls that end
 * the process. The training tests build a TrainingSet, then a solver, then a kernel on the
 * solver's address, and call train, which returns 0 for a usable model and 17 or 22 when there is
 * none. The set comes first so that it outlives the solver that uses its pointers. Other tests
 * fill the fields by hand to reach solvePair or decisionValue without training.
 */
#include "standard_svm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "kernel.h"
#include "user_kernel.h"

namespace {

// Examples, targets and row pointers that outlive the solver's use of them.
struct TrainingSet {
    std::vector<std::vector<double>> examples;
    // These point into the inner vectors of examples, so those must not be resized, and a copied
    // set would still point at the source's data.
    std::vector<double*> rows;
    std::vector<double> targets;

    TrainingSet(std::vector<std::vector<double>> values, std::vector<double> target_values)
        : examples(std::move(values)), targets(std::move(target_values))
    {
        for (auto& e : examples)
            rows.push_back(e.data());
    }
    int count() const { return static_cast<int>(examples.size()); }
    int dim() const { return examples.empty() ? 0 : static_cast<int>(examples[0].size()); }
    int train(StandardSVM& svm, int max_iter_millions = 10)
    {
        return svm.train(rows.data(), nullptr, targets.data(), count(), dim(), max_iter_millions);
    }
};

double sumOfLabelsTimesAlpha(const StandardSVM& svm)
{
    double sum = 0;
    for (int k = 0; k < svm.variable_count; ++k)
        sum += svm.labels[k] * svm.alpha[k];
    return sum;
}

TEST(StandardSvmTest, TwoPointsGiveTheMaximalMargin)
{
    // The kernel values are 1, 1 and -1, so eta is 1 + 1 + 2 = 4. Both gradients start at -1, a
    // violation of 2, so one step moves each multiplier by 2 / 4 = 0.5 and brings both gradients
    // to 0. The weight is then 0.5 * 1 - 0.5 * -1 = 1 with bias 0, so the decision value equals x.
    TrainingSet set({{1.0}, {-1.0}}, {1, -1});
    StandardSVM svm;
    DotKernel kernel(&svm);
    ASSERT_EQ(set.train(svm), 0);
    EXPECT_TRUE(svm.model_ready);
    EXPECT_TRUE(svm.training_allocated);
    EXPECT_EQ(svm.iteration, 1);
    EXPECT_EQ(svm.alpha[0], 0.5);
    EXPECT_EQ(svm.alpha[1], 0.5);
    EXPECT_EQ(svm.bias, 0.0);
    EXPECT_EQ(svm.support_count, 2);
    EXPECT_EQ(svm.bound_support_count, 0);
    EXPECT_EQ(svm.support_index[0], 0);
    EXPECT_EQ(svm.support_index[1], 1);
    EXPECT_EQ(svm.support_coef[0], 0.5);
    EXPECT_EQ(svm.support_coef[1], -0.5);
    double x[] = {3.0};
    EXPECT_EQ(svm.decisionValue(x), 3.0);
    SparseEntry sparse_x[] = {{0, -2.0}, {-1, 0.0}};
    EXPECT_EQ(svm.decisionValueSparse(sparse_x), -2.0);
}

TEST(StandardSvmTest, TrainingsWithoutAFreeMultiplierFail)
{
    // With equal labels the equality constraint holds every multiplier at 0, so no step is taken.
    // For points 1 and -1 with C at 0.5, the best value of 0.5 is itself the bound, so nothing is
    // left strictly between 0 and C.
    struct Case {
        const char* what;
        std::vector<std::vector<double>> examples;
        std::vector<double> labels;
        double C;
        int iterations;
    } cases[] = {
        {"all labels +1", {{1.0}, {2.0}, {3.0}}, {1, 1, 1}, 100, 0},
        {"all labels -1", {{1.0}, {2.0}}, {-1, -1}, 100, 0},
        {"both multipliers end at C", {{1.0}, {-1.0}}, {1, -1}, 0.5, 1},
        {"identical examples, opposite labels", {{2.0, 1.0}, {2.0, 1.0}}, {1, -1}, 100, 1},
    };
    for (Case& c : cases) {
        TrainingSet set(c.examples, c.labels);
        StandardSVM svm;
        svm.C = c.C;
        DotKernel kernel(&svm);
        EXPECT_EQ(set.train(svm), 22) << c.what;
        EXPECT_FALSE(svm.model_ready) << c.what;
        // A failed training keeps its arrays, which is why alpha can still be summed below.
        EXPECT_TRUE(svm.training_allocated) << c.what;
        EXPECT_EQ(svm.iteration, c.iterations) << c.what;
        EXPECT_EQ(sumOfLabelsTimesAlpha(svm), 0.0) << c.what;
    }
}

TEST(StandardSvmTest, FlatPairMovesToAnEndOfItsRange)
{
    // Identical examples with opposite labels: eta is 0, and the first pair
    // step takes the second variable's multiplier straight to C.
    TrainingSet set({{2.0, 1.0}, {2.0, 1.0}}, {1, -1});
    // The constraint keeps the two multipliers equal, and with eta 0 the objective along that line
    // is -2 times their value, so it falls all the way to C = 3.
    StandardSVM svm;
    svm.C = 3;
    DotKernel kernel(&svm);
    EXPECT_EQ(set.train(svm), 22);
    EXPECT_EQ(svm.alpha[0], 3.0);
    EXPECT_EQ(svm.alpha[1], 3.0);
    EXPECT_EQ(svm.status[0], 2);
    EXPECT_EQ(svm.status[1], 2);
}

// The pair step on hand-made rows.  Variables 0 and 1 are the pair (i, j).
TEST(StandardSvmTest, PairStepClipsToTheFeasibleRange)
{
    const double nan = std::nan("");
    // In "same sign, inside", eta is 2 + 1 - 2 * 0.5 = 2 and the step is (0 + 0.25) / 2 = 0.125,
    // giving 0.375 and 0.125. With g_i at -1 the step is 0.5, past the range of 0 to 0.5 that the
    // fixed sum allows, so it is clipped. In the results, status 1 goes with a multiplier of 0, 2
    // with C and 3 with a value between.
    struct Case {
        const char* what;
        double label_i, label_j, a, b, g_i, g_j, q_ii, q_ij, q_jj, C;
        double alpha_i, alpha_j;
        char status_i, status_j;
    } cases[] = {
        {"same sign, clipped to H", 1, 1, 0.25, 0.25, -1, 0, 2, 0.5, 1, 1, 0.5, 0.0, 3, 1},
        {"same sign, inside", 1, 1, 0.25, 0.25, -0.25, 0, 2, 0.5, 1, 1, 0.375, 0.125, 3, 3},
        {"same sign, clipped to L", 1, 1, 0.25, 0.25, 1, 0, 2, 0.5, 1, 1, 0.0, 0.5, 1, 3},
        {"same sign, range cut by C", 1, 1, 0.75, 0.75, -1, 0, 2, 0.5, 1, 1, 1.0, 0.5, 2, 3},
        {"opposite signs, clipped to H", -1, 1, 0.25, 0.5, -1, -1, 1, 0.5, 1, 1, 0.75, 1.0, 3, 2},
        {"opposite signs, clipped to L", -1, 1, 0.75, 0.5, 1, 1, 1, 0.5, 1, 1, 0.25, 0.0, 3, 1},
        {"eta 0, slope down", 1, 1, 0.25, 0.25, -1, -0.5, 1, 1, 1, 1, 0.5, 0.0, 3, 1},
        {"eta 0, slope up", 1, 1, 0.25, 0.25, 1, 0.5, 1, 1, 1, 1, 0.0, 0.5, 1, 3},
        {"eta negative", -1, 1, 0.0, 0.0, -1, -1, 0, 1, 0, 2, 2.0, 2.0, 2, 2},
        {"eta not a number", 1, 1, 0.25, 0.25, 1, 0.5, nan, 0, 1, 1, 0.0, 0.5, 1, 3},
    };
    for (const Case& c : cases) {
        StandardSVM svm;
        svm.C = c.C;
        double labels[] = {c.label_i, c.label_j};
        double alpha[] = {c.a, c.b};
        double gradient[] = {c.g_i, c.g_j};
        double upper[] = {c.C, c.C};
        char status[] = {0, 0};
        // Q rows carry the labels: Q_ij = label_i * label_j * K_ij.
        double row_i[] = {c.q_ii, c.label_i * c.label_j * c.q_ij};
        double row_j[] = {c.label_i * c.label_j * c.q_ij, c.q_jj};
        // The solver is declared before these stack arrays and so destroyed after them; its
        // destructor must neither free nor read them.
        svm.labels = labels;
        svm.alpha = alpha;
        svm.gradient = gradient;
        svm.upper_bound = upper;
        svm.status = status;
        svm.row_i = row_i;
        svm.row_j = row_j;
        // solvePair runs here without the training loop, so the test supplies the multipliers from
        // before the step, equal to those in alpha.
        svm.alpha_i_old = c.a;
        svm.alpha_j_old = c.b;
        svm.solvePair(0, 1);
        EXPECT_EQ(alpha[0], c.alpha_i) << c.what;
        EXPECT_EQ(alpha[1], c.alpha_j) << c.what;
        EXPECT_EQ(labels[0] * alpha[0] + labels[1] * alpha[1], labels[0] * c.a + labels[1] * c.b)
            << c.what;
        EXPECT_EQ(status[0], c.status_i) << c.what;
        EXPECT_EQ(status[1], c.status_j) << c.what;
    }
}

// Overlapping classes in one dimension: the stray example ends at C.
TEST(StandardSvmTest, SupportVectorsAreCountedWithStrictTolerances)
{
    TrainingSet set({{1.0}, {2.0}, {-1.0}, {1.5}, {-2.0}, {3.0}}, {1, 1, -1, -1, -1, 1});
    const double eps_values[] = {1e-12, 0.0};
    for (double eps : eps_values) {
        StandardSVM svm;
        svm.C = 0.5;
        svm.eps_bornes = eps;
        DotKernel kernel(&svm);
        ASSERT_EQ(set.train(svm), 0);
        int expected_support = 0;
        int expected_bound = 0;
        // Walks the solver's support arrays alongside k, so the checks also demand ascending
        // variable order. ASSERT_LT stops the test before a read past their end.
        int s = 0;
        for (int k = 0; k < svm.variable_count; ++k) {
            EXPECT_GE(svm.alpha[k], 0.0);
            EXPECT_LE(svm.alpha[k], 0.5);
            if (svm.alpha[k] > eps) {
                ++expected_support;
                // With eps 1e-12 a multiplier of exactly 0.5 passes this test; with eps 0 it does
                // not, since 0.5 > 0.5 is false.
                if (svm.alpha[k] > 0.5 - eps)
                    ++expected_bound;
                ASSERT_LT(s, svm.support_count);
                EXPECT_EQ(svm.support_index[s], k);
                EXPECT_EQ(svm.support_coef[s], svm.alpha[k] * svm.labels[k]);
                ++s;
            }
        }
        EXPECT_EQ(svm.support_count, expected_support);
        EXPECT_EQ(svm.bound_support_count, expected_bound);
        EXPECT_EQ(svm.alpha[3], 0.5);  // the stray example sits at C exactly
        if (eps == 0.0) {
            // A multiplier of exactly 0 is no support vector, and one of
            // exactly C is one but not counted at the bound.
            EXPECT_EQ(svm.alpha[5], 0.0);
            EXPECT_EQ(svm.bound_support_count, 0);
        } else {
            EXPECT_GE(svm.bound_support_count, 1);
        }
    }
}

TEST(StandardSvmTest, RegressionKeepsTheTrainingPointsInsideTheTube)
{
    // The line f(x) = x misses no target by more than about 0.2, so a fit with every point inside
    // the 0.25 tube exists.
    TrainingSet set({{0.0}, {1.0}, {2.0}, {3.0}, {4.0}}, {0.1, 1.2, 1.9, 3.2, 3.9});
    StandardSVM svm;
    ASSERT_EQ(svm.setOption("regression_mode", "1"), 0);
    svm.C = 10;
    svm.eps_regression = 0.25;
    svm.eps_fin = 1e-6;
    DotKernel kernel(&svm);
    ASSERT_EQ(set.train(svm), 0);
    // Each example gives two variables; the label checks at 4 and 5 sit on the border between the
    // +1 half and the -1 half.
    EXPECT_EQ(svm.variable_count, 10);
    EXPECT_EQ(svm.example_count, 5);
    EXPECT_NE(svm.labels, set.targets.data());
    EXPECT_EQ(svm.labels[4], 1.0);
    EXPECT_EQ(svm.labels[5], -1.0);
    for (int s = 0; s < svm.support_count; ++s) {
        const int k = svm.support_index[s];
        // The sign is the opposite of label times alpha, unlike in classification.
        EXPECT_EQ(svm.support_coef[s], k < 5 ? -svm.alpha[k] : svm.alpha[k]);
    }
    for (int e = 0; e < set.count(); ++e) {
        const double f = svm.decisionValue(set.rows[e]);
        EXPECT_LE(std::fabs(f - set.targets[e]), 0.25 + 1e-4) << e;
    }
    // The caller's targets are untouched by the release of the solver's labels.
    svm.clear();
    EXPECT_EQ(set.targets[3], 3.2);
    EXPECT_EQ(svm.owned_labels, nullptr);
}

TEST(StandardSvmTest, RetrainingReplacesTheModel)
{
    TrainingSet first({{1.0}, {-1.0}}, {1, -1});
    TrainingSet second({{2.0, 0.0}, {0.0, 2.0}, {-2.0, 0.0}}, {1, 1, -1});
    StandardSVM svm;
    DotKernel kernel(&svm);
    ASSERT_EQ(first.train(svm), 0);
    // There is no clear in between: train itself has to replace the first model, whose sizes
    // differ.
    ASSERT_EQ(second.train(svm), 0);
    EXPECT_EQ(svm.example_count, 3);
    EXPECT_EQ(svm.input_dim, 2);
    double x[] = {1.0, 0.0};
    EXPECT_GT(svm.decisionValue(x), 0.0);
    // A regression flag set after a classification does not make the
    // release take the caller's labels for the solver's own.
    ASSERT_EQ(svm.setOption("regression_mode", "1"), 0);
    svm.clear();
    svm.clear();
    EXPECT_EQ(second.targets[2], -1.0);
    EXPECT_FALSE(svm.training_allocated);
    EXPECT_FALSE(svm.model_ready);
}

TEST(StandardSvmTest, TrainingWithoutAKernelIsRefused)
{
    TrainingSet set({{1.0}, {-1.0}}, {1, -1});
    StandardSVM svm;
    EXPECT_EQ(set.train(svm), 17);
    // A kernel the solver built itself goes with the model it came with.
    svm.owned_kernel = new GaussianKernel(&svm);
    // train drops the owned kernel before it looks for one, so this call is refused just like the
    // one without any kernel.
    EXPECT_EQ(set.train(svm), 17);
    EXPECT_EQ(svm.kernel, nullptr);
    EXPECT_EQ(svm.owned_kernel, nullptr);
}

// A model as the reader leaves it: its own kernel and example rows.
void holdOwnedModel(StandardSVM& svm, bool sparse)
{
    // The middle row is all zeros, so its sparse form is the terminator alone. The first becomes
    // (0, 1.0), (2, -2.0), (-1, 0.0).
    const std::vector<std::vector<double>> values = {{1.0, 0.0, -2.0}, {0.0, 0.0, 0.0}, {0.5, 3.0, 0.0}};
    const double coef[] = {0.75, -0.5, 0.25};
    svm.support_count = 3;
    svm.example_count = 3;
    svm.variable_count = 3;
    svm.input_dim = 3;
    svm.bias = -0.125;
    svm.support_index = new int[3];
    svm.support_coef = new double[3];
    svm.owned_row_count = 3;
    svm.sparse_mode = sparse;
    if (sparse) {
        // The owned and the working pointer name the same array; the owned one marks the rows as
        // the solver's to release.
        svm.owned_sparse_rows = new SparseEntry*[3]();
        svm.sparse_rows = svm.owned_sparse_rows;
    } else {
        svm.owned_dense_rows = new double*[3]();
        svm.dense_rows = svm.owned_dense_rows;
    }
    for (int s = 0; s < 3; ++s) {
        svm.support_index[s] = s;
        svm.support_coef[s] = coef[s];
        if (sparse) {
            std::vector<SparseEntry> entries;
            for (int d = 0; d < 3; ++d)
                if (values[s][d] != 0.0)
                    entries.push_back(SparseEntry{d, values[s][d]});
            entries.push_back(SparseEntry{-1, 0.0});
            svm.sparse_rows[s] = new SparseEntry[entries.size()];
            std::copy(entries.begin(), entries.end(), svm.sparse_rows[s]);
        } else {
            svm.dense_rows[s] = new double[3];
            std::copy(values[s].begin(), values[s].end(), svm.dense_rows[s]);
        }
    }
    svm.owned_kernel = new UserKernel(&svm);
    svm.owned_kernel->prepare();
    svm.model_ready = true;
}

TEST(StandardSvmTest, SparseAndDenseModelsGiveTheSameDecisionValues)
{
    StandardSVM dense_model;
    StandardSVM sparse_model;
    holdOwnedModel(dense_model, false);
    holdOwnedModel(sparse_model, true);
    double xs[][3] = {{1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {-4.0, 0.5, 1.0}};
    for (auto& x : xs) {
        // Dense rows with dense input are the reference. The sparse model must match exactly,
        // while dense rows with sparse input may differ by the 4 units in the last place that
        // EXPECT_DOUBLE_EQ allows.
        const double expected = dense_model.decisionValue(x);
        EXPECT_EQ(sparse_model.decisionValue(x), expected);
        std::vector<SparseEntry> sparse_x;
        for (int d = 0; d < 3; ++d)
            if (x[d] != 0.0)
                sparse_x.push_back(SparseEntry{d, x[d]});
        sparse_x.push_back(SparseEntry{-1, 0.0});
        EXPECT_EQ(sparse_model.decisionValueSparse(sparse_x.data()), expected);
        EXPECT_DOUBLE_EQ(dense_model.decisionValueSparse(sparse_x.data()), expected);
    }
    // Released with the solver (checked by the leak checker).
    sparse_model.clear();
    EXPECT_EQ(sparse_model.sparse_rows, nullptr);
    EXPECT_EQ(sparse_model.kernel, nullptr);
    EXPECT_EQ(sparse_model.support_count, 0);
}

TEST(StandardSvmTest, ModelWithoutSupportVectorsGivesTheBias)
{
    StandardSVM svm;
    DotKernel kernel(&svm);
    // Set by hand, because decisionValue ends the process when no model is ready. No support
    // vector was added, so the bias alone remains.
    svm.model_ready = true;
    svm.bias = 0.25;
    double x[] = {9.0};
    EXPECT_EQ(svm.decisionValue(x), 0.25);
    svm.model_ready = false;
}

TEST(StandardSvmDeathTest, DecisionValueWithoutAModelEndsTheProcess)
{
    // EXPECT_EXIT runs the block in a child process and matches its stderr. dup2 sends the child's
    // stdout there too, so a message printed on either is seen; it must begin with a dollar sign
    // and a space.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            StandardSVM svm;
            double x[] = {1.0};
            svm.decisionValue(x);
        },
        ::testing::ExitedWithCode(23), "^\\$ ");
    // The sparse input is just a terminator, a well-formed empty row, so the missing model is what
    // ends the call.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            StandardSVM svm;
            SparseEntry x[1];
            x[0].index = -1;
            svm.decisionValueSparse(x);
        },
        ::testing::ExitedWithCode(23), "^\\$ ");
}

TEST(StandardSvmDeathTest, TrainingOnNoExamplesEndsAtTheCache)
{
    // With no examples train ends the process with code 14 instead of returning an error, so this
    // too needs a child process.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            StandardSVM svm;
            DotKernel kernel(&svm);
            double targets[1] = {1.0};
            svm.train(nullptr, nullptr, targets, 0, 5, 10);
        },
        ::testing::ExitedWithCode(14), "^\\$ ");
}

}  // namespace
