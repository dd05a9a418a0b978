/*
 * Checks the kernel functions (dot, polynomial, Gaussian, sigmoid and user) against values worked
 * out by hand or by a second route through the same kernels. A test fills a solver with dense or
 * sparse examples, builds kernels on that solver's address and asks for values between two held
 * examples or between an outside vector and a held one. The kernels read the examples through the
 * solver, so new rows show up in kernels already built, while stored norms change only when
 * prepare() runs again. Exact comparisons are used where rounding must not differ, tolerant ones
 * elsewhere.
 */
#include "kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "standard_svm.h"
#include "user_kernel.h"

namespace {

// A solver holding a few examples, dense or sparse, for the kernels to read.
struct HeldExamples {
    // The solver gets raw pointers into the vectors below, so this object has to outlive every
    // evaluation, and a copy of it would still point at the original's rows.
    StandardSVM svm;
    std::vector<std::vector<double>> dense;
    std::vector<std::vector<SparseEntry>> sparse;
    std::vector<double*> dense_pointers;
    std::vector<SparseEntry*> sparse_pointers;

    // Replaces any dense rows held before. The pointer table is rebuilt each time because the old
    // entries refer to buffers of the previous rows, and the example count follows the new number
    // of rows.
    void holdDense(std::vector<std::vector<double>> rows, int dim)
    {
        dense = std::move(rows);
        dense_pointers.clear();
        for (auto& row : dense)
            dense_pointers.push_back(row.data());
        svm.sparse_mode = false;
        svm.dense_rows = dense_pointers.data();
        svm.input_dim = dim;
        svm.example_count = static_cast<int>(dense.size());
    }

