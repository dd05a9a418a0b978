#pragma once

// The choice of the maximal violating pair, and the gradient update that
// makes it on the way: the solver's innermost loop (svm.cpp), kept apart so
// that its two forms can be held to each other.

#include <limits>

#include "svm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The running maximal violating pair of one pass over the active variables:
// i the first variable, in active order, with the largest signed gradient
// (the gradient, negated for a label that is not positive) among those that
// may move one way, j the first with the smallest among those that may move
// the other.
struct PairChoice {
    double max = -std::numeric_limits<double>::max();
    double min = std::numeric_limits<double>::max();
    int i = -1;
    int j = -1;

    void consider(int k, double g, double label, char state)
    {
        if (label > 0) {
            if (state != kAtLowerBound && g > max) {
                max = g;
                i = k;
            }
            if (state != kAtUpperBound && g < min) {
                min = g;
                j = k;
            }
        } else {
            if (state != kAtUpperBound && -g > max) {
                max = -g;
                i = k;
            }
            if (state != kAtLowerBound && -g < min) {
                min = -g;
                j = k;
            }
        }
    }

    // true ("done") when no violating pair is left, else the pair in *pi, *pj.
    // A gap that is not a number counts as converged.
    bool done(double eps_fin, int* pi, int* pj) const
    {
        if (!(max - min >= eps_fin) || i == -1 || j == -1)
            return true;
        *pi = i;
        *pj = j;
        return false;
    }
};

// The gradient update of a step over the variables the next pair is chosen
// from, choosing it on the way: one pass over them instead of two, with the
// same values compared in the same order.  kIndexed walks the active list;
// otherwise every variable is active, in index order.
template <bool kIndexed>
PairChoice updateAndChoosePlain(int count, const int* active, double* gradient, const double* qi,
                                double delta_i, const double* qj, double delta_j,
                                const double* labels, const char* status)
{
    PairChoice choice;
    for (int p = 0; p < count; ++p) {
        const int k = kIndexed ? active[p] : p;
        const double updated = gradient[k] + (delta_i * qi[k] + delta_j * qj[k]);
        gradient[k] = updated;
        choice.consider(k, updated, labels[k], status[k]);
    }
    return choice;
}

// What PairChoice::consider does with variable k's gradient, as two factors:
// up[k] for the choice of i, down[k] for that of j.  Each is the sign
// consider() gives the gradient (+1 for a positive label, else -1) when the
// variable may be chosen there, and a not-a-number when it may not: the
// product then fails every comparison, as consider() skips it.  A product
// with +1 or -1 is the gradient or its negation exactly.
inline void setChoiceFactors(double* up, double* down, int k, double label, char state)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (label > 0) {
        up[k] = state != kAtLowerBound ? 1.0 : none;
        down[k] = state != kAtUpperBound ? 1.0 : none;
    } else {
        up[k] = state != kAtUpperBound ? -1.0 : none;
        down[k] = state != kAtLowerBound ? -1.0 : none;
    }
}

#if defined(__SSE2__)

