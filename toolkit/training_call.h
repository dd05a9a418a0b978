#pragma once

// The linear training call: the only way the selection programs train.
//
// Trains a linear support vector machine (a StandardSVM with a DotKernel,
// C = 100, stopping tolerance 0.01, 50 MB row cache, at most 10,000,000 pair
// steps) on the first geneCount values of each of the sampleCount rows,
// saves the model file at modelPath and hands back the weight of every gene.
// Nothing of the engine outlives the call.

#include "error_messages.h"

// labels must all be 1 or -1 (21 otherwise, before anything is trained or
// any file is touched).  Returns 0 with a new vector of geneCount weights in
// *weights (calloc'd, released by the caller with free) once the model file
// has been written; 22 when the training finds no solution (no model file
// created or truncated, *weights unchanged); 19 when the model file cannot
// be created; 16 when it cannot be written in full; 14 when memory runs out
// (*weights null when the weight vector itself could not be made).  *weights
// never holds a vector after a failure and what it held before is not
// released, so pass it empty.
ErrorCode trainLinearModel(double** rows, int* labels, int sampleCount, int geneCount,
                           const char* modelPath, double** weights);
