/*
 * Frees the buffers of one permutation step or case in a fixed order. Row counts must match the
 * matrices passed, since each row is freed before its row array is lost.
 */
#include "permutation_buffers.h"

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
