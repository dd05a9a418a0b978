#include "kernel_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kernel.h"
#include "standard_svm.h"

namespace {

std::uint64_t bits(double value)
{
    std::uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

// Loaded samples of rowLength values each.  The values spread over many
// magnitudes, so that a sum taken in another order or with a wider
// intermediate shows in the last bits; sample 1 is all zeros and sample 2
// all negative, so that a sum started from -0.0 instead of +0.0 shows too.
struct Loaded {
    std::vector<std::vector<double>> values;
    std::vector<double*> rows;

    Loaded(int samples, int rowLength, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
        std::uniform_int_distribution<int> exponent(-30, 30);
        values.assign(static_cast<size_t>(samples), std::vector<double>(rowLength));
        for (int s = 0; s < samples; ++s)
            for (double& v : values[s]) {
                v = std::ldexp(mantissa(random), exponent(random));
                if (s == 1)
                    v = 0.0;
                else if (s == 2)
                    v = -std::fabs(v);
            }
        for (auto& row : values)
            rows.push_back(row.data());
    }
};

// A solver holding `rows` as its examples over their first n values, as a
// training holds them.
struct Held {
    StandardSVM svm;
    Held(std::vector<double*>& rows, int n)
    {
        svm.dense_rows = rows.data();
        svm.input_dim = n;
        svm.example_count = static_cast<int>(rows.size());
        svm.variable_count = svm.example_count;
    }
};

struct Shape {
    int samples;
    int genes;      // summed into the matrix
    int rowLength;  // genes loaded; more than `genes` for a selection's first step
};

// Sample counts that fill no whole tile and none that fill every tile,
// gene counts on both sides of a block of 256, rows longer than the genes.
const Shape kShapes[] = {
    {1, 1, 1},     {2, 0, 3},       {3, 5, 5},       {5, 255, 255},  {8, 256, 300},
    {13, 257, 257}, {17, 513, 1000}, {30, 100, 12625}, {41, 1001, 1001},
};

TEST(KernelMatrix, HoldsEachDotProductSummedFromZeroInGeneOrder)
{
    for (const Shape& shape : kShapes) {
        Loaded loaded(shape.samples, shape.rowLength, 11u + static_cast<unsigned>(shape.genes));
        KernelMatrix matrix;
        ASSERT_EQ(0, computeKernelMatrix(loaded.rows.data(), shape.samples, shape.genes, &matrix));
        ASSERT_EQ(shape.samples, matrix.sampleCount);
        ASSERT_EQ(shape.genes, matrix.geneCount);
        for (int i = 0; i < shape.samples; ++i)
            for (int k = 0; k < shape.samples; ++k) {
                double sum = 0.0;
                for (int d = 0; d < shape.genes; ++d)
                    sum += loaded.rows[i][d] * loaded.rows[k][d];
                ASSERT_EQ(bits(sum), bits(matrix.values[i * shape.samples + k]))
                    << shape.samples << "x" << shape.genes << " at " << i << "," << k;
            }
        releaseKernelMatrix(&matrix);
        EXPECT_EQ(nullptr, matrix.values);
        EXPECT_EQ(0, matrix.sampleCount);
    }
}

// What a training through the matrix reads in place of the rows it would
// compute: every full row, a row of an active subset, and single values, for
// all samples and for leave-one-out cases of the first, a middle and the
// last sample, on the case's own rows.
TEST(KernelMatrix, ServesTheKernelRowsItReplacesBitForBit)
{
    for (const Shape& shape : kShapes) {
        Loaded loaded(shape.samples, shape.rowLength, 5u + static_cast<unsigned>(shape.samples));
        KernelMatrix matrix;
        ASSERT_EQ(0, computeKernelMatrix(loaded.rows.data(), shape.samples, shape.genes, &matrix));
        std::vector<int> heldOuts = {-1, 0, shape.samples / 2, shape.samples - 1};
        for (int heldOut : heldOuts) {
            std::vector<std::vector<double>> copies;
            for (int s = 0; s < shape.samples; ++s)
                if (s != heldOut)
                    copies.push_back(loaded.values[s]);
            std::vector<double*> caseRows;
            for (auto& row : copies)
                caseRows.push_back(row.data());
            const int count = static_cast<int>(caseRows.size());
            if (count == 0)
                continue;
            Held held(caseRows, shape.genes);
            DotKernel summed(&held.svm);
            DotKernel served(&held.svm);
            PrecomputedDots dots;
            dots.values = matrix.values;
            dots.stride = matrix.sampleCount;
            dots.skipped = heldOut;
            served.servePrecomputed(dots);

            std::vector<int> active;
            for (int k = count - 1; k >= 0; k -= 2)
                active.insert(active.begin(), k);
            for (int i = 0; i < count; ++i) {
                std::vector<double> want(count, -7.0), got(count, -7.0);
                summed.evalRow(i, nullptr, count, want.data());
                served.evalRow(i, nullptr, count, got.data());
                ASSERT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(double)))
                    << shape.samples << "x" << shape.genes << " held out " << heldOut << " row "
                    << i;
                std::vector<double> wantPart(count, -7.0), gotPart(count, -7.0);
                summed.evalRow(i, active.data(), static_cast<int>(active.size()), wantPart.data());
                served.evalRow(i, active.data(), static_cast<int>(active.size()), gotPart.data());
                ASSERT_EQ(0, std::memcmp(wantPart.data(), gotPart.data(),
                                         wantPart.size() * sizeof(double)))
                    << "active row " << i << " held out " << heldOut;
                for (int k = 0; k < count; ++k)
                    ASSERT_EQ(bits(summed.eval(i, k)), bits(served.eval(i, k)));
            }
        }
        releaseKernelMatrix(&matrix);
    }
}

TEST(KernelMatrix, RefusesCountsItCannotHold)
{
    Loaded loaded(2, 3, 1);
    KernelMatrix matrix;
    EXPECT_EQ(kInternalError, computeKernelMatrix(loaded.rows.data(), -1, 3, &matrix));
    EXPECT_EQ(nullptr, matrix.values);
    EXPECT_EQ(kInternalError, computeKernelMatrix(nullptr, 2, 3, &matrix));
    // No samples: an empty matrix that can still be released.
    ASSERT_EQ(0, computeKernelMatrix(nullptr, 0, 3, &matrix));
    EXPECT_EQ(0, matrix.sampleCount);
    releaseKernelMatrix(&matrix);
    if (sizeof(std::size_t) == 4) {
        // 46341^2 doubles do not fit a 32-bit size.
        std::vector<double*> many(46341, loaded.rows[0]);
        EXPECT_EQ(kOutOfMemory, computeKernelMatrix(many.data(), 46341, 3, &matrix));
        EXPECT_EQ(nullptr, matrix.values);
    }
}

}  // namespace
