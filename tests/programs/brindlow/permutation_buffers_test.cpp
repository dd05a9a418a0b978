#include <gtest/gtest.h>

#include <cstdlib>

#include "permutation_buffers.h"

namespace {

double** rowsOf(int count, int width)
{
    auto** rows = static_cast<double**>(std::calloc(count, sizeof(double*)));
    for (int i = 0; i < count; ++i)
        rows[i] = static_cast<double*>(std::calloc(width, sizeof(double)));
    return rows;
}

// The error exit calls every release procedure whatever the run has made so
// far: each frees what is there (a leak or double free shows under the
// sanitizers), nulls it, and skips what is absent.
TEST(PermutationBuffers, FreeWhatIsPresentAndNullIt)
{
    double** stepMatrix = rowsOf(3, 4);
    std::free(stepMatrix[1]);
    stepMatrix[1] = nullptr;  // a row not made yet
    double* heldOutHead = nullptr;
    auto* weights = static_cast<double*>(std::calloc(4, sizeof(double)));
    for (int pass = 0; pass < 2; ++pass) {
        releasePermutationStepBuffers(3, &stepMatrix, &heldOutHead, &weights);
        EXPECT_EQ(stepMatrix, nullptr);
        EXPECT_EQ(heldOutHead, nullptr);
        EXPECT_EQ(weights, nullptr);
    }

    auto* labels = static_cast<int*>(std::calloc(3, sizeof(int)));
    double** trainingRows = rowsOf(3, 5);
    char* names[] = {const_cast<char*>("a"), const_cast<char*>("b")};
    auto** sampleNames = static_cast<char**>(std::calloc(4, sizeof(char*)));
    auto** geneOrder = static_cast<char**>(std::calloc(2, sizeof(char*)));
    sampleNames[0] = geneOrder[0] = names[0];  // shared with the loaded data
    for (int pass = 0; pass < 2; ++pass) {
        releasePermutationCaseBuffers(3, &labels, &trainingRows, &sampleNames, &geneOrder);
        EXPECT_EQ(labels, nullptr);
        EXPECT_EQ(trainingRows, nullptr);
        EXPECT_EQ(sampleNames, nullptr);
        EXPECT_EQ(geneOrder, nullptr);
    }
    EXPECT_STREQ(names[0], "a");

    auto* shuffled = static_cast<int*>(std::calloc(3, sizeof(int)));
    releaseBuffer(&shuffled);
    EXPECT_EQ(shuffled, nullptr);
    releaseBuffer(&shuffled);
}

}  // namespace
