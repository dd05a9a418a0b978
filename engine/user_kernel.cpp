/*
 * Gaussian kernel over the examples the solver holds. The distance is never formed directly: |x -
 * y|^2 is multiplied out into two squared norms and a dot product, and prepare computes the norms
 * of the held examples once for all later evaluations.
 */
#include "user_kernel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "svm.h"

UserKernel::UserKernel(SVM* owner) : Kernel(owner)
{
    kernel_type = kUserKernel;
    setParameter("10");
    norms_ready = false;
}

UserKernel::~UserKernel()
{
    delete[] norms;
}

void UserKernel::setParameter(const std::string& text)
{
    const double sigma = std::strtod(text.c_str(), nullptr);
    // Text "2" gives 1 / (2 * 4) = 0.125, which getParameter turns back into 1 / sqrt(0.25) = 2.
    gamma = 1 / (sigma * (sigma + sigma));
}

void UserKernel::getParameter(std::string* text)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", 1 / std::sqrt(2 * gamma));
    *text = buffer;
}

void UserKernel::prepare()
{
    prepareSquaredNorms(&norms, &norms_ready);
}

double UserKernel::eval(int i, int j)
{
    return radialFromNorms(gamma, norms, i, j);
}

double UserKernel::evalDense(double* x, int j)
{
    double xx = 0;
    for (int k = 0; k < svm->input_dim; ++k)
        xx += x[k] * x[k];
    return std::exp(gamma * (2 * dotDenseHeld(x, j) - xx - norms[j]));
}

double UserKernel::evalSparse(SparseEntry* x, int j)
{
    double xx = 0;
    for (const SparseEntry* e = x; e->index != -1; ++e)
        xx += e->value * e->value;
    return std::exp(gamma * (2 * dotSparseHeld(x, j) - xx - norms[j]));
}
