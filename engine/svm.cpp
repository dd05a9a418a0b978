#include "svm.h"

#include <climits>
#include <cstdlib>
#include <limits>
#include <vector>

#include "cache.h"
#include "pair_choice.h"
#include "result_codes.h"

bool optionFlag(const std::string& value)
{
    return value == "1";
}

int optionInteger(const std::string& value)
{
    // The leading integer, as atoi reads it, but clamped instead of
    // overflowing on absurd texts.
    long number = std::strtol(value.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

double optionReal(const std::string& value)
{
    return std::strtod(value.c_str(), nullptr);
}

SVM::SVM() = default;

SVM::~SVM() = default;

void SVM::setKernel(Kernel* new_kernel)
{
    kernel = new_kernel;
}

int SVM::setOption(const std::string& name, const std::string& value)
{
    if (name == "sparse_mode")
        sparse_mode = optionFlag(value);
    else if (name == "unshrink_mode")
        unshrink_mode = optionFlag(value);
    else if (name == "n_iter_min_to_shrink")
        n_iter_min_to_shrink = optionInteger(value);
    else if (name == "n_max_unshrink")
        n_max_unshrink = optionInteger(value);
    else if (name == "eps_shrink")
        eps_shrink = optionReal(value);
    else if (name == "eps_fin")
        eps_fin = optionReal(value);
    else if (name == "eps_bornes")
        eps_bornes = optionReal(value);
    else
        return kInternalError;
    return kSuccess;
}

namespace {

// Whether a variable is still to be kept for the shrinking test against the
// midpoint c of the pair's signed gradients: free variables always are, one
// at a bound while it violates the optimality condition there.
bool violates(double g, double label, char state, double c, double eps_shrink)
{
    const double v = g + label * c;
    if (state == kAtLowerBound)
        return !(v >= eps_shrink);
    if (state == kAtUpperBound)
        return v > -eps_shrink;
    return true;
}

}  // namespace

bool SVM::selectPair(int* i, int* j)
{
    PairChoice choice;
    for (int p = 0; p < active_count; ++p) {
        const int k = active_index[p];
        choice.consider(k, gradient[k], labels[k], status[k]);
    }
    return choice.done(eps_fin, i, j);
}

int SVM::checkShrinking(double a, double b)
{
    const double c = (a + b) / 2;
    keep_count = 0;
    for (int p = 0; p < active_count; ++p) {
        const int k = active_index[p];
        if (violates(gradient[k], labels[k], status[k], c, eps_shrink))
            last_violation_iter[k] = iteration;
        else if (iteration - last_violation_iter[k] > n_iter_min_to_shrink)
            continue;  // bound-optimal for long enough: left out
        keep_index[keep_count++] = k;
    }
    return active_count - keep_count;
}

void SVM::noteViolations(double a, double b)
{
    const double c = (a + b) / 2;
    const int now = iteration;
    const int count = active_count;
    const int* active = active_index;
    const double* g = gradient;
    const double* y = labels;
    const char* state = status;
    int* last = last_violation_iter;
    for (int p = 0; p < count; ++p) {
        const int k = active[p];
        if (violates(g[k], y[k], state[k], c, eps_shrink))
            last[k] = now;
    }
}

bool SVM::shrinkingPossible() const
{
    // Shrinking leaves out more than a tenth of the active variables and
    // keeps more than 100; only unshrinking makes the active set grow.
    return unshrink_mode || active_count - active_count / 10 >= 102;
}

void SVM::shrink()
{
    shrunk = true;
    int* previous = active_index;
    active_index = keep_index;
    keep_index = previous;
    active_count = keep_count;
}

void SVM::unshrink()
{
    for (int k = 0; k < variable_count; ++k)
        active_index[k] = k;
    active_count = variable_count;
    shrunk = false;
    unshrink_count += 1;
    if (unshrink_count == n_max_unshrink) {
        unshrink_mode = false;
        n_iter_min_to_shrink = 666666666;
    }
}

int SVM::solve(int max_iter_millions)
{
    unshrink_count = 0;
    bias = 0;
    iteration = 0;

    // The limit is only tested at multiples of 1000; keep it within the range
    // of the iteration counter so that it is always reached.
    long long limit = static_cast<long long>(max_iter_millions) * 1000000LL;
    const long long largest = (static_cast<long long>(INT_MAX) / 1000) * 1000;
    if (limit > largest)
        limit = largest;

    // The pair chosen by the last step's gradient update, void once the
    // active set changes.
    PairChoice next;
    bool next_chosen = false;
    // The pair choice's view of each variable's label and status; a pair
    // step changes the status of its two variables only.
    const size_t n = static_cast<size_t>(variable_count > 0 ? variable_count : 0);
    std::vector<double> up(n);
    std::vector<double> down(n);
    for (int k = 0; k < variable_count; ++k)
        setChoiceFactors(up.data(), down.data(), k, labels[k], status[k]);
    for (;;) {
        int i = -1;
        int j = -1;
        if (next_chosen ? next.done(eps_fin, &i, &j) : selectPair(&i, &j)) {
            if (!unshrink_mode)
                break;
            unshrink();
            if (selectPair(&i, &j))
                break;
        }

        // A period below 1 would divide by zero; such a value shrinks at
        // every step instead.
        const int period = n_iter_min_to_shrink < 1 ? 1 : n_iter_min_to_shrink;
        const bool may_shrink = (iteration + 1) % period == 0;
        int dropped = 0;
        if (iteration >= n_iter_min_to_shrink && shrinkingPossible()) {
            // The left-out count and keep list serve only the steps that may
            // shrink; the others need only the violations noted.
            if (may_shrink)
                dropped = checkShrinking(-labels[i] * gradient[i], -labels[j] * gradient[j]);
            else
                noteViolations(-labels[i] * gradient[i], -labels[j] * gradient[j]);
        }

        row_i = cache->getRow(i);
        row_j = cache->getRow(j);

        alpha_i_old = alpha[i];
        alpha_j_old = alpha[j];
        solvePair(i, j);
        setChoiceFactors(up.data(), down.data(), i, labels[i], status[i]);
        setChoiceFactors(up.data(), down.data(), j, labels[j], status[j]);

        const double delta_i = alpha[i] - alpha_i_old;
        const double delta_j = alpha[j] - alpha_j_old;
        const double* qi = row_i;
        const double* qj = row_j;
        // With unshrinking on, every gradient is kept current but the pair
        // is chosen among the active variables only.
        next_chosen = !shrunk || !unshrink_mode;
        if (!shrunk) {
            next = updateAndChoose<false>(variable_count, active_index, gradient, qi, delta_i, qj,
                                          delta_j, labels, status, up.data(), down.data());
        } else if (!unshrink_mode) {
            next = updateAndChoose<true>(active_count, active_index, gradient, qi, delta_i, qj,
                                         delta_j, labels, status, up.data(), down.data());
        } else {
            double* g = gradient;
            const int count = variable_count;
            for (int k = 0; k < count; ++k)
                g[k] += delta_i * qi[k] + delta_j * qj[k];
        }

        iteration += 1;
        if (iteration % 1000 == 0 && iteration >= limit)
            return kNoConvergence;

        if (may_shrink && dropped > active_count / 10
            && active_count - dropped > 100) {
            shrink();
            next_chosen = false;
        }
    }
    return kSuccess;
}

bool SVM::computeBias()
{
    double sum = 0;
    int count = 0;
    for (int p = 0; p < active_count; ++p) {
        const int k = active_index[p];
        if (status[k] != kAtLowerBound && status[k] != kAtUpperBound) {
            sum += gradient[k] * labels[k];
            ++count;
        }
    }
    if (count == 0)
        return false;
    bias = -sum / count;
    return true;
}

void SVM::updateStatus(int k)
{
    status[k] = static_cast<char>((alpha[k] < upper_bound[k] - eps_bornes ? 1 : 0)
                                  + (alpha[k] > eps_bornes ? 2 : 0));
}
