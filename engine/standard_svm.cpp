/*
 * Trains a support vector machine for classification or regression and evaluates its decision
 * function. train() drops earlier state with clear(), sets the starting point in initTraining(),
 * runs solve() and computeBias(), then condenses the alphas above eps_bornes into support_index
 * and support_coef, which both decision value methods sum over. In train(), model_ready turns true
 * only at the last step, so a failed run leaves no model to score. Training data is borrowed by
 * pointer; the owned_ pointers tell borrowed labels, kernels and rows from those to be deleted.
 */
#include "standard_svm.h"

#include <algorithm>
#include <new>

#include "cache.h"
#include "fatal_exit.h"
#include "kernel.h"
#include "phase_timer.h"
#include "result_codes.h"

StandardSVM::StandardSVM() = default;

StandardSVM::~StandardSVM()
{
    clear();
}

int StandardSVM::setOption(const std::string& name, const std::string& value)
{
    if (name == "C")
        C = optionReal(value);
    else if (name == "eps_regression")
        eps_regression = optionReal(value);
    else if (name == "cache_size_meg")
        cache_size_meg = optionReal(value);
    else if (name == "regression_mode")
        regression_mode = optionFlag(value);
    else
        return SVM::setOption(name, value);
    return kSuccess;
}

int StandardSVM::train(double** dense_examples, SparseEntry** sparse_examples, double* new_targets,
                       int n_examples, int new_input_dim, int max_iter_millions)
{
    PHASE_SCOPE(kTraining);
    clear();
    // clear() has just dropped a kernel owned by this object, so after such a model a kernel must
    // be set again before training.
    if (kernel == nullptr)
        return kInternalError;

    // Regression gives each example two variables, k and k + n_examples.
    variable_count = regression_mode ? 2 * n_examples : n_examples;
    example_count = n_examples;
    input_dim = new_input_dim;
    if (sparse_mode)
        sparse_rows = sparse_examples;
    else
        dense_rows = dense_examples;
    targets = new_targets;
    if (!regression_mode)
        labels = new_targets;

    try {
        initTraining();
    } catch (const std::bad_alloc&) {
        // initTraining() sets this flag only at its end; without it releaseTrainingArrays() would
        // return at once and leak the arrays already made.
        training_allocated = true;
        releaseTrainingArrays();
        return kOutOfMemory;
    }

    const int result = solve(max_iter_millions);
    if (result != 0)
        return result;
    if (!computeBias())
        return kNoConvergence;
    // The regression coefficients below are the negated label times alpha, so the bias changes
    // sign with them.
    if (regression_mode)
        bias = -bias;

    int count = 0;
    int bound_count = 0;
    for (int k = 0; k < variable_count; ++k) {
        if (alpha[k] > eps_bornes) {
            ++count;
            if (alpha[k] > C - eps_bornes)
                ++bound_count;
        }
    }
    try {
        support_index = new int[count];
        support_coef = new double[count];
    } catch (const std::bad_alloc&) {
        delete[] support_index;
        support_index = nullptr;
        return kOutOfMemory;
    }
    support_count = count;
    bound_support_count = bound_count;
    int s = 0;
    for (int k = 0; k < variable_count; ++k) {
        // The same test as in the counting loop, so s ends at count and the arrays are filled
        // exactly.
        if (!(alpha[k] > eps_bornes))
            continue;
        support_index[s] = k;
        if (!regression_mode)
            support_coef[s] = alpha[k] * labels[k];
        else
            support_coef[s] = k < example_count ? -alpha[k] : alpha[k];
        ++s;
    }
    model_ready = true;
    return kSuccess;
}

void StandardSVM::initTraining()
{
    PHASE_SCOPE(kCacheSetUp);
    active_count = variable_count;
    const int n = variable_count;
    active_index = new int[n];
    keep_index = new int[n];
    gradient = new double[n];
    last_violation_iter = new int[n];
    alpha = new double[n];
    status = new char[n];
    upper_bound = new double[n];
    for (int k = 0; k < n; ++k) {
        active_index[k] = k;
        alpha[k] = 0;
        status[k] = kAtLowerBound;
        last_violation_iter[k] = 0;
        upper_bound[k] = C;
    }
    if (!regression_mode) {
        for (int k = 0; k < n; ++k)
            gradient[k] = -1;
    } else {
        const int examples = example_count;
        owned_labels = new double[n];
        labels = owned_labels;
        // With all alphas zero the gradient is just the linear term: for eps_regression 0.1 and
        // target 2, the example's two variables start at 2.1 and -1.9.
        for (int k = 0; k < examples; ++k) {
            gradient[k] = eps_regression + targets[k];
            labels[k] = +1;
        }
        for (int k = examples; k < n; ++k) {
            gradient[k] = eps_regression - targets[k - examples];
            labels[k] = -1;
        }
    }
    shrunk = false;
    kernel->prepare();
    if (regression_mode)
        cache = new CacheRegression(this, cache_size_meg);
    else
        cache = new CacheClassification(this, cache_size_meg);
    training_allocated = true;
}

