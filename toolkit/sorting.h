#pragma once

// Sorting with a permutation, and reordering other arrays by it.
//
// Gene ranking sorts the scores of one step and then moves the sample rows,
// the held-out row and the gene names into the same order.  The sort is a
// first-element-pivot quicksort that is not stable: which of several equal
// keys comes first follows from its fixed steps, and that order decides the
// gene order of the ranked tables, so the steps must not be "improved".
//
// The permutation records, after a sort, the index in the unsorted array of
// the element now standing at each position.

#include "error_messages.h"

// Exactly one of the four arrays must be given.  When perm is given, the
// identity permutation of n entries is made first (calloc'd, released by the
// caller with free) and handed out there, even when the arguments are then
// refused.  Sorts positions 0..n-1: chars, floats and doubles descending,
// ints ascending.  14 when the permutation cannot be made, 17 unless exactly
// one array is given, else 0.
ErrorCode sortWithPermutation(char* chars, int* ints, float* floats, double* doubles, int n,
                              int** perm);

// Sort positions left..right (both included) of the array, carrying the
// permutation along when perm is not null.  Characters compare as signed
// 8-bit values.
void quickSortChars(char* a, int left, int right, int* perm);
void quickSortInts(int* a, int left, int right, int* perm);
void quickSortFloats(float* a, int left, int right, int* perm);
void quickSortDoubles(double* a, int left, int right, int* perm);

// Exactly one of the five arrays must be given (17 otherwise).  Sets element
// i of the array to the element that stood at position perm[i], for i < n;
// perm must hold each of 0..n-1 exactly once.  Pointers are moved, never
// copied or released.  14 when the temporary cannot be made; in both failure
// cases the array is unchanged.
ErrorCode applyPermutation(char*** strings, int** ints, float** floats, double** doubles,
                           void*** pointers, int n, int* perm);
