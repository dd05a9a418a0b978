/*
 * Copies matrices, vectors, labels and name arrays, whole or with one case held out, and checks
 * that the results are right and independent of their source. The functions hand out memory that
 * the caller frees, so each test also shows who owns what, including after a failure. Case indices
 * outside the rows are expected to give 26 and leave the outputs untouched.
 */
#include "matrix_copies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A 4 x 3 matrix whose value (j, c) is 10 j + c, as row pointers.
struct Matrix {
    std::vector<std::vector<double>> values;
    // These point into the buffers of values, so a copied Matrix would still refer to the rows of
    // the one it came from.
    std::vector<double*> rows;
    Matrix(int rowCount, int colCount) : values(rowCount), rows(rowCount)
    {
        for (int j = 0; j < rowCount; ++j) {
            for (int c = 0; c < colCount; ++c)
                values[j].push_back(10.0 * j + c);
            // The address is taken after the row is filled, because push_back may move the buffer
            // while it grows.
            rows[j] = values[j].data();
        }
    }
};

// Rows are freed before the array that holds them. Null rows are fine, since free ignores them, so
// a partly built copy can be released the same way.
void releaseRows(double** rows, int rowCount)
{
    if (rows == nullptr)
        return;
    for (int j = 0; j < rowCount; ++j)
        std::free(rows[j]);
    std::free(rows);
}

TEST(CopyFirstGenes, CopiesTheLeadingValuesIntoIndependentRows)
{
    Matrix m(4, 3);
    // The full width, a shorter one and none at all; even with n = 0 each row must be a non-null
    // pointer.
    for (int n : {3, 2, 0}) {
        double** copy = nullptr;
        ASSERT_EQ(0, copyFirstGenes(m.rows.data(), 4, n, &copy));
        ASSERT_NE(nullptr, copy);
        for (int j = 0; j < 4; ++j) {
            ASSERT_NE(nullptr, copy[j]);
            EXPECT_NE(m.rows[j], copy[j]);
            for (int c = 0; c < n; ++c)
                EXPECT_EQ(m.values[j][c], copy[j][c]);
        }
        if (n > 0) {
            // Writing to the copy and finding 10.0 still in the source shows that the two share no
            // storage.
            copy[1][0] = -1;
            EXPECT_EQ(10.0, m.values[1][0]);
        }
        releaseRows(copy, 4);
    }
}

TEST(CopyFirstGenes, NegativeCountIsOutOfMemory)
{
    Matrix m(2, 3);
    double** copy = nullptr;
    EXPECT_EQ(14, copyFirstGenes(m.rows.data(), 2, -1, &copy));
    // The row array was made before the column count failed, so it comes back with null rows and
    // the caller still has to release it.
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(nullptr, copy[0]);
    EXPECT_EQ(nullptr, copy[1]);
    releaseRows(copy, 2);
    // With a negative row count there is no array at all. copy still holds the address released
    // above, so the call has to reset it to null.
    EXPECT_EQ(14, copyFirstGenes(m.rows.data(), -1, 3, &copy));
    EXPECT_EQ(nullptr, copy);
}

TEST(CopyVector, CopiesAndRemovesOneValue)
{
    double v[3] = {1, 2, 3};
    double* copy = nullptr;
    ASSERT_EQ(0, copyVector(v, 2, &copy));
    EXPECT_EQ(1, copy[0]);
    EXPECT_EQ(2, copy[1]);
    std::free(copy);

    // The last, the first and a middle value are removed in turn; taking index 1 out of 1, 2, 3
    // leaves 1, 3.
    const std::vector<std::pair<int, std::vector<double>>> cases = {
        {2, {1, 2}}, {0, {2, 3}}, {1, {1, 3}}};
    for (const auto& c : cases) {
        copy = nullptr;
        ASSERT_EQ(0, copyVectorWithout(v, 3, c.first, &copy));
        EXPECT_EQ(c.second, std::vector<double>(copy, copy + 2)) << "k = " << c.first;
        std::free(copy);
    }
}

