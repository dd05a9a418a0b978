#include "cross_validation_buffers.h"

#include <cstdlib>

namespace {

template <typename T>
void releaseArray(T** array)
{
    if (*array == nullptr)
        return;
    std::free(*array);
    *array = nullptr;
}

void releaseRows(int rowCount, double*** rows)
{
    if (*rows == nullptr)
        return;
    for (int j = 0; j < rowCount; ++j)
        releaseArray(&(*rows)[j]);
    releaseArray(rows);
}

}  // namespace

void releaseCrossValidationStepBuffers(int rowCount, double*** stepRows, double** heldOutHead,
                                       double** weights, char** modelPath)
{
    releaseArray(weights);
    releaseRows(rowCount, stepRows);
    releaseArray(heldOutHead);
    releaseArray(modelPath);
}

void releaseCrossValidationCaseBuffers(int rowCount, char** folderName, int** trainingLabels,
                                       double*** trainingRows, char*** trainingNames,
                                       char*** geneOrder)
{
    releaseArray(folderName);
    releaseArray(trainingLabels);
    releaseRows(rowCount, trainingRows);
    releaseArray(trainingNames);
    releaseArray(geneOrder);
}
