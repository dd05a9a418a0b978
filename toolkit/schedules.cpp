#include "schedules.h"

#include "integer_list.h"
#include "zeroed_array.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

ErrorCode buildFixed(int geneCount, int** schedule, int* stepCount)
{
    static const int kList[10] = {0, 1000, 500, 200, 100, 50, 30, 20, 10, 5};
    int* counts = allocateZeroed<int>(10);
    if (counts == nullptr)
        return kOutOfMemory;
    std::copy(kList, kList + 10, counts);
    counts[0] = geneCount;
    // A list entry not below the gene count takes its place, so N is followed
    // only by the list entries strictly smaller than N.
    for (int i = 0; i < 9; ++i) {
        if (counts[i + 1] >= counts[i]) {
            counts[i + 1] = counts[i];
            counts[i] = 0;
        }
    }
    int kept = 0;
    for (int i = 0; i < 10; ++i)
        if (counts[i] != 0)
            counts[kept++] = counts[i];
    std::fill(counts + kept, counts + 10, 0);
    *schedule = counts;
    *stepCount = kept;
    return kSuccess;
}

// The next count of the divide-by-n kind, or 0 when the recursion ends: the
// quotient (in double, truncated) must be above 1 and below the count.  The
// tests run on the double so that a divisor of 0 or a tiny one never turns
// an out-of-range quotient into an int.
int nextDividedCount(int count, float divisor)
{
    const double quotient = std::trunc(static_cast<double>(count) / static_cast<double>(divisor));
    if (quotient > 1.0 && quotient < static_cast<double>(count))
        return static_cast<int>(quotient);
    return 0;
}

ErrorCode buildDivByN(int geneCount, float divisor, int** schedule, int* stepCount)
{
    int steps = 1;
    for (int c = nextDividedCount(geneCount, divisor); c != 0; c = nextDividedCount(c, divisor))
        ++steps;
    int* counts = allocateZeroed<int>(steps);
    if (counts == nullptr)
        return kOutOfMemory;
    counts[0] = geneCount;
    for (int i = 1; i < steps; ++i)
        counts[i] = nextDividedCount(counts[i - 1], divisor);
    *schedule = counts;
    *stepCount = steps;
    return kSuccess;
}

ErrorCode buildUser(int geneCount, const char* selectionFile, int** schedule, int* stepCount)
{
    const ErrorCode code = readIntegerList(selectionFile, schedule, stepCount);
    if (code != 0)
        return code;
    int* counts = *schedule;
    std::sort(counts, counts + *stepCount, std::greater<int>());
    if (*stepCount > 0 && geneCount < counts[0])
        return kSelectionExceedsGenes;
    return kSuccess;
}

ErrorCode buildRatio(int geneCount, float ratio, int** schedule, int* stepCount)
{
    if (!(ratio > 0.0f && ratio < 1.0f))
        return kInvalidRatio;
    const long long slots = static_cast<long long>(geneCount) + 1;
    int* counts = allocateZeroed<int>(slots);
    if (counts == nullptr)
        return kOutOfMemory;
    // Only entry 0 is final; the trainer overwrites each later entry from the
    // scores of the step before it.
    for (long long i = 0; i < slots; ++i)
        counts[i] = static_cast<int>(geneCount - i);
    *schedule = counts;
    *stepCount = static_cast<int>(slots);
    return kSuccess;
}

// A score above 0 is added, any other subtracted: the absolute value, with
// a not-a-number score making the sum not a number.
double addMagnitude(double sum, double score)
{
    return score > 0 ? sum + score : sum - score;
}

}  // namespace

ErrorCode buildSchedule(int geneCount, int algorithm, const char* selectionFile, float parameter,
                        int** schedule, int* stepCount)
{
    *stepCount = 0;
    switch (algorithm) {
    case Fixed:
        return buildFixed(geneCount, schedule, stepCount);
    case DivByN:
        return buildDivByN(geneCount, parameter, schedule, stepCount);
    case User:
        return buildUser(geneCount, selectionFile, schedule, stepCount);
    case Ratio:
        return buildRatio(geneCount, parameter, schedule, stepCount);
    default:
        return kSuccess;
    }
}

int countGenesForRatio(double* scores, int n, int* next, double ratio)
{
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        total = addMagnitude(total, scores[i]);
    double sum = 0.0;
    int k = 0;
    while (k < n) {
        sum = addMagnitude(sum, scores[k]);
        ++k;
        if (sum / total > ratio)
            break;
    }
    *next = k;
    return kSuccess;
}

int hasNonNumericChar(const char* text)
{
    if (text == nullptr)
        return 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const bool numeric = *c == ' ' || *c == '-' || *c == '.' || (*c >= '0' && *c <= '9') ||
                             *c == 'E' || *c == 'e';
        if (!numeric)
            return 1;
    }
    return 0;
}
