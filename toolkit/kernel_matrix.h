#pragma once

// The dot products of every pair of loaded samples over their first genes,
// computed once so that the trainings that use them read them instead of
// summing them again.
//
// Every leave-one-out case starts its recursion with a training on the same
// genes in file order, and every kernel value that training needs is a dot
// product of two loaded samples; a permutation changes the labels only, and
// no kernel value depends on them.  Each value is summed from +0.0 in
// ascending gene order, as the engine's own linear rows sum it, so a value
// read from the matrix is bit for bit the one the training would compute.

#include "error_messages.h"

struct KernelMatrix {
    int sampleCount = 0;
    int geneCount = 0;
    // sampleCount x sampleCount, row-major: values[i * sampleCount + j] is
    // the dot product of samples i and j over genes 0..geneCount-1, equal
    // to values[j * sampleCount + i] bit for bit.  calloc'd.
    double* values = nullptr;
};

// Fills *matrix from the first geneCount values of each of the sampleCount
// rows (a geneCount of 0 or less gives zeros).  0; 17 for a negative
// sampleCount or a null row array with samples; 14 when the matrix cannot
// be allocated.  On failure *matrix is left empty.  The rows are not kept.
ErrorCode computeKernelMatrix(double** rows, int sampleCount, int geneCount, KernelMatrix* matrix);

// Frees the values when present and empties *matrix.
void releaseKernelMatrix(KernelMatrix* matrix);
