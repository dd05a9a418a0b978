#pragma once

#include "sparse_vector.h"

class SVM;

// Kernel type identifiers, as the model file stores them; each has its
// entry in kernel_formats.cpp.
enum KernelType : int {
    kDotKernel = 0,
    kPolynomialKernel = 1,
    kGaussianKernel = 2,
    kSigmoidKernel = 3,
    kUserKernel = 4,
};

// Similarity of two examples.  A kernel is bound to one solver: constructing
// it registers it as that solver's kernel.  It reads the solver's examples
// (dense_rows or sparse_rows, input_dim, example_count) and owns nothing of
// the solver.  Sums start at 0 and run in ascending index order.
//
// evalDense and evalSparse compare an outside vector with a held example of
// whatever kind the solver holds: a dense vector against a sparse model (or
// the reverse) is evaluated as if both were dense vectors of input_dim
// values: an index missing from the sparse vector counts as 0, and entries
// whose index lies outside [0, input_dim) are not part of it.
class Kernel {
public:
    explicit Kernel(SVM* svm);
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Precomputation once the solver's examples are in place.
    virtual void prepare();
    // K of held examples i and j.
    virtual double eval(int i, int j) = 0;
    // K of the outside dense vector x (input_dim values) and held example j.
    virtual double evalDense(double* x, int j) = 0;
    // K of the outside sparse vector x and held example j.
    virtual double evalSparse(SparseEntry* x, int j) = 0;
    virtual ~Kernel();
    // row[k] := eval(i, k) for k = columns[p], p < count (k = p when columns
    // is null).  Kernels override it to compute several values at once; the
    // values are those of eval, bit for bit.
    virtual void evalRow(int i, const int* columns, int count, double* row);

    // Dot product of held examples i and j (sparse merge in sparse mode).
    double dot(int i, int j);
    // x against dense_rows[j] over input_dim values, whatever sparse_mode says.
    double dotDense(double* x, int j);
    // x merged with sparse_rows[j], whatever sparse_mode says.
    double dotSparse(SparseEntry* x, int j);

    SVM* svm;
    int kernel_type = 0;

protected:
    // Outside vector against a held example of the solver's kind.
    double dotDenseHeld(const double* x, int j);
    double dotSparseHeld(const SparseEntry* x, int j);
    // Squared distance between an outside vector and held example j.
    double distanceDenseHeld(const double* x, int j);
    double distanceSparseHeld(const SparseEntry* x, int j);

    // The set-up of the two radial kernels (their prepare): the squared norm
    // of every held example, ascending, in a new array that replaces *norms,
    // and *norms_ready set.
    void prepareSquaredNorms(double** norms, bool* norms_ready);
    // Their value for held examples i and j from those norms:
    // exp(gamma * (2 dot(i, j) - norms[i] - norms[j])), one dot product.
    double radialFromNorms(double gamma, const double* norms, int i, int j);
};

// Sparse merge of two vectors ended by index -1.
double sparseDot(const SparseEntry* x, const SparseEntry* y);

// Dot products of the held examples known before a training: a square
// matrix, row-major, `stride` values per row, that holds the dot product of
// every pair of its rows.  The held examples stand for its rows in order,
// except that row `skipped` (when it is not -1) stands for no example:
// example e is matrix row e < skipped ? e : e + 1.  So a training on all
// rows but one of the matrix (a leave-one-out case) serves from it as it is.
struct PrecomputedDots {
    const double* values = nullptr;
    int stride = 0;
    int skipped = -1;
};

// The linear kernel of x with `count` of the rows: row[k] := dot(x, rows[k])
// over n values for k = columns[p], p < count (k = p when columns is null).
// Several sums are in flight at once, each summed from +0.0 in ascending
// index order as one sum alone would be, so the values are those of a plain
// loop bit for bit.
void linearDots(const double* x, double* const* rows, int n, const int* columns, int count,
                double* row);

// K(x, y) = dot(x, y).
//
// With a precomputed source (servePrecomputed), K of two held examples is
// read from it instead of summed: the caller vouches that it holds, for the
// examples the solver trains on, exactly the values dot() would give, and
// that it outlives the training.  Outside vectors are still summed.
class DotKernel : public Kernel {
public:
    explicit DotKernel(SVM* svm);
    double eval(int i, int j) override;
    double evalDense(double* x, int j) override;
    double evalSparse(SparseEntry* x, int j) override;
    void evalRow(int i, const int* columns, int count, double* row) override;

    // Serves eval and evalRow from `source` (values null: sums again).
    void servePrecomputed(const PrecomputedDots& source);

private:
    int matrixRow(int example) const
    {
        return precomputed_.skipped < 0 || example < precomputed_.skipped ? example : example + 1;
    }
    void precomputedRow(int i, const int* columns, int count, double* row) const;

    PrecomputedDots precomputed_;
};

// K(x, y) = (scale * dot(x, y) + offset)^degree; a degree of 1 or less gives
// the base itself.  Defaults: degree 2, scale 1, offset 1.
class PolynomialKernel : public Kernel {
public:
    explicit PolynomialKernel(SVM* svm);
    double eval(int i, int j) override;
    double evalDense(double* x, int j) override;
    double evalSparse(SparseEntry* x, int j) override;

    void setParameters(int degree, double scale, double offset);
    void getParameters(int* degree, double* scale, double* offset);

    int degree = 2;
    double scale = 1.0;
    double offset = 1.0;

private:
    double power(double d) const;
};

// K(x, y) = exp(-|x - y|^2 / std^2); gamma = 1 / std^2.  Default std 10.
class GaussianKernel : public Kernel {
public:
    explicit GaussianKernel(SVM* svm);
    void prepare() override;
    double eval(int i, int j) override;
    double evalDense(double* x, int j) override;
    double evalSparse(SparseEntry* x, int j) override;
    ~GaussianKernel() override;

    void setStd(double std);
    void getStd(double* std);

    double gamma = 0.01;
    double* norms = nullptr;  // squared norm of each held example, new double[]
    bool norms_ready = false;
};

// K(x, y) = tanh(scale * dot(x, y) + offset).  Defaults: scale 1, offset 1.
class SigmoidKernel : public Kernel {
public:
    explicit SigmoidKernel(SVM* svm);
    double eval(int i, int j) override;
    double evalDense(double* x, int j) override;
    double evalSparse(SparseEntry* x, int j) override;

    void setParameters(double scale, double offset);
    void getParameters(double* scale, double* offset);

    double scale = 1.0;
    double offset = 1.0;
};
