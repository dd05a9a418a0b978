/*
 * Passes each buffer to the release helpers by the address of the caller's pointer, which comes
 * back null, so a repeated call finds nothing left to free.
 */
#include "cross_validation_buffers.h"

#include "zeroed_array.h"

void releaseCrossValidationStepBuffers(int rowCount, double*** stepRows, double** heldOutHead,
                                       double** weights, char** modelPath)
{
    releaseBuffer(weights);
    // Needs the count the rows were allocated with, because the array carries no length.
    releaseRows(rowCount, stepRows);
    releaseBuffer(heldOutHead);
    releaseBuffer(modelPath);
}

void releaseCrossValidationCaseBuffers(int rowCount, char** folderName, int** trainingLabels,
                                       double*** trainingRows, char*** trainingNames,
                                       char*** geneOrder)
{
    releaseBuffer(folderName);
    releaseBuffer(trainingLabels);
    releaseRows(rowCount, trainingRows);
    releaseBuffer(trainingNames);
    releaseBuffer(geneOrder);
}
