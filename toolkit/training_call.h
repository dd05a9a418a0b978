#pragma once

// The linear training call: the only way the selection programs train.
//
// Trains a linear support vector machine (a StandardSVM with a DotKernel,
// C = 100, stopping tolerance 0.01, 50 MB row cache, at most 10,000,000 pair
// steps) on the first geneCount values of each of the sampleCount rows,
// saves the model file at modelPath and hands back the weight of every gene.
// Nothing of the engine outlives the call.

#include "error_messages.h"

struct KernelMatrix;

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

// trainLinearModel with the kernel values of the training read from a
// matrix of precomputed dot products instead of summed again.  The model
// file and the weights are those that trainLinearModel(rows, labels,
// sampleCount, geneCount, modelPath, weights) gives, byte for byte, when the
// caller keeps this contract:
//   - the matrix was computed over geneCount genes (matrix->geneCount);
//   - heldOut is -1 and the rows are the matrix's samples, all of them in
//     order (sampleCount = matrix->sampleCount); or heldOut is a sample of
//     the matrix and the rows are all the others in order (sampleCount =
//     matrix->sampleCount - 1): row v stands for sample v < heldOut ? v :
//     v + 1, as in a leave-one-out case of sample heldOut;
//   - the first geneCount values of each row are those of the sample it
//     stands for, bit for bit (so the matrix serves only a training on the
//     genes in the order it was computed in).
// The labels may be in any order (a permutation run's shuffled labels): no
// kernel value depends on them.  The rows are still read: the model file's
// support vectors and the weights come from them.  A null matrix trains
// exactly as trainLinearModel.  A matrix whose counts break the contract
// gives 17 before anything is read, trained or touched; values that do not
// come from the rows go unnoticed and give a model of those values.
ErrorCode trainLinearModelWithMatrix(double** rows, int* labels, int sampleCount, int geneCount,
                                     const char* modelPath, double** weights,
                                     const KernelMatrix* matrix, int heldOut);
