#include "case_buffers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "zeroed_array.h"

namespace {

double** rowsOf(int count, int width, int hole = -1)
{
    auto** rows = static_cast<double**>(std::calloc(count, sizeof(double*)));
    for (int i = 0; i < count; ++i)
        rows[i] = i == hole ? nullptr : static_cast<double*>(std::calloc(width, sizeof(double)));
    return rows;
}

// A case's error exit releases whatever the case has made so far: each
// procedure frees what is there (a leak or a double free shows under the
// sanitizers), nulls it, skips what is absent, and may run twice.  Both
// validators' named procedures are checked, each over the two it is made of.
TEST(CaseBuffers, StepBuffersFreeWhatIsPresentAndNullIt)
{
    const int rowCount = 3;
    // Tolvaric's: a step row not made yet, no weights, a model path.
    double** stepRows = rowsOf(rowCount, 4, 1);
    double* head = static_cast<double*>(std::calloc(4, sizeof(double)));
    double* weights = nullptr;
    char* path = static_cast<char*>(std::calloc(8, 1));
    for (int pass = 0; pass < 2; ++pass) {
        releaseCrossValidationStepBuffers(rowCount, &stepRows, &head, &weights, &path);
        EXPECT_EQ(stepRows, nullptr);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(weights, nullptr);
        EXPECT_EQ(path, nullptr);
    }

    // Brindlow's: no held-out head yet.
    stepRows = rowsOf(rowCount, 4, 1);
    head = nullptr;
    weights = static_cast<double*>(std::calloc(4, sizeof(double)));
    for (int pass = 0; pass < 2; ++pass) {
        releasePermutationStepBuffers(rowCount, &stepRows, &head, &weights);
        EXPECT_EQ(stepRows, nullptr);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(weights, nullptr);
    }

    auto* shuffled = static_cast<int*>(std::calloc(3, sizeof(int)));
    releaseBuffer(&shuffled);
    EXPECT_EQ(shuffled, nullptr);
    releaseBuffer(&shuffled);
}

// Name arrays hold strings shared with the loaded data: only the arrays go.
TEST(CaseBuffers, CaseBuffersFreeTheArraysButNotTheNames)
{
    const int rowCount = 3;
    char shared[] = "gene";

    char* folder = static_cast<char*>(std::calloc(8, 1));
    int* labels = static_cast<int*>(std::calloc(rowCount, sizeof(int)));
    double** trainingRows = rowsOf(rowCount, 5);
    auto** names = static_cast<char**>(std::calloc(rowCount + 1, sizeof(char*)));
    names[0] = shared;
    char** order = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        releaseCrossValidationCaseBuffers(rowCount, &folder, &labels, &trainingRows, &names,
                                          &order);
        EXPECT_EQ(folder, nullptr);
        EXPECT_EQ(labels, nullptr);
        EXPECT_EQ(trainingRows, nullptr);
        EXPECT_EQ(names, nullptr);
        EXPECT_EQ(order, nullptr);
    }

    labels = static_cast<int*>(std::calloc(rowCount, sizeof(int)));
    trainingRows = rowsOf(rowCount, 5);
    names = static_cast<char**>(std::calloc(rowCount + 1, sizeof(char*)));
    order = static_cast<char**>(std::calloc(2, sizeof(char*)));
    names[0] = order[0] = shared;
    for (int pass = 0; pass < 2; ++pass) {
        releasePermutationCaseBuffers(rowCount, &labels, &trainingRows, &names, &order);
        EXPECT_EQ(labels, nullptr);
        EXPECT_EQ(trainingRows, nullptr);
        EXPECT_EQ(names, nullptr);
        EXPECT_EQ(order, nullptr);
    }
    EXPECT_STREQ(shared, "gene");
}

}  // namespace
