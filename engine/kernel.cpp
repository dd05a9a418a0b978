#include "kernel.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "svm.h"

// ---------------------------------------------------------------- Kernel

Kernel::Kernel(SVM* owner) : svm(owner)
{
    svm->setKernel(this);
}

Kernel::~Kernel() = default;

void Kernel::prepare() {}

void Kernel::evalRow(int i, const int* columns, int count, double* row)
{
    for (int p = 0; p < count; ++p) {
        const int k = columns != nullptr ? columns[p] : p;
        row[k] = eval(i, k);
    }
}

double sparseDot(const SparseEntry* x, const SparseEntry* y)
{
    double sum = 0;
    while (x->index != -1 && y->index != -1) {
        if (x->index == y->index) {
            sum += x->value * y->value;
            ++x;
            ++y;
        } else if (x->index < y->index) {
            ++x;
        } else {
            ++y;
        }
    }
    return sum;
}

namespace {

double denseDot(const double* x, const double* y, int n)
{
    double sum = 0;
    for (int k = 0; k < n; ++k)
        sum += x[k] * y[k];
    return sum;
}

// Dense x against a sparse row: the entries the row holds, in ascending
// order; an index outside [0, n) is not part of the vector.
double denseSparseDot(const double* x, int n, const SparseEntry* row)
{
    double sum = 0;
    for (; row->index != -1; ++row) {
        if (row->index >= 0 && row->index < n)
            sum += x[row->index] * row->value;
    }
    return sum;
}

// Squared distance over the union of two sparse index sets, in walking order.
double sparseDistance(const SparseEntry* x, const SparseEntry* r)
{
    double sum = 0;
    while (x->index != -1 && r->index != -1) {
        if (x->index == r->index) {
            const double d = x->value - r->value;
            sum += d * d;
            ++x;
            ++r;
        } else if (x->index < r->index) {
            sum += x->value * x->value;
            ++x;
        } else {
            sum += r->value * r->value;
            ++r;
        }
    }
    for (; x->index != -1; ++x)
        sum += x->value * x->value;
    for (; r->index != -1; ++r)
        sum += r->value * r->value;
    return sum;
}

// Dense x against a sparse row expanded to n positions (0 where the row has
// no entry), position by position in ascending order.  Entries outside
// [0, n) are not part of the expanded row.
double denseSparseDistance(const double* x, int n, const SparseEntry* r)
{
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        while (r->index != -1 && r->index < k)
            ++r;
        const double d = r->index == k ? x[k] - r->value : x[k];
        sum += d * d;
    }
    return sum;
}

}  // namespace

double Kernel::dot(int i, int j)
{
    if (svm->sparse_mode)
        return sparseDot(svm->sparse_rows[i], svm->sparse_rows[j]);
    return denseDot(svm->dense_rows[i], svm->dense_rows[j], svm->input_dim);
}

double Kernel::dotDense(double* x, int j)
{
    return denseDot(x, svm->dense_rows[j], svm->input_dim);
}

double Kernel::dotSparse(SparseEntry* x, int j)
{
    return sparseDot(x, svm->sparse_rows[j]);
}

double Kernel::dotDenseHeld(const double* x, int j)
{
    if (svm->sparse_mode)
        return denseSparseDot(x, svm->input_dim, svm->sparse_rows[j]);
    return denseDot(x, svm->dense_rows[j], svm->input_dim);
}

double Kernel::dotSparseHeld(const SparseEntry* x, int j)
{
    if (svm->sparse_mode)
        return sparseDot(x, svm->sparse_rows[j]);
    double sum = 0;
    const double* row = svm->dense_rows[j];
    for (; x->index != -1; ++x) {
        if (x->index >= 0 && x->index < svm->input_dim)
            sum += x->value * row[x->index];
    }
    return sum;
}

double Kernel::distanceDenseHeld(const double* x, int j)
{
    if (svm->sparse_mode)
        return denseSparseDistance(x, svm->input_dim, svm->sparse_rows[j]);
    const double* r = svm->dense_rows[j];
    double sum = 0;
    for (int k = 0; k < svm->input_dim; ++k) {
        const double d = x[k] - r[k];
        sum += d * d;
    }
    return sum;
}

