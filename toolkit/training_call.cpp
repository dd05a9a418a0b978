#include "training_call.h"

#include "kernel.h"
#include "kernel_matrix.h"
#include "standard_svm.h"
#include "zeroed_array.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The one set of engine options the selection programs train with.  Nine of
// them repeat the solver's defaults; all are set on every call so that the
// training never depends on what the defaults happen to be.
const char* const kOptions[][2] = {
    {"regression_mode", "0"},
    {"C", "100"},
    {"eps_regression", "0.5"},
    {"unshrink_mode", "0"},
    {"n_max_unshrink", "2"},
    {"cache_size_meg", "50"},
    {"eps_fin", "0.01"},
    {"n_iter_min_to_shrink", "100"},
    {"eps_shrink", "1E-9"},
    {"eps_bornes", "1E-12"},
    {"sparse_mode", "0"},
};

constexpr int kMaxIterMillions = 10;

// Both doors: `dots`, when not null, is what the kernel serves its values
// from.
ErrorCode train(double** rows, int* labels, int sampleCount, int geneCount,
                const char* modelPath, double** weights, const PrecomputedDots* dots)
{
    // Declared before the solver so that it is released after the solver is
    // gone: the solver uses it as its labels until then.
    Owned<double> targets;
    StandardSVM svm;

    targets.reset(allocateZeroed<double>(sampleCount));
    if (!targets)
        return kOutOfMemory;
    for (int k = 0; k < sampleCount; ++k) {
        if (labels[k] == 1)
            targets.get()[k] = 1.0;
        else if (labels[k] == -1)
            targets.get()[k] = -1.0;
        else
            return kIndexFileCorrupted;
    }

    for (const auto& option : kOptions)
        svm.setOption(option[0], option[1]);

    // Registers itself with the solver; deleted before the solver is.
    std::unique_ptr<DotKernel> kernel = std::make_unique<DotKernel>(&svm);
    if (dots != nullptr)
        kernel->servePrecomputed(*dots);

    ErrorCode result = svm.train(rows, nullptr, targets.get(), sampleCount, geneCount,
                                 kMaxIterMillions);
    if (result == 0)
        result = svm.saveModel(modelPath != nullptr ? modelPath : "", weights, nullptr);
    kernel.reset();
    return result;
}

}  // namespace

ErrorCode trainLinearModel(double** rows, int* labels, int sampleCount, int geneCount,
                           const char* modelPath, double** weights)
{
    return train(rows, labels, sampleCount, geneCount, modelPath, weights, nullptr);
}

ErrorCode trainLinearModelWithMatrix(double** rows, int* labels, int sampleCount, int geneCount,
                                     const char* modelPath, double** weights,
                                     const KernelMatrix* matrix, int heldOut)
{
    if (matrix == nullptr)
        return train(rows, labels, sampleCount, geneCount, modelPath, weights, nullptr);
    const bool all = heldOut == -1 && sampleCount == matrix->sampleCount;
    const bool allButOne = heldOut >= 0 && heldOut < matrix->sampleCount
                           && sampleCount == matrix->sampleCount - 1;
    if (matrix->values == nullptr || matrix->geneCount != geneCount || !(all || allButOne))
        return kInternalError;
    PrecomputedDots dots;
    dots.values = matrix->values;
    dots.stride = matrix->sampleCount;
    dots.skipped = heldOut;
    return train(rows, labels, sampleCount, geneCount, modelPath, weights, &dots);
}
