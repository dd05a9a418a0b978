#pragma once

#include <string>

#include "svm.h"

// The concrete solver: C-SVM classification (one variable per example, the
// targets are the labels +1/-1) or epsilon-tube regression (two variables per
// example).  Defaults: C 100, eps_regression 0.7, a row cache of 50 MB,
// classification.  Training allocates the per-variable arrays and the row
// cache; a successful training keeps the support vectors (every variable with
// alpha > eps_bornes) and the bias as the model.
//
// In a training the example rows, the targets and the kernel belong to the
// caller.  A model read by loadModel brings its own kernel and example rows;
// the solver records them in the owned_* fields and releases exactly those.
class StandardSVM : public SVM {
public:
    StandardSVM();

    void solvePair(int i, int j) override;
    int setOption(const std::string& name, const std::string& value) override;
    ~StandardSVM() override;

    // 0, 22 when the solve does not converge or no free variable is left for
    // the bias, 14 when memory for the training cannot be obtained, 17 when no
    // kernel is registered.  Only the rows of the current kind are read.
    int train(double** dense_examples, SparseEntry** sparse_examples, double* targets,
              int n_examples, int input_dim, int max_iter_millions);
    void initTraining();
    // Releases the training arrays, the cache and the model; a second call
    // does nothing.
    void clear();

    // Decision function of the present model at x (input_dim values, or a
    // sparse vector ended by index -1).  Ends the process without a model.
    double decisionValue(double* x);
    double decisionValueSparse(SparseEntry* x);

    // Model file writer and reader (model_file.cpp).
    int saveModel(const std::string& file, double** weights_out, double* bias_out);
    void loadModel(const std::string& file);

    double C = 100.0;
    bool training_allocated = false;
    bool model_ready = false;
    double eps_regression = 0.7;
    double cache_size_meg = 50.0;
    int support_count = 0;
    int bound_support_count = 0;
    int* support_index = nullptr;   // new int[support_count]
    double* support_coef = nullptr; // new double[support_count]
    bool regression_mode = false;

    // What the solver created itself and releases in clear().  loadModel sets
    // them: owned_kernel is the kernel it built with new; owned_dense_rows or
    // owned_sparse_rows is the row array it built with new T*[owned_row_count]()
    // (value-initialised, so rows not yet read are null), each row built with
    // new double[] or new SparseEntry[].  owned_labels is the labels array of
    // a regression training.
    Kernel* owned_kernel = nullptr;
    double** owned_dense_rows = nullptr;
    SparseEntry** owned_sparse_rows = nullptr;
    int owned_row_count = 0;
    double* owned_labels = nullptr;

private:
    void releaseTrainingArrays();
    void releaseModel();
};
