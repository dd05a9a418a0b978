/*
 * Frees what a leave-one-out step or case holds, through two basic procedures that the other four
 * call with their own arguments. The row count passed in must be that of the matrix, as the rows
 * are reachable only through their array.
 */
#include "case_buffers.h"

#include "zeroed_array.h"

void releaseStepBuffers(int rowCount, double*** stepRows, double** heldOutHead, double** weights)
{
    releaseBuffer(weights);
    releaseRows(rowCount, stepRows);
    releaseBuffer(heldOutHead);
}

// Training rows must be the case's own by now: rows still shared with the loaded data would be
// freed with them.
void releaseCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                        char*** trainingNames, char*** geneOrder)
{
    releaseBuffer(trainingLabels);
    releaseRows(rowCount, trainingRows);
    releaseBuffer(trainingNames);
    releaseBuffer(geneOrder);
}

// The model path must be a heap buffer here, not a constant name, because it is freed.
void releaseCrossValidationStepBuffers(int rowCount, double*** stepRows, double** heldOutHead,
                                       double** weights, char** modelPath)
{
    releaseStepBuffers(rowCount, stepRows, heldOutHead, weights);
    releaseBuffer(modelPath);
}

void releaseCrossValidationCaseBuffers(int rowCount, char** folderName, int** trainingLabels,
                                       double*** trainingRows, char*** trainingNames,
                                       char*** geneOrder)
{
    releaseBuffer(folderName);
    releaseCaseBuffers(rowCount, trainingLabels, trainingRows, trainingNames, geneOrder);
}

void releasePermutationStepBuffers(int rowCount, double*** stepMatrix, double** heldOutHead,
                                   double** weights)
{
    releaseStepBuffers(rowCount, stepMatrix, heldOutHead, weights);
}

// Both name arrays are freed as arrays only; their strings stay usable for the next case.
void releasePermutationCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                                   char*** trainingSampleNames, char*** geneNameOrder)
{
    releaseCaseBuffers(rowCount, trainingLabels, trainingRows, trainingSampleNames,
                       geneNameOrder);
}
