#pragma once

// Release of the buffers that one leave-one-out case and one step of it
// hold.  Both free only what is present and set every pointer they free to
// null, so the single error exit of the program can call them whatever stage
// the run has reached.  rowCount is the number of training rows (the sample
// count less the held-out one).

// Frees, in this order, the weight vector, every step row and the row
// array, the held-out head and the model path.
void releaseCrossValidationStepBuffers(int rowCount, double*** stepRows, double** heldOutHead,
                                       double** weights, char** modelPath);

// Frees, in this order, the case folder name, the training labels, every
// training row and the row array, the training-sample-name array and the
// gene-name-order array.  The name strings belong to the loaded data and
// are not freed.
void releaseCrossValidationCaseBuffers(int rowCount, char** folderName, int** trainingLabels,
                                       double*** trainingRows, char*** trainingNames,
                                       char*** geneOrder);
