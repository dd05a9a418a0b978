#pragma once

// Release procedures of Brindlow's per-step and per-case buffers.  Each frees
// only what is present and nulls every pointer it frees, so the single error
// exit can call them whatever stage the run has reached.

#include "zeroed_array.h"

// Frees, when present, the weight vector, then the rowCount rows of the step
// matrix and the matrix itself, then the held-out head.
void releasePermutationStepBuffers(int rowCount, double*** stepMatrix, double** heldOutHead,
                                   double** weights);

// Frees, when present, the training labels, the rowCount training rows and
// their array, the training-sample-name array and the gene-name-order array.
// The name texts belong to the loaded data and are left alone.
void releasePermutationCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                                   char*** trainingSampleNames, char*** geneNameOrder);
