#include "matrix_copies.h"

#include "phase_timer.h"
#include "zeroed_array.h"

#include <cstdlib>
#include <cstring>

namespace {

// No program passes a case index outside its range; refusing one keeps
// every copy within its size.
constexpr ErrorCode kCaseOutOfBounds = 26;

void copyValues(double* target, const double* source, int n)
{
    if (n > 0)
        std::memcpy(target, source, static_cast<std::size_t>(n) * sizeof(double));
}

// A new block holding values 0..n-1 of source.  The copy writes every value,
// so the block is not zero-filled first (a leave-one-out run copies the
// whole matrix for every case); an empty copy is a zero-filled block as
// allocateZeroed makes it.
double* duplicateValues(const double* source, int n)
{
    if (n <= 0)
        return allocateZeroed<double>(n);
    double* copy = static_cast<double*>(std::malloc(static_cast<std::size_t>(n) * sizeof(double)));
    if (copy != nullptr)
        copyValues(copy, source, n);
    return copy;
}

}  // namespace

ErrorCode copyFirstGenes(double** rows, int rowCount, int n, double*** out)
{
    PHASE_SCOPE(kCopying);
    *out = allocateZeroed<double*>(rowCount);
    if (*out == nullptr)
        return kOutOfMemory;
    for (int j = 0; j < rowCount; ++j) {
        (*out)[j] = duplicateValues(rows[j], n);
        if ((*out)[j] == nullptr)
            return kOutOfMemory;
    }
    return kSuccess;
}

ErrorCode copyVector(double* v, int n, double** out)
{
    PHASE_SCOPE(kCopying);
    *out = duplicateValues(v, n);
    if (*out == nullptr)
        return kOutOfMemory;
    return kSuccess;
}

namespace {

// Both splits: the rows are copies of the source's (share false), or the
// source's own rows (share true).
ErrorCode split(double** rows, int rowCount, int colCount, int k, bool share,
                double*** trainRows, double** testRow, char** rowNames, char** colNames,
                char*** trainRowNames, char*** colNamesCopy)
{
    PHASE_SCOPE(kCopying);
    if (k < 0 || k >= rowCount)
        return kCaseOutOfBounds;

    *trainRows = allocateZeroed<double*>(rowCount - 1);
    if (*trainRows == nullptr)
        return kOutOfMemory;
    *testRow = share ? rows[k] : allocateZeroed<double>(colCount);
    if (*testRow == nullptr)
        return kOutOfMemory;
    if (trainRowNames != nullptr) {
        // One slot more than is filled: the last one stays null.
        *trainRowNames = allocateZeroed<char*>(rowCount);
        if (*trainRowNames == nullptr)
            return kOutOfMemory;
    }

    int i = 0;
    for (int j = 0; j < rowCount; ++j) {
        if (j == k) {
            if (!share)
                copyValues(*testRow, rows[j], colCount);
            continue;
        }
        if (trainRowNames != nullptr)
            (*trainRowNames)[i] = rowNames[j];
        (*trainRows)[i] = share ? rows[j] : duplicateValues(rows[j], colCount);
        if ((*trainRows)[i] == nullptr)
            return kOutOfMemory;
        ++i;
    }

    if (colNamesCopy != nullptr) {
        *colNamesCopy = allocateZeroed<char*>(colCount);
        if (*colNamesCopy == nullptr)
            return kOutOfMemory;
        for (int c = 0; c < colCount; ++c)
            (*colNamesCopy)[c] = colNames[c];
    }
    return kSuccess;
}

}  // namespace

ErrorCode splitLeaveOneOut(double** rows, int rowCount, int colCount, int k, double*** trainRows,
                           double** testRow, char** rowNames, char** colNames,
                           char*** trainRowNames, char*** colNamesCopy)
{
    return split(rows, rowCount, colCount, k, false, trainRows, testRow, rowNames, colNames,
                 trainRowNames, colNamesCopy);
}

ErrorCode splitLeaveOneOutShared(double** rows, int rowCount, int colCount, int k,
                                 double*** trainRows, double** testRow, char** rowNames,
                                 char** colNames, char*** trainRowNames, char*** colNamesCopy)
{
    return split(rows, rowCount, colCount, k, true, trainRows, testRow, rowNames, colNames,
                 trainRowNames, colNamesCopy);
}

ErrorCode splitLabels(const int* labels, int count, int k, int** rest, int* left)
{
    PHASE_SCOPE(kCopying);
    if (k < 0 || k >= count)
        return kCaseOutOfBounds;
    *rest = allocateZeroed<int>(count - 1);
    if (*rest == nullptr)
        return kOutOfMemory;
    int i = 0;
    for (int j = 0; j < count; ++j) {
        if (j == k)
            *left = labels[j];
        else
            (*rest)[i++] = labels[j];
    }
    return kSuccess;
}

ErrorCode copyVectorWithout(double* v, int n, int k, double** out)
{
    PHASE_SCOPE(kCopying);
    if (k < 0 || k >= n)
        return kCaseOutOfBounds;
    *out = allocateZeroed<double>(n - 1);
    if (*out == nullptr)
        return kOutOfMemory;
    int i = 0;
    for (int j = 0; j < n; ++j)
        if (j != k)
            (*out)[i++] = v[j];
    return kSuccess;
}