double Kernel::distanceSparseHeld(const SparseEntry* x, int j)
{
    if (svm->sparse_mode)
        return sparseDistance(x, svm->sparse_rows[j]);
    // Sparse x expanded to the dense row's input_dim positions.
    const double* r = svm->dense_rows[j];
    const int n = svm->input_dim;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        while (x->index != -1 && x->index < k)
            ++x;
        const double d = x->index == k ? x->value - r[k] : 0.0 - r[k];
        sum += d * d;
    }
    return sum;
}

void Kernel::prepareSquaredNorms(double** norms, bool* norms_ready)
{
    const int count = svm->example_count;
    double* fresh = new double[count > 0 ? count : 0];
    for (int i = 0; i < count; ++i)
        fresh[i] = dot(i, i);
    delete[] *norms;
    *norms = fresh;
    *norms_ready = true;
}

double Kernel::radialFromNorms(double gamma, const double* norms, int i, int j)
{
    return std::exp(gamma * (2 * dot(i, j) - norms[i] - norms[j]));
}

// ---------------------------------------------------------------- DotKernel

namespace {

// Two doubles side by side in one vector register; each lane gets the very
// operations a single double would.
typedef double DoublePair __attribute__((vector_size(16)));

// Six pairs: twelve sums, as many as the registers hold on 32-bit x86
// besides the value they share.
constexpr int kPairsInFlight = 6;

// The linear kernel of x with `count` of the rows: those listed in
// `columns` (kColumns) or the first `count`, each value stored at its row's
// index.  One sum at a time waits on the latency of every addition; twelve
// independent sums in flight, two to a vector register, keep the adders
// busy.  Each is still summed from 0 in ascending index order with the same
// operations on doubles, so the values equal those of dot().
template <bool kColumns>
void linearRow(const double* x, double* const* rows, int n, const int* columns, int count,
               double* row)
{
    auto column = [columns](int p) { return kColumns ? columns[p] : p; };
    int p = 0;
    for (; p + 2 * kPairsInFlight <= count; p += 2 * kPairsInFlight) {
        int k[2 * kPairsInFlight];
        const double* y[2 * kPairsInFlight];
        for (int q = 0; q < 2 * kPairsInFlight; ++q) {
            k[q] = column(p + q);
            y[q] = rows[k[q]];
        }
        DoublePair sums[kPairsInFlight] = {};
        for (int d = 0; d < n; ++d) {
            const DoublePair v = {x[d], x[d]};
            for (int q = 0; q < kPairsInFlight; ++q)
                sums[q] += v * DoublePair{y[2 * q][d], y[2 * q + 1][d]};
        }
        for (int q = 0; q < kPairsInFlight; ++q) {
            row[k[2 * q]] = sums[q][0];
            row[k[2 * q + 1]] = sums[q][1];
        }
    }
    for (; p + 2 <= count; p += 2) {
        const int k0 = column(p);
        const int k1 = column(p + 1);
        const double* y0 = rows[k0];
        const double* y1 = rows[k1];
        DoublePair sum = {};
        for (int d = 0; d < n; ++d)
            sum += DoublePair{x[d], x[d]} * DoublePair{y0[d], y1[d]};
        row[k0] = sum[0];
        row[k1] = sum[1];
    }
    if (p < count) {
        const int k = column(p);
        row[k] = denseDot(x, rows[k], n);
    }
}

}  // namespace

void linearDots(const double* x, double* const* rows, int n, const int* columns, int count,
                double* row)
{
    if (columns != nullptr)
        linearRow<true>(x, rows, n, columns, count, row);
    else
        linearRow<false>(x, rows, n, nullptr, count, row);
}

DotKernel::DotKernel(SVM* owner) : Kernel(owner)
{
    kernel_type = kDotKernel;
}

void DotKernel::servePrecomputed(const PrecomputedDots& source)
{
    precomputed_ = source;
}

double DotKernel::eval(int i, int j)
{
    if (precomputed_.values != nullptr)
        return precomputed_.values[static_cast<size_t>(matrixRow(i)) * precomputed_.stride
                                   + matrixRow(j)];
    return dot(i, j);
}