TEST(SplitLabels, HoldsOutOneLabel)
{
    int labels[4] = {1, -1, -1, 1};
    int* rest = nullptr;
    int left = 0;
    ASSERT_EQ(0, splitLabels(labels, 4, 1, &rest, &left));
    // The label at index 1 goes to left, and the other three keep their order in rest.
    EXPECT_EQ(-1, left);
    EXPECT_EQ((std::vector<int>{1, -1, 1}), std::vector<int>(rest, rest + 3));
    std::free(rest);
}

TEST(SplitLeaveOneOut, SplitsOffEachRowWithItsNames)
{
    Matrix m(4, 3);
    char s0[] = "s0", s1[] = "s1", s2[] = "s2", s3[] = "s3";
    char g0[] = "g0", g1[] = "g1", g2[] = "g2";
    char* rowNames[4] = {s0, s1, s2, s3};
    char* colNames[3] = {g0, g1, g2};
    for (int k : {0, 2, 3}) {
        double** train = nullptr;
        double* test = nullptr;
        char** trainNames = nullptr;
        char** colCopy = nullptr;
        ASSERT_EQ(0, splitLeaveOneOut(m.rows.data(), 4, 3, k, &train, &test, rowNames, colNames,
                                      &trainNames, &colCopy));
        EXPECT_EQ(m.values[k], std::vector<double>(test, test + 3));
        // i counts the rows kept and falls one behind j once k is passed: with k = 2, source row 3
        // is training row 2.
        int i = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == k)
                continue;
            EXPECT_EQ(m.values[j], std::vector<double>(train[i], train[i] + 3));
            EXPECT_NE(m.rows[j], train[i]);
            EXPECT_EQ(rowNames[j], trainNames[i]);  // shared, not copied
            ++i;
        }
        EXPECT_EQ(nullptr, trainNames[3]);  // one slot more than it fills
        EXPECT_NE(colNames, colCopy);
        EXPECT_EQ((std::vector<char*>{g0, g1, g2}), std::vector<char*>(colCopy, colCopy + 3));
        // Only the arrays are freed, as the name strings are local arrays of this test and merely
        // pointed to.
        releaseRows(train, 3);
        std::free(test);
        std::free(trainNames);
        std::free(colCopy);
    }
}

TEST(SplitLeaveOneOut, SingleRowAndNoNamesAsked)
{
    Matrix m(1, 2);
    double** train = nullptr;
    double* test = nullptr;
    ASSERT_EQ(0, splitLeaveOneOut(m.rows.data(), 1, 2, 0, &train, &test, nullptr, nullptr,
                                  nullptr, nullptr));
    // Holding out the only row leaves nothing to train on, yet the row array must be non-null;
    // there are no rows in it to free.
    EXPECT_NE(nullptr, train);
    EXPECT_EQ(m.values[0], std::vector<double>(test, test + 2));
    std::free(train);
    std::free(test);
}

TEST(Splits, RefuseACaseIndexOutsideTheRows)
{
    Matrix m(3, 2);
    int labels[3] = {1, -1, 1};
    double v[3] = {1, 2, 3};
    // The nearest values outside the valid range 0 to 2.
    for (int k : {-1, 3}) {
        double** train = nullptr;
        double* test = nullptr;
        EXPECT_EQ(26, splitLeaveOneOut(m.rows.data(), 3, 2, k, &train, &test, nullptr, nullptr,
                                       nullptr, nullptr));
        EXPECT_EQ(nullptr, train);
        EXPECT_EQ(nullptr, test);
        int* rest = nullptr;
        // A preset no label has, so any write to it on the refused call would show.
        int left = 7;
        EXPECT_EQ(26, splitLabels(labels, 3, k, &rest, &left));
        EXPECT_EQ(nullptr, rest);
        EXPECT_EQ(7, left);
        double* out = nullptr;
        EXPECT_EQ(26, copyVectorWithout(v, 3, k, &out));
        EXPECT_EQ(nullptr, out);
    }
}

}  // namespace
