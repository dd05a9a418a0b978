#include "permutation_buffers.h"

namespace {

void releaseRows(int rowCount, double*** rows)
{
    if (*rows == nullptr)
        return;
    for (int i = 0; i < rowCount; ++i)
        releaseBuffer(&(*rows)[i]);
    releaseBuffer(rows);
}

}  // namespace

void releasePermutationStepBuffers(int rowCount, double*** stepMatrix, double** heldOutHead,
                                   double** weights)
{
    releaseBuffer(weights);
    releaseRows(rowCount, stepMatrix);
    releaseBuffer(heldOutHead);
}

void releasePermutationCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                                   char*** trainingSampleNames, char*** geneNameOrder)
{
    releaseBuffer(trainingLabels);
    releaseRows(rowCount, trainingRows);
    releaseBuffer(trainingSampleNames);
    releaseBuffer(geneNameOrder);
}