// The values of row i that evalRow would sum, read from the source: for a
// full row, the matrix row with the skipped entry left out.
void DotKernel::precomputedRow(int i, const int* columns, int count, double* row) const
{
    const double* source =
        precomputed_.values + static_cast<size_t>(matrixRow(i)) * precomputed_.stride;
    if (columns != nullptr) {
        for (int p = 0; p < count; ++p) {
            const int k = columns[p];
            row[k] = source[matrixRow(k)];
        }
        return;
    }
    const int skipped = precomputed_.skipped;
    const int before = skipped < 0 || skipped > count ? count : skipped;
    std::memcpy(row, source, static_cast<size_t>(before) * sizeof(double));
    if (before < count)
        std::memcpy(row + before, source + before + 1,
                    static_cast<size_t>(count - before) * sizeof(double));
}

double DotKernel::evalDense(double* x, int j)
{
    return dotDenseHeld(x, j);
}

double DotKernel::evalSparse(SparseEntry* x, int j)
{
    return dotSparseHeld(x, j);
}

void DotKernel::evalRow(int i, const int* columns, int count, double* row)
{
    if (precomputed_.values != nullptr) {
        precomputedRow(i, columns, count, row);
        return;
    }
    if (svm->sparse_mode) {
        Kernel::evalRow(i, columns, count, row);
        return;
    }
    double** rows = svm->dense_rows;
    linearDots(rows[i], rows, svm->input_dim, columns, count, row);
}

// ---------------------------------------------------------------- PolynomialKernel

PolynomialKernel::PolynomialKernel(SVM* owner) : Kernel(owner)
{
    kernel_type = kPolynomialKernel;
    setParameters(2, 1.0, 1.0);
}

void PolynomialKernel::setParameters(int new_degree, double new_scale, double new_offset)
{
    degree = new_degree;
    scale = new_scale;
    offset = new_offset;
}

void PolynomialKernel::getParameters(int* out_degree, double* out_scale, double* out_offset)
{
    *out_degree = degree;
    *out_scale = scale;
    *out_offset = offset;
}

double PolynomialKernel::power(double d) const
{
    const double t = scale * d + offset;
    double product = t;
    for (int k = 1; k < degree; ++k)
        product = product * t;
    return product;
}

double PolynomialKernel::eval(int i, int j)
{
    return power(dot(i, j));
}

double PolynomialKernel::evalDense(double* x, int j)
{
    return power(dotDenseHeld(x, j));
}

double PolynomialKernel::evalSparse(SparseEntry* x, int j)
{
    return power(dotSparseHeld(x, j));
}

// ---------------------------------------------------------------- GaussianKernel

GaussianKernel::GaussianKernel(SVM* owner) : Kernel(owner)
{
    kernel_type = kGaussianKernel;
    setStd(10.0);
    norms_ready = false;
}

GaussianKernel::~GaussianKernel()
{
    delete[] norms;
}

void GaussianKernel::setStd(double std)
{
    gamma = 1 / (std * std);
}

void GaussianKernel::getStd(double* std)
{
    *std = 1 / std::sqrt(gamma);
}

void GaussianKernel::prepare()
{
    prepareSquaredNorms(&norms, &norms_ready);
}

double GaussianKernel::eval(int i, int j)
{
    return radialFromNorms(gamma, norms, i, j);
}

double GaussianKernel::evalDense(double* x, int j)
{
    return std::exp(-gamma * distanceDenseHeld(x, j));
}

double GaussianKernel::evalSparse(SparseEntry* x, int j)
{
    return std::exp(-gamma * distanceSparseHeld(x, j));
}

// ---------------------------------------------------------------- SigmoidKernel

SigmoidKernel::SigmoidKernel(SVM* owner) : Kernel(owner)
{
    kernel_type = kSigmoidKernel;
    setParameters(1.0, 1.0);
}

void SigmoidKernel::setParameters(double new_scale, double new_offset)
{
    scale = new_scale;
    offset = new_offset;
}

void SigmoidKernel::getParameters(double* out_scale, double* out_offset)
{
    *out_scale = scale;
    *out_offset = offset;
}

double SigmoidKernel::eval(int i, int j)
{
    return std::tanh(scale * dot(i, j) + offset);
}

double SigmoidKernel::evalDense(double* x, int j)
{
    return std::tanh(scale * dotDenseHeld(x, j) + offset);
}

double SigmoidKernel::evalSparse(SparseEntry* x, int j)
{
    return std::tanh(scale * dotSparseHeld(x, j) + offset);
}