// updateAndChoosePlain two variables at a time, with the factors as
// setChoiceFactors leaves them for the labels and states given.  The two
// lanes take the even and the odd positions of the pass; each keeps its own
// running maximum and minimum, compared strictly as consider() compares,
// with the position that first reached it.  The pass's choice is then the
// lane with the larger maximum (smaller minimum), the earlier position on a
// tie: the first position in the pass that holds the extreme value, which
// is what one running choice over all positions keeps.  Every gradient gets
// the plain loop's operations, lane by lane; the pair choice compares the
// same values; so both the gradient and the choice are the plain loop's,
// bit for bit.
template <bool kIndexed>
PairChoice updateAndChooseTwoWide(int count, const int* active, double* gradient,
                                  const double* qi, double delta_i, const double* qj,
                                  double delta_j, const double* labels, const char* status,
                                  const double* up_factors, const double* down_factors)
{
    const __m128d di = _mm_set1_pd(delta_i);
    const __m128d dj = _mm_set1_pd(delta_j);
    __m128d highest = _mm_set1_pd(-std::numeric_limits<double>::max());
    __m128d lowest = _mm_set1_pd(std::numeric_limits<double>::max());
    // Position + 1 of each lane's choice so far, 0 for none: positions only
    // grow, so the latest strict improvement is the largest of them.
    __m128d highestAt = _mm_setzero_pd();
    __m128d lowestAt = _mm_setzero_pd();
    __m128d at = _mm_set_pd(2.0, 1.0);
    const __m128d step = _mm_set1_pd(2.0);
    int p = 0;
    for (; p + 2 <= count; p += 2) {
        const int k0 = kIndexed ? active[p] : p;
        const int k1 = kIndexed ? active[p + 1] : p + 1;
        __m128d g;
        __m128d a;
        __m128d b;
        __m128d upFactor;
        __m128d downFactor;
        if (kIndexed) {
            g = _mm_loadh_pd(_mm_load_sd(gradient + k0), gradient + k1);
            a = _mm_loadh_pd(_mm_load_sd(qi + k0), qi + k1);
            b = _mm_loadh_pd(_mm_load_sd(qj + k0), qj + k1);
            upFactor = _mm_loadh_pd(_mm_load_sd(up_factors + k0), up_factors + k1);
            downFactor = _mm_loadh_pd(_mm_load_sd(down_factors + k0), down_factors + k1);
        } else {
            g = _mm_loadu_pd(gradient + p);
            a = _mm_loadu_pd(qi + p);
            b = _mm_loadu_pd(qj + p);
            upFactor = _mm_loadu_pd(up_factors + p);
            downFactor = _mm_loadu_pd(down_factors + p);
        }
        const __m128d updated = _mm_add_pd(g, _mm_add_pd(_mm_mul_pd(di, a), _mm_mul_pd(dj, b)));
        if (kIndexed) {
            _mm_store_sd(gradient + k0, updated);
            _mm_storeh_pd(gradient + k1, updated);
        } else {
            _mm_storeu_pd(gradient + p, updated);
        }
        const __m128d up = _mm_mul_pd(updated, upFactor);
        const __m128d down = _mm_mul_pd(updated, downFactor);
        const __m128d higher = _mm_cmpgt_pd(up, highest);
        const __m128d lower = _mm_cmplt_pd(down, lowest);
        // max and min keep their second operand unless the first is
        // strictly beyond it, a not-a-number included.
        highest = _mm_max_pd(up, highest);
        lowest = _mm_min_pd(down, lowest);
        highestAt = _mm_max_pd(highestAt, _mm_and_pd(at, higher));
        lowestAt = _mm_max_pd(lowestAt, _mm_and_pd(at, lower));
        at = _mm_add_pd(at, step);
    }

    double high[2];
    double low[2];
    double highAt[2];
    double lowAt[2];
    _mm_storeu_pd(high, highest);
    _mm_storeu_pd(low, lowest);
    _mm_storeu_pd(highAt, highestAt);
    _mm_storeu_pd(lowAt, lowestAt);
    PairChoice choice;
    int iAt = -1;
    int jAt = -1;
    for (int lane = 0; lane < 2; ++lane) {
        if (highAt[lane] != 0) {
            const int position = static_cast<int>(highAt[lane]) - 1;
            if (iAt < 0 || high[lane] > choice.max
                || (high[lane] == choice.max && position < iAt)) {
                choice.max = high[lane];
                iAt = position;
            }
        }
        if (lowAt[lane] != 0) {
            const int position = static_cast<int>(lowAt[lane]) - 1;
            if (jAt < 0 || low[lane] < choice.min || (low[lane] == choice.min && position < jAt)) {
                choice.min = low[lane];
                jAt = position;
            }
        }
    }
    if (iAt >= 0)
        choice.i = kIndexed ? active[iAt] : iAt;
    if (jAt >= 0)
        choice.j = kIndexed ? active[jAt] : jAt;

    // An odd count leaves the last position, which comes after all others.
    if (p < count) {
        const int k = kIndexed ? active[p] : p;
        const double updated = gradient[k] + (delta_i * qi[k] + delta_j * qj[k]);
        gradient[k] = updated;
        choice.consider(k, updated, labels[k], status[k]);
    }
    return choice;
}

#endif

// The form the solver runs: two-wide where the processor has the registers
// for it (SSE2: every x86-64 processor, and the 32-bit build, which asks
// for it), else the plain loop.
template <bool kIndexed>
PairChoice updateAndChoose(int count, const int* active, double* gradient, const double* qi,
                           double delta_i, const double* qj, double delta_j, const double* labels,
                           const char* status, const double* up_factors,
                           const double* down_factors)
{
#if defined(__SSE2__)
    return updateAndChooseTwoWide<kIndexed>(count, active, gradient, qi, delta_i, qj, delta_j,
                                            labels, status, up_factors, down_factors);
#else
    static_cast<void>(up_factors);
    static_cast<void>(down_factors);
    return updateAndChoosePlain<kIndexed>(count, active, gradient, qi, delta_i, qj, delta_j,
                                          labels, status);
#endif
}
