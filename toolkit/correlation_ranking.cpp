/*
 * Scores genes by the combined size of their weight and their correlation with the labels, then
 * sorts the caller's arrays in place by that score. rankGenesByCorrelation gets the coefficients
 * from correlateGenes, which copies each gene's column into one reused buffer for
 * pearsonCorrelation, because the values are stored row by row.
 */
#include "correlation_ranking.h"

#include "zeroed_array.h"

#include <cmath>
#include <cstdlib>
#include <utility>

void pearsonCorrelation(double* x, double* y, int count, double* r)
{
    double sumX = 0.0;
    double sumY = 0.0;
    double sumXX = 0.0;
    double sumYY = 0.0;
    double sumXY = 0.0;
    for (int k = 0; k < count; ++k) {
        sumX += x[k];
        sumY += y[k];
        sumXX += x[k] * x[k];
        sumYY += y[k] * y[k];
        sumXY += x[k] * y[k];
    }
    // For x = 1, 2, 3 and y = 2, 4, 6 the numerator is 28 - 6 * 12 / 3 = 4 and the root is sqrt(2
    // * 8) = 4, so r is 1.
    double n = count;
    *r = (sumXY - sumX * sumY / n) /
         std::sqrt((sumXX - sumX * sumX / n) * (sumYY - sumY * sumY / n));
}

ErrorCode correlateGenes(int n, double** rows, double* labels, int rowCount,
                         double** correlations)
{
    Owned<double> column(allocateZeroed<double>(rowCount));
    Owned<double> result(allocateZeroed<double>(n));
    if (!column || !result)
        return kOutOfMemory;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < rowCount; ++j)
            column.get()[j] = rows[j][i];
        pearsonCorrelation(column.get(), labels, rowCount, &result.get()[i]);
    }
    *correlations = result.release();
    return kSuccess;
}

ErrorCode rankGenesByCorrelation(int n, double*** rows, double** extra, double* labels,
                                 int rowCount, int** order, double** weights)
{
    double** sampleRows = rows != nullptr ? *rows : nullptr;
    double* correlations = nullptr;
    ErrorCode code = correlateGenes(n, sampleRows, labels, rowCount, &correlations);
    if (code != kSuccess)
        return code;

    // The scores overwrite the caller's weights, which are not kept anywhere.
    double* scores = *weights;
    for (int i = 0; i < n; ++i) {
        double size = std::fabs(scores[i]) + std::fabs(correlations[i]);
        scores[i] = size * size;
    }
    std::free(correlations);

    double* extraValues = extra != nullptr ? *extra : nullptr;
    int* positions = order != nullptr ? *order : nullptr;
    // Before pass p, positions p to n-1 are in descending order; the pass carries the score at p-1
    // right past those not smaller. Scores 1, 3, 2 stay put for p = 2, then become 3, 1, 2 and 3,
    // 2, 1 for p = 1.
    for (int p = n - 1; p >= 1; --p) {
        for (int i = p; i < n; ++i) {
            if (scores[i - 1] > scores[i])
                continue;
            std::swap(scores[i - 1], scores[i]);
            if (extraValues != nullptr)
                std::swap(extraValues[i - 1], extraValues[i]);
            if (positions != nullptr)
                std::swap(positions[i - 1], positions[i]);
            for (int j = 0; j < rowCount; ++j)
                std::swap(sampleRows[j][i - 1], sampleRows[j][i]);
        }
    }
    return kSuccess;
}
