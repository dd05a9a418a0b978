#include "held_out_scoring.h"

#include "standard_svm.h"

ErrorCode scoreHeldOutSample(const char* modelPath, double* sample, int label,
                             int* falsePositive, int* falseNegative, int* error,
                             double* decisionValue)
{
    // The solver, the kernel and the support vectors that loading creates
    // all go with this scope.
    StandardSVM svm;
    svm.loadModel(modelPath);
    const double value = svm.decisionValue(sample);

    *decisionValue = value;
    *error = value * label > 0.0 ? 0 : 1;
    *falsePositive = (*error == 1 && label < 0) ? 1 : 0;
    *falseNegative = *error - *falsePositive;
    return kSuccess;
}