void StandardSVM::releaseTrainingArrays()
{
    PHASE_SCOPE(kCacheSetUp);
    if (!training_allocated)
        return;
    delete[] active_index;
    delete[] keep_index;
    delete[] gradient;
    delete[] last_violation_iter;
    delete[] alpha;
    delete[] status;
    delete[] upper_bound;
    active_index = keep_index = last_violation_iter = nullptr;
    gradient = alpha = upper_bound = nullptr;
    status = nullptr;
    if (owned_labels != nullptr) {
        // In classification labels points to the caller's targets, which stay untouched.
        if (labels == owned_labels)
            labels = nullptr;
        delete[] owned_labels;
        owned_labels = nullptr;
    }
    delete cache;
    cache = nullptr;
    row_i = row_j = nullptr;
    training_allocated = false;
}

void StandardSVM::releaseModel()
{
    delete[] support_index;
    delete[] support_coef;
    support_index = nullptr;
    support_coef = nullptr;
    if (owned_kernel != nullptr) {
        if (kernel == owned_kernel)
            kernel = nullptr;
        delete owned_kernel;
        owned_kernel = nullptr;
    }
    if (owned_dense_rows != nullptr) {
        for (int r = 0; r < owned_row_count; ++r)
            delete[] owned_dense_rows[r];
        if (dense_rows == owned_dense_rows)
            dense_rows = nullptr;
        delete[] owned_dense_rows;
        owned_dense_rows = nullptr;
    }
    if (owned_sparse_rows != nullptr) {
        for (int r = 0; r < owned_row_count; ++r)
            delete[] owned_sparse_rows[r];
        if (sparse_rows == owned_sparse_rows)
            sparse_rows = nullptr;
        delete[] owned_sparse_rows;
        owned_sparse_rows = nullptr;
    }
    // Reset only now, since both row loops above need the count.
    owned_row_count = 0;
    model_ready = false;
    support_count = 0;
}

void StandardSVM::clear()
{
    releaseTrainingArrays();
    releaseModel();
}

// Minimises the objective over alpha[i] and alpha[j] alone, holding labels[i] * alpha[i] +
// labels[j] * alpha[j] constant. The caller must have set alpha_i_old, alpha_j_old, row_i and
// row_j for this pair; gradients are read here but not updated.
void StandardSVM::solvePair(int i, int j)
{
    const double a = alpha_i_old;
    const double b = alpha_j_old;
    const double s = labels[j] * labels[i];
    double low;
    double high;
    // The range of alpha[i] that keeps both alphas within 0 and C. With equal labels their sum is
    // fixed: for C = 1, a = 0.75 and b = 0.5, alpha[i] may run from 0.25 to 1. With opposite
    // labels their difference is fixed.
    if (s >= 0) {
        low = std::max(0.0, a + b - C);
        high = std::min(C, a + b);
    } else {
        low = std::max(0.0, a - b);
        high = std::min(C, C + a - b);
    }
    const double eta = row_i[i] - 2 * s * row_i[j] + row_j[j];
    if (eta > 0) {
        // Newton step to the minimum along the pair, then clipped. From a = b = 0 with opposite
        // labels, both gradients -1 and eta 2, t is 1; with C = 0.5 both alphas end at 0.5.
        const double t = a + (s * gradient[j] - gradient[i]) / eta;
        alpha[i] = t > high ? high : (t < low ? low : t);
    } else {
        // Flat or concave along the pair: the minimum lies at an end.
        alpha[i] = gradient[i] - s * gradient[j] > 0 ? low : high;
    }
    alpha[j] = alpha[j] - s * (alpha[i] - a);
    updateStatus(i);
    updateStatus(j);
}

namespace {

// The decision function sum_s K(x, example of s) * coef_s + bias, with
// kernelAt(e) the kernel between x and held example e; ends the process
// when the solver holds no model.
template <typename KernelAt>
double decisionFunction(const StandardSVM& svm, KernelAt kernelAt)
{
    if (!svm.model_ready)
        fatalExit(kEmptyModel, "$ No model to compute a decision value with.\n");
    double sum = 0;
    for (int s = 0; s < svm.support_count; ++s) {
        // Regression indices run to twice example_count; with 100 examples, variable 130 belongs
        // to example 30.
        const int e = svm.support_index[s] % svm.example_count;
        sum = sum + kernelAt(e) * svm.support_coef[s];
    }
    return sum + svm.bias;
}

}  // namespace

// After classification training a positive value speaks for label +1, as each coefficient is alpha
// times label.
double StandardSVM::decisionValue(double* x)
{
    PHASE_SCOPE(kScoring);
    return decisionFunction(*this, [&](int e) { return kernel->evalDense(x, e); });
}

double StandardSVM::decisionValueSparse(SparseEntry* x)
{
    PHASE_SCOPE(kScoring);
    return decisionFunction(*this, [&](int e) { return kernel->evalSparse(x, e); });
}
