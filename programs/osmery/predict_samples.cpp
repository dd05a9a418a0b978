#include "predict_samples.h"

#include <cmath>

#include "standard_svm.h"
#include "zeroed_array.h"

ErrorCode predictSamples(const char* modelPath, double** rows, int rowCount, int valueCount,
                         int** classes)
{
    StandardSVM svm;
    svm.loadModel(modelPath);
    *classes = nullptr;

    // A model reads its first input_dim values of every row; rows shorter
    // than that cannot be classified at all.
    if (svm.input_dim > valueCount)
        return kDataFileCorrupted;

    *classes = allocateZeroed<int>(rowCount);
    if (*classes == nullptr)
        return kOutOfMemory;
    for (int i = 0; i < rowCount; ++i) {
        const double v = svm.decisionValue(rows[i]);
        if (v > 0.0 || std::isnan(v))
            (*classes)[i] = 1;
        else if (v < 0.0)
            (*classes)[i] = -1;
        else
            (*classes)[i] = 0;
    }
    return kSuccess;
}