    // Each row is given without its terminator.
    void holdSparse(std::vector<std::vector<SparseEntry>> rows, int dim)
    {
        sparse = std::move(rows);
        sparse_pointers.clear();
        for (auto& row : sparse) {
            // The terminator goes in before the address is taken, since push_back may move the row
            // to a new buffer and leave an earlier pointer dangling. An empty row becomes a lone
            // terminator.
            row.push_back(SparseEntry{-1, 0.0});
            sparse_pointers.push_back(row.data());
        }
        svm.sparse_mode = true;
        svm.sparse_rows = sparse_pointers.data();
        svm.input_dim = dim;
        svm.example_count = static_cast<int>(sparse.size());
    }
};

// Builds an outside vector in the form evalSparse() reads: the index -1 marks the end, as no
// length is passed along. The caller must keep the result alive while its data() is in use.
std::vector<SparseEntry> terminated(std::vector<SparseEntry> entries)
{
    entries.push_back(SparseEntry{-1, 0.0});
    return entries;
}

// Comparing raw bits is stricter than ==, which treats 0.0 and -0.0 as equal. memcpy reads the
// representation without breaking the aliasing rules.
uint64_t bits(double value)
{
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

// Building a kernel stores its address in the solver, and there is one slot, so a later kernel
// displaces the earlier one. The type numbers are fixed per class and do not depend on the order
// of construction.
TEST(KernelTest, ConstructionRegistersTheLastKernelBuilt)
{
    StandardSVM svm;
    EXPECT_EQ(svm.kernel, nullptr);
    DotKernel first(&svm);
    EXPECT_EQ(svm.kernel, &first);
    GaussianKernel second(&svm);
    EXPECT_EQ(svm.kernel, &second);
    EXPECT_EQ(first.kernel_type, 0);
    EXPECT_EQ(second.kernel_type, 2);
    EXPECT_EQ(PolynomialKernel(&svm).kernel_type, 1);
    EXPECT_EQ(SigmoidKernel(&svm).kernel_type, 3);
    EXPECT_EQ(UserKernel(&svm).kernel_type, 4);
}

TEST(KernelTest, SparseDotProductMergesCommonIndices)
{
    HeldExamples held;
    // Examples 0 and 1 share only index 4, so their product is 3 * 5 = 15. Indices 1 and 7 have no
    // partner and add nothing.
    held.holdSparse({{{1, 2.0}, {4, 3.0}}, {{4, 5.0}, {7, 1.0}}, {{2, 9.0}, {3, 1.0}}, {}}, 8);
    DotKernel kernel(&held.svm);
    EXPECT_EQ(kernel.eval(0, 1), 15.0);
    EXPECT_EQ(kernel.eval(0, 2), 0.0);   // no common index
    EXPECT_EQ(kernel.eval(3, 0), 0.0);   // empty vector
    std::vector<SparseEntry> x = terminated({{4, 5.0}, {7, 1.0}});
    EXPECT_EQ(kernel.evalSparse(x.data(), 0), 15.0);
}

TEST(KernelTest, KernelValuesOnDenseExamples)
{
    HeldExamples held;
    held.holdDense({{1.0, 2.0, -1.0}, {0.5, 0.0, 4.0}}, 3);
    const double d = 1.0 * 0.5 + 2.0 * 0.0 + -1.0 * 4.0;  // -3.5
    // Squared differences per coordinate: (1 - 0.5)^2, (2 - 0)^2 and (-1 - 4)^2, 29.25 in total.
    const double dist = 0.25 + 4.0 + 25.0;
    // Equal to example 1, so evalDense(x, 0) must agree with eval(0, 1).
    std::vector<double> x = {0.5, 0.0, 4.0};

    DotKernel dot(&held.svm);
    EXPECT_EQ(dot.eval(0, 1), d);
    EXPECT_EQ(dot.evalDense(x.data(), 0), d);

    PolynomialKernel poly(&held.svm);
    EXPECT_DOUBLE_EQ(poly.eval(0, 1), (d + 1) * (d + 1));
    poly.setParameters(3, 0.5, 2.0);
    EXPECT_DOUBLE_EQ(poly.eval(0, 1), std::pow(0.5 * d + 2.0, 3));

    SigmoidKernel sigmoid(&held.svm);
    sigmoid.setParameters(0.1, -0.2);
    EXPECT_DOUBLE_EQ(sigmoid.eval(0, 1), std::tanh(0.1 * d - 0.2));
    EXPECT_DOUBLE_EQ(sigmoid.evalDense(x.data(), 0), std::tanh(0.1 * d - 0.2));

    GaussianKernel gauss(&held.svm);
    // prepare() fills the squared norms of the held examples, so it comes before values between
    // two of them are requested.
    gauss.prepare();
    // The default std of 10 gives gamma 1 / 10^2 = 0.01, hence the division by 100.
    EXPECT_DOUBLE_EQ(gauss.eval(0, 1), std::exp(-dist / 100.0));
    EXPECT_DOUBLE_EQ(gauss.evalDense(x.data(), 0), std::exp(-dist / 100.0));
    // An example is at distance 0 from itself, and exp(0) is exactly 1.
    EXPECT_EQ(gauss.eval(1, 1), 1.0);

    UserKernel user(&held.svm);
    user.prepare();
    // With the default parameter gamma is 1 / (2 * 10^2) = 0.005, so the same distance is divided
    // by 200, not 100.
    EXPECT_DOUBLE_EQ(user.eval(0, 1), std::exp(-dist / 200.0));
    EXPECT_DOUBLE_EQ(user.evalDense(x.data(), 0), std::exp(-dist / 200.0));
}

// The base is 2 * 3 + 1 = 7. Degrees of 1 and below return it unchanged, so degree 0 gives 7
// rather than 1, and -3 gives no reciprocal.
TEST(KernelTest, PolynomialDegreeOneOrLessGivesTheBaseItself)
{
    HeldExamples held;
    held.holdDense({{2.0}, {3.0}}, 1);
    PolynomialKernel poly(&held.svm);
    struct Case {
        int degree;
        double expected;
    } cases[] = {
        {2, 49.0},  // (6 + 1)^2 with the defaults
        {1, 7.0},
        {0, 7.0},
        {-3, 7.0},
        {3, 343.0},
    };
    for (const Case& c : cases) {
        poly.setParameters(c.degree, 1.0, 1.0);
        EXPECT_EQ(poly.eval(0, 1), c.expected) << "degree " << c.degree;
    }
}

// An index present in just one vector still adds its squared value to the distance. For the first
// pair that is 1 at index 1 plus 1 at index 2, so the result is exp(-0.01 * 2).
TEST(KernelTest, GaussianDistanceMergeCoversBothIndexSets)
{
    HeldExamples held;
    held.holdSparse({{{2, 1.0}}, {{0, 1.0}, {3, 2.0}, {9, -1.0}}}, 10);
    GaussianKernel gauss(&held.svm);
    std::vector<SparseEntry> x = terminated({{1, 1.0}});
    EXPECT_EQ(gauss.evalSparse(x.data(), 0), std::exp(-0.02));
    // Without prepare: outside vectors need no norms.
    std::vector<SparseEntry> y = terminated({{3, 1.0}, {5, 2.0}});
    // The terms belong to indices 0, 3, 5 and 9. Only index 3 is shared, giving (1 - 2)^2 = 1, and
    // the sum is 7.
    EXPECT_DOUBLE_EQ(gauss.evalSparse(y.data(), 1), std::exp(-0.01 * (1 + 1 + 4 + 1)));
}

// With no coordinates the dot product and the distance are both 0, so the Gaussian and user
// kernels give exp(0) = 1 and the sigmoid is left with its default offset, tanh(1).
TEST(KernelTest, ZeroInputDimensionGivesZeroDotProducts)
{
    HeldExamples held;
    std::vector<double> none;
    held.holdDense({{}, {}}, 0);
    DotKernel dot(&held.svm);
    EXPECT_EQ(dot.eval(0, 1), 0.0);
    GaussianKernel gauss(&held.svm);
    gauss.prepare();
    EXPECT_EQ(gauss.eval(0, 1), 1.0);
    EXPECT_EQ(gauss.evalDense(none.data(), 1), 1.0);
    UserKernel user(&held.svm);
    user.prepare();
    EXPECT_EQ(user.eval(0, 1), 1.0);
    SigmoidKernel sigmoid(&held.svm);
    EXPECT_EQ(sigmoid.eval(0, 1), std::tanh(1.0));
}

// Setters keep values as given: the negative degree comes back as -4 although evaluation treats it
// like degree 1. The first reads, made before any setter, pin the defaults.
TEST(KernelTest, ParametersRoundTrip)
{
    StandardSVM svm;
    GaussianKernel gauss(&svm);
    double std_value = 0;
    gauss.getStd(&std_value);
    EXPECT_EQ(std_value, 10.0);
    EXPECT_EQ(gauss.gamma, 0.01);
    gauss.setStd(0.25);
    gauss.getStd(&std_value);
    EXPECT_DOUBLE_EQ(std_value, 0.25);

    PolynomialKernel poly(&svm);
    int degree = 0;
    double scale = 0, offset = 0;
    poly.getParameters(&degree, &scale, &offset);
    EXPECT_EQ(degree, 2);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(offset, 1.0);
    poly.setParameters(-4, 2.5, -0.125);
    poly.getParameters(&degree, &scale, &offset);
    EXPECT_EQ(degree, -4);
    EXPECT_EQ(scale, 2.5);
    EXPECT_EQ(offset, -0.125);

    SigmoidKernel sigmoid(&svm);
    sigmoid.getParameters(&scale, &offset);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(offset, 1.0);
    sigmoid.setParameters(3.0, -7.0);
    sigmoid.getParameters(&scale, &offset);
    EXPECT_EQ(scale, 3.0);
    EXPECT_EQ(offset, -7.0);

    UserKernel user(&svm);
    // The text is read as a leading number, with spaces before it skipped and words after it
    // ignored. Gamma is 1 / (2 * sigma^2), so 2.5 gives 1 / 12.5 = 0.08. Reading back prints six
    // significant digits, which shortens 0.1234567 to 0.123457.
    struct Case {
        const char* text;
        double gamma;
        const char* back;
    } cases[] = {
        {"10", 0.005, "10"},
        {"2.5", 0.08, "2.5"},
        {"0.1234567", 1 / (0.1234567 * (0.1234567 + 0.1234567)), "0.123457"},
        {"  4 and more", 1 / 32.0, "4"},
    };
    for (const Case& c : cases) {
        user.setParameter(c.text);
        // Compared exactly, so the table writes the third gamma as sigma * (sigma + sigma);
        // another grouping of the factors could round differently.
        EXPECT_EQ(user.gamma, c.gamma) << c.text;
        std::string text;
        user.getParameter(&text);
        EXPECT_EQ(text, c.back) << c.text;
    }
    user.setParameter("sigma");  // no leading number: sigma 0
    EXPECT_TRUE(std::isinf(user.gamma));
}

// The second set has three rows instead of two, so norms[2] exists only if prepare() sizes the
// array anew. The others change as well: norms[0] goes from 2 to 9, and norms[1] from 4 to 1.
TEST(KernelTest, SecondPrepareReplacesTheNorms)
{
    HeldExamples held;
    held.holdDense({{1.0, 1.0}, {2.0, 0.0}}, 2);
    GaussianKernel gauss(&held.svm);
    UserKernel user(&held.svm);
    EXPECT_FALSE(gauss.norms_ready);
    gauss.prepare();
    user.prepare();
    held.holdDense({{3.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}, 2);
    gauss.prepare();
    user.prepare();
    EXPECT_TRUE(gauss.norms_ready);
    EXPECT_EQ(gauss.norms[0], 9.0);
    EXPECT_EQ(gauss.norms[2], 2.0);
    EXPECT_EQ(user.norms[1], 1.0);
}

// The row evaluation of the linear kernel keeps several sums in flight; each
// must equal the one-at-a-time dot product bit for bit, for full rows and for
// active subsets whose length is no multiple of the block.
TEST(KernelTest, LinearRowMatchesSingleDotProductsBitForBit)
{
    // A fixed seed repeats the same values on each run with a given standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    // Blocks of twelve, then pairs, then a single sum: 41 = 3 * 12 + 2 * 2 + 1.
    const int count = 41;
    // Over 1001 rounded additions, a change in the order of summation would be likely to show in
    // the last bits.
    const int dim = 1001;
    std::vector<std::vector<double>> rows(count, std::vector<double>(dim));
    for (auto& row : rows)
        for (double& v : row)
            v = value(random);
    HeldExamples held;
    held.holdDense(rows, dim);
    DotKernel kernel(&held.svm);

    std::vector<double> full(count, -99.0);
    // A null index list means all examples from 0 to count - 1.
    kernel.evalRow(5, nullptr, count, full.data());
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(bits(full[k]), bits(kernel.eval(5, k))) << k;

    // Fifteen entries split into one block of 12, one pair and one single. They are in ascending
    // order, which the single cursor in the loop below relies on.
    std::vector<int> active = {0, 2, 3, 7, 8, 11, 12, 13, 19, 20, 21, 30, 36, 38, 40};
    // Sized by count and not by the subset, because results are stored under the example's own
    // number. The filler -99.0 reveals writes to entries outside the subset.
    std::vector<double> part(count, -99.0);
    kernel.evalRow(3, active.data(), static_cast<int>(active.size()), part.data());
    size_t next = 0;
    for (int k = 0; k < count; ++k) {
        if (next < active.size() && active[next] == k) {
            ASSERT_EQ(bits(part[k]), bits(kernel.eval(3, k))) << k;
            ++next;
        } else {
            ASSERT_EQ(part[k], -99.0) << "entry " << k << " is not to be filled";
        }
    }
}

// A sparse model evaluated at a dense vector (and a dense model at a sparse
// vector) gives what the dense form of both vectors gives.
TEST(KernelTest, MixedDenseAndSparseVectorsMatchTheDenseForm)
{
    const int dim = 6;
    std::vector<std::vector<double>> dense = {
        {0.0, 1.5, 0.0, -2.0, 0.0, 0.25}, {3.0, 0.0, 0.0, 0.0, 1.0, 0.0}, {0, 0, 0, 0, 0, 0}};
    std::vector<std::vector<SparseEntry>> sparse = {
        {{1, 1.5}, {3, -2.0}, {5, 0.25}}, {{0, 3.0}, {4, 1.0}}, {}};
    // Index 3 is zero here and absent from the sparse form. Against example 0 the dot product is
    // 1.5 * -0.5 + 0.25 * -1 = -1.
    std::vector<double> x = {1.0, -0.5, 2.0, 0.0, 4.0, -1.0};
    std::vector<SparseEntry> x_sparse =
        terminated({{0, 1.0}, {1, -0.5}, {2, 2.0}, {4, 4.0}, {5, -1.0}});

    HeldExamples dense_held;
    dense_held.holdDense(dense, dim);
    HeldExamples sparse_held;
    sparse_held.holdSparse(sparse, dim);

    // Bit equality is possible because the entries a sparse row omits would only add zeros; the
    // remaining terms must then be summed in the same order in each form.
    auto check = [&](Kernel& on_dense, Kernel& on_sparse, const char* name) {
        on_dense.prepare();
        on_sparse.prepare();
        for (int j = 0; j < 3; ++j) {
            const double expected = on_dense.evalDense(x.data(), j);
            EXPECT_EQ(bits(on_sparse.evalDense(x.data(), j)), bits(expected)) << name << " " << j;
            EXPECT_EQ(bits(on_dense.evalSparse(x_sparse.data(), j)), bits(expected))
                << name << " " << j;
        }
    };
    DotKernel d1(&dense_held.svm);
    DotKernel d2(&sparse_held.svm);
    check(d1, d2, "dot");
    PolynomialKernel p1(&dense_held.svm);
    PolynomialKernel p2(&sparse_held.svm);
    check(p1, p2, "polynomial");
    GaussianKernel g1(&dense_held.svm);
    GaussianKernel g2(&sparse_held.svm);
    check(g1, g2, "gaussian");
    SigmoidKernel s1(&dense_held.svm);
    SigmoidKernel s2(&sparse_held.svm);
    check(s1, s2, "sigmoid");
    UserKernel u1(&dense_held.svm);
    UserKernel u2(&sparse_held.svm);
    check(u1, u2, "user");
}

TEST(KernelTest, SparseRowIndicesOutsideTheDenseVectorAreNeverRead)
{
    HeldExamples held;
    // Only index 1 lies within the two dense values, giving 2 * 3 = 6. It follows the entry at -7,
    // so a negative index other than -1 must be skipped without ending the row.
    held.holdSparse({{{-7, 5.0}, {1, 2.0}, {6, 100.0}, {1000000, 3.0}}}, 2);
    std::vector<double> x = {1.0, 3.0};  // exactly input_dim values
    DotKernel dot(&held.svm);
    EXPECT_EQ(dot.evalDense(x.data(), 0), 6.0);
    GaussianKernel gauss(&held.svm);
    // Entries out of range are left out of the distance too: (1 - 0)^2 + (3 - 2)^2 = 2.
    EXPECT_EQ(gauss.evalDense(x.data(), 0), std::exp(-0.01 * (1.0 + 1.0)));
}

TEST(SparseVectorTest, LengthCountsEntriesBeforeTheTerminator)
{
    std::vector<SparseEntry> empty = terminated({});
    std::vector<SparseEntry> two = terminated({{3, 1.0}, {10, -2.0}});
    EXPECT_EQ(sparseLength(empty.data()), 0);
    EXPECT_EQ(sparseLength(two.data()), 2);
    // Twelve bytes leave no room for padding between a 4-byte index and an 8-byte value, so code
    // that depends on the entry layout must keep the type packed.
    EXPECT_EQ(sizeof(SparseEntry), 12u);
}

}  // namespace
