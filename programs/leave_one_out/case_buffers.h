#pragma once

// Release of what one leave-one-out case and one step of it hold.  The case
// runner releases its training labels, rows and name arrays through
// releaseCaseBuffers, and its weights and held-out row one by one: until its
// first ranking its rows are the loaded ones, of which it frees only the
// array.  It makes no step rows, so releaseStepBuffers and the validators'
// procedures below, the same two under the names their programs give them
// with the program's extra buffer, are library code that no program calls.
// Each frees only what is present and sets every pointer it frees to null, so
// it can be called whatever stage a case has reached, and twice.  rowCount is
// the number of training rows (the sample count less the held-out one).  The
// name strings belong to the loaded data and are never freed here.

// Frees, in this order, the weight vector, every step row and the row array,
// and the held-out head.
void releaseStepBuffers(int rowCount, double*** stepRows, double** heldOutHead, double** weights);

// Frees, in this order, the training labels, every training row and the row
// array, the training-sample-name array and the gene-name-order array.
void releaseCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                        char*** trainingNames, char*** geneOrder);

// Tolvaric's: the step buffers, then the model path.
void releaseCrossValidationStepBuffers(int rowCount, double*** stepRows, double** heldOutHead,
                                       double** weights, char** modelPath);

// Tolvaric's: the case folder name, then the case buffers.
void releaseCrossValidationCaseBuffers(int rowCount, char** folderName, int** trainingLabels,
                                       double*** trainingRows, char*** trainingNames,
                                       char*** geneOrder);

// Brindlow's: the step buffers and the case buffers as they are.
void releasePermutationStepBuffers(int rowCount, double*** stepMatrix, double** heldOutHead,
                                   double** weights);
void releasePermutationCaseBuffers(int rowCount, int** trainingLabels, double*** trainingRows,
                                   char*** trainingSampleNames, char*** geneNameOrder);
