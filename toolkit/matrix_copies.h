#pragma once

// Copies of sample matrices and the leave-one-out splits.
//
// Every array made here is zero-filled (calloc) and belongs to the caller,
// who releases it with free: each row, then the row array.  Name-array copies
// hold pointers to the same strings as their source; releasing a copy frees
// only the array.  Each procedure returns 0, or 14 when an allocation fails;
// what was made up to the failure stays in the out-pointers (null where
// nothing was made yet) for the caller's release procedure.  Sources are
// never changed.

#include "error_messages.h"

// A new array of rowCount rows, row j holding values 0..n-1 of source row j.
ErrorCode copyFirstGenes(double** rows, int rowCount, int n, double*** out);

// A new array holding values 0..n-1 of v.
ErrorCode copyVector(double* v, int n, double** out);

// Splits the matrix at row k: trainRows gets copies of all rows but k (in
// order), testRow a copy of row k, all with colCount values.  When
// trainRowNames is not null it gets the row names without k in an array of
// rowCount slots whose last slot stays null; when colNamesCopy is not null
// it gets a copy of the colCount column-name pointers.  An index k outside
// 0..rowCount-1 gives 26 and makes nothing.
ErrorCode splitLeaveOneOut(double** rows, int rowCount, int colCount, int k, double*** trainRows,
                           double** testRow, char** rowNames, char** colNames,
                           char*** trainRowNames, char*** colNamesCopy);

// splitLeaveOneOut without copying the values: *trainRows gets a new array
// of the row pointers of all rows but k, in order, and *testRow row k's
// pointer; the rows stay the source's, so release only the array.  The name
// arrays are made as splitLeaveOneOut makes them.
ErrorCode splitLeaveOneOutShared(double** rows, int rowCount, int colCount, int k,
                                 double*** trainRows, double** testRow, char** rowNames,
                                 char** colNames, char*** trainRowNames, char*** colNamesCopy);

// rest gets a new array of the count-1 labels other than label k, in order;
// left gets label k.  An index k outside 0..count-1 gives 26 and makes
// nothing.
ErrorCode splitLabels(const int* labels, int count, int k, int** rest, int* left);

// A new array of the n-1 values of v other than value k, in order.  An index
// k outside 0..n-1 gives 26 and makes nothing.
ErrorCode copyVectorWithout(double* v, int n, int k, double** out);
