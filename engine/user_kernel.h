#pragma once

#include <string>

#include "kernel.h"

// K(x, y) = exp(-|x - y|^2 / (2 sigma^2)); gamma = 1 / (2 sigma^2).  The
// parameter travels as a text: "%g" of sigma, so six significant digits.
// Default sigma "10" (gamma 0.005).  Every evaluation uses the squared norms,
// so prepare must run first.
class UserKernel : public Kernel {
public:
    explicit UserKernel(SVM* svm);
    void prepare() override;
    double eval(int i, int j) override;
    double evalDense(double* x, int j) override;
    double evalSparse(SparseEntry* x, int j) override;
    ~UserKernel() override;

    void setParameter(const std::string& text);
    void getParameter(std::string* text);

    double gamma = 0.005;
    double* norms = nullptr;  // squared norm of each held example, new double[]
    bool norms_ready = false;
};
