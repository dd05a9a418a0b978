#include "gene_ranking.h"

#include "phase_timer.h"
#include "sorting.h"
#include "zeroed_array.h"

#include <cstdlib>
#include <cstring>

namespace {

// score_i = (mean over rows labelled 1 - mean over the other rows) * w_i.
// Each class sum runs over the rows in row order, so the rows can be walked
// one after the other (one pass over contiguous memory) without changing a
// single sum.
ErrorCode scoreWithLabels(int n, double** rows, const int* labels, int rowCount, double* weights)
{
    Owned<double> positiveBlock(allocateZeroed<double>(n));
    Owned<double> negativeBlock(allocateZeroed<double>(n));
    if (!positiveBlock || !negativeBlock)
        return kOutOfMemory;
    double* positiveSums = positiveBlock.get();
    double* negativeSums = negativeBlock.get();
    int positiveCount = 0;
    int negativeCount = 0;
    for (int j = 0; j < rowCount; ++j) {
        const double* row = rows[j];
        const bool positive = labels[j] == 1;
        double* sums = positive ? positiveSums : negativeSums;
        if (positive)
            ++positiveCount;
        else
            ++negativeCount;
        for (int i = 0; i < n; ++i)
            sums[i] += row[i];
    }
    for (int i = 0; i < n; ++i) {
        const double meanPositive = positiveSums[i] / positiveCount;
        const double meanNegative = negativeSums[i] / negativeCount;
        weights[i] = (meanPositive - meanNegative) * weights[i];
    }
    return kSuccess;
}

// The first `keep` values of every row into the order of perm (value i
// becomes the one that stood at perm[i]; perm has at least keep entries),
// each gathered into one scratch row that serves them all and copied back.
ErrorCode reorderRows(double** rows, int rowCount, int keep, const int* perm)
{
    // At least one value, so that a keep of 0 is not taken for a failure.
    const std::size_t size = static_cast<std::size_t>(keep > 0 ? keep : 1) * sizeof(double);
    Owned<double> scratchBlock(static_cast<double*>(std::malloc(size)));
    if (!scratchBlock)
        return kOutOfMemory;
    double* scratch = scratchBlock.get();
    for (int j = 0; j < rowCount; ++j) {
        double* row = rows[j];
        for (int i = 0; i < keep; ++i)
            scratch[i] = row[perm[i]];
        std::memcpy(row, scratch, static_cast<std::size_t>(keep) * sizeof(double));
    }
    return kSuccess;
}

void scoreByMagnitude(int n, double* weights)
{
    for (int i = 0; i < n; ++i)
        if (weights[i] < 0)
            weights[i] = -weights[i];
}

// The scores in place of the weights, sorted in descending order, and in
// *perm the order they were sorted into (score i is the one of gene perm[i]).
ErrorCode rankScores(int n, double** rows, int* labels, int rowCount, double* weights,
                     Owned<int>* perm)
{
    if (labels != nullptr) {
        const ErrorCode code = scoreWithLabels(n, rows, labels, rowCount, weights);
        if (code != kSuccess)
            return code;
    } else {
        scoreByMagnitude(n, weights);
    }
    int* handedOut = nullptr;
    const ErrorCode code = sortWithPermutation(nullptr, nullptr, nullptr, weights, n, &handedOut);
    perm->reset(handedOut);
    return code;
}

// A keep above n counts as n, one below 0 (or an n below 0) as 0.
int clampKeep(int keep, int n)
{
    if (keep > n)
        keep = n;
    return keep < 0 ? 0 : keep;
}

// A new row of the first `keep` values of source in the order of perm.
double* gatherRow(const double* source, int keep, const int* perm)
{
    double* row = allocateZeroed<double>(keep);
    if (row != nullptr) {
        for (int i = 0; i < keep; ++i)
            row[i] = source[perm[i]];
    }
    return row;
}

}  // namespace

ErrorCode rankGenes(int n, double*** rows, double** extra, int* labels, int rowCount,
                    char*** geneNames, double** weights)
{
    return rankGenesKeeping(n, n, rows, extra, labels, rowCount, geneNames, weights);
}

ErrorCode rankGenesKeeping(int n, int keep, double*** rows, double** extra, int* labels,
                           int rowCount, char*** geneNames, double** weights)
{
    PHASE_SCOPE(kRanking);
    if (n <= 0)
        return kSuccess;
    keep = clampKeep(keep, n);
    Owned<int> perm;
    ErrorCode code = rankScores(n, *rows, labels, rowCount, *weights, &perm);
    if (code == kSuccess && extra != nullptr)
        code = reorderRows(extra, 1, keep, perm.get());
    if (code == kSuccess)
        code = reorderRows(*rows, rowCount, keep, perm.get());
    if (code == kSuccess)
        code = applyPermutation(geneNames, nullptr, nullptr, nullptr, nullptr, n, perm.get());
    return code;
}

ErrorCode rankGenesInto(int n, int keep, double** rows, double* extra, int* labels, int rowCount,
                        char*** geneNames, double** weights, double*** keptRows,
                        double** keptExtra)
{
    PHASE_SCOPE(kRanking);
    keep = clampKeep(keep, n);
    Owned<int> perm;
    if (n > 0) {
        const ErrorCode code = rankScores(n, rows, labels, rowCount, *weights, &perm);
        if (code != kSuccess)
            return code;
    }
    // With no genes nothing moves: an empty permutation serves.
    const int none = 0;
    const int* order = n > 0 ? perm.get() : &none;
    if (extra != nullptr) {
        *keptExtra = gatherRow(extra, keep, order);
        if (*keptExtra == nullptr)
            return kOutOfMemory;
    }
    *keptRows = allocateZeroed<double*>(rowCount);
    if (*keptRows == nullptr)
        return kOutOfMemory;
    for (int j = 0; j < rowCount; ++j) {
        (*keptRows)[j] = gatherRow(rows[j], keep, order);
        if ((*keptRows)[j] == nullptr)
            return kOutOfMemory;
    }
    if (n <= 0)
        return kSuccess;
    return applyPermutation(geneNames, nullptr, nullptr, nullptr, nullptr, n, perm.get());
}
