// Properties every converged training must have, on a table of random
// problems: the optimality conditions hold to the stopping tolerance, every
// multiplier lies within its bounds, the equality constraint holds, and the
// model is the linear function that the model writer's weights describe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel.h"
#include "standard_svm.h"
#include "test_support.h"

namespace {

// One random problem of the table: its size, whether a hyperplane separates
// its two classes, the upper bound C of its training, and the seed it is
// drawn from.
struct ProblemShape {
    int examples;
    int dims;
    bool separable;
    double C;
    unsigned seed;
};

struct Problem {
    std::vector<std::vector<double>> x;
    std::vector<double*> rows;
    std::vector<double> labels;
};

// Separable: labels from a random hyperplane, every point pushed off it.
// Not separable: two overlapping clouds with a share of labels flipped.
Problem makeProblem(const ProblemShape& shape)
{
    std::mt19937 random(shape.seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Problem p;
    std::vector<double> direction(static_cast<size_t>(shape.dims));
    double norm = 0;
    for (double& d : direction) {
        d = normal(random);
        norm += d * d;
    }
    norm = std::sqrt(norm);
    for (double& d : direction)
        d /= norm;
    for (int e = 0; e < shape.examples; ++e) {
        std::vector<double> x(static_cast<size_t>(shape.dims));
        for (double& v : x)
            v = normal(random);
        double side = 0;
        for (int d = 0; d < shape.dims; ++d)
            side += x[d] * direction[d];
        double label = e % 2 == 0 ? 1.0 : -1.0;  // both classes always present
        double shift;
        if (shape.separable)
            shift = label * 0.5 - side + label * std::fabs(normal(random));  // at least 0.5 away
        else
            shift = label * 0.3;
        for (int d = 0; d < shape.dims; ++d)
            x[d] += shift * direction[d];
        if (!shape.separable && uniform(random) < 0.15)
            label = -label;
        p.x.push_back(std::move(x));
        p.labels.push_back(label);
    }
    for (auto& x : p.x)
        p.rows.push_back(x.data());
    return p;
}

double dot(const std::vector<double>& a, const double* b)
{
    double sum = 0;
    for (size_t d = 0; d < a.size(); ++d)
        sum += a[d] * b[d];
    return sum;
}

class SolverPropertyTest : public ::testing::TestWithParam<ProblemShape> {};

TEST_P(SolverPropertyTest, ConvergedTrainingSatisfiesTheOptimalityConditions)
{
    const ProblemShape shape = GetParam();
    Problem p = makeProblem(shape);
    StandardSVM svm;
    svm.C = shape.C;
    DotKernel kernel(&svm);
    ASSERT_EQ(
        svm.train(p.rows.data(), nullptr, p.labels.data(), shape.examples, shape.dims, 10), 0);
    const int n = shape.examples;

    // Multipliers within [0, C] and the equality constraint.  The second
    // multiplier of a pair step is kept feasible by the range of the first,
    // not clipped, so it may pass a bound by rounding; it then stays within
    // eps_bornes of it and counts as at that bound.
    double balance = 0;
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(svm.alpha[k], -svm.eps_bornes) << k;
        EXPECT_LE(svm.alpha[k], shape.C + svm.eps_bornes) << k;
        if (svm.alpha[k] < 0 || svm.alpha[k] > shape.C) {
            EXPECT_NE(svm.status[k], 3) << k;
        }
        balance += p.labels[k] * svm.alpha[k];
    }
    EXPECT_NEAR(balance, 0.0, 1e-9 * shape.C * n);

    // The gradient recomputed from scratch: the solver's running gradient
    // agrees with it on the variables it still updates, and no pair of
    // variables, shrunk ones included, violates by eps_fin or more.
    std::vector<double> gradient(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        double g = -1;
        for (int j = 0; j < n; ++j)
            g += p.labels[k] * p.labels[j] * kernel.eval(k, j) * svm.alpha[j];
        gradient[k] = g;
    }
    double largest = -std::numeric_limits<double>::infinity();
    double smallest = std::numeric_limits<double>::infinity();
    for (int a = 0; a < svm.active_count; ++a) {
        const int k = svm.active_index[a];
        EXPECT_NEAR(svm.gradient[k], gradient[k], 1e-7 * (1 + std::fabs(gradient[k]))) << k;
    }
    for (int k = 0; k < n; ++k) {
        const double yg = -p.labels[k] * gradient[k];
        const bool may_grow = svm.alpha[k] < shape.C - svm.eps_bornes;
        const bool may_shrink = svm.alpha[k] > svm.eps_bornes;
        // -y_k G_k may rise when alpha_k can move in the direction of y_k.
        if ((p.labels[k] > 0 && may_grow) || (p.labels[k] < 0 && may_shrink))
            largest = std::max(largest, yg);
        if ((p.labels[k] > 0 && may_shrink) || (p.labels[k] < 0 && may_grow))
            smallest = std::min(smallest, yg);
    }
    EXPECT_LT(largest - smallest, svm.eps_fin + 1e-9);

    // The decision function is dot(w, x) + bias with the writer's weights.
    testing_support::ScratchDir scratch;
    double* weights = nullptr;
    double bias = 0;
    ASSERT_EQ(svm.saveModel(scratch.file("property.model"), &weights, &bias), 0);
    ASSERT_NE(weights, nullptr);
    std::vector<double> w(weights, weights + shape.dims);
    std::free(weights);  // the writer hands out a zero-filled calloc block
    EXPECT_EQ(bias, svm.bias);
    for (int e = 0; e < n; ++e) {
        const double value = svm.decisionValue(p.rows[e]);
        const double linear = dot(w, p.rows[e]) + bias;
        EXPECT_NEAR(value, linear, 1e-9 * (1 + std::fabs(value))) << "example " << e;
    }
    if (shape.separable) {
        for (int e = 0; e < n; ++e)
            EXPECT_GT(p.labels[e] * svm.decisionValue(p.rows[e]), 0.0) << "example " << e;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomProblems, SolverPropertyTest,
                         ::testing::Values(ProblemShape{10, 5, true, 100, 1},
                                           ProblemShape{10, 2000, true, 100, 2},
                                           ProblemShape{12, 5, false, 100, 3},
                                           ProblemShape{40, 60, false, 100, 4},
                                           ProblemShape{64, 300, true, 100, 5},
                                           ProblemShape{90, 8, false, 1, 6},
                                           ProblemShape{120, 5, false, 100, 7},
                                           ProblemShape{150, 20, false, 10, 8},
                                           ProblemShape{150, 2000, true, 100, 9},
                                           ProblemShape{150, 12, false, 100, 10}),
                         [](const ::testing::TestParamInfo<ProblemShape>& info) {
                             const ProblemShape& shape = info.param;
                             return std::to_string(shape.examples) + "x"
                                    + std::to_string(shape.dims)
                                    + (shape.separable ? "_separable" : "_overlapping") + "_C"
                                    + std::to_string(static_cast<int>(shape.C));
                         });

}  // namespace
