#pragma once

// Library code: no program of the suite calls this unit; it is kept as an alternative ranking.

// Ranking by weight and correlation: a second ranking beside rankGenes.
// The score of gene i is (|weight i| + |r i|)^2, r i being the Pearson
// correlation of column i over the rows with the labels; the genes are then
// put in descending order of score by an exchange sort that moves the
// values of every row, the optional extra vector and the order array along.
// The sort exchanges equal neighbours too, so genes of equal score end in
// the reverse of their order before the sort; a not-a-number score counts
// as equal to its neighbour.

#include "error_messages.h"

// rows, extra, order and weights are the addresses of the caller's arrays;
// extra may be null or point to null (no extra vector).  labels holds one
// number per row (for instance +1.0 and -1.0).  The order array (n entries,
// typically 0 to n-1) records, per position, the gene that stood there
// before the sort.  Gene names are not moved.  0, or 14 when a temporary
// cannot be allocated (nothing is changed then).
ErrorCode rankGenesByCorrelation(int n, double*** rows, double** extra, double* labels,
                                 int rowCount, int** order, double** weights);

// Hands out through *correlations a new zero-filled (calloc) array of n
// doubles, entry i the Pearson correlation of column i over the rowCount rows
// with the labels; the caller frees it.  0, or 14.
ErrorCode correlateGenes(int n, double** rows, double* labels, int rowCount,
                         double** correlations);

// Stores in *r the Pearson correlation coefficient of the first count values
// of x and y.  A count of 0, or constant values, gives a not-a-number or an
// infinite coefficient.
void pearsonCorrelation(double* x, double* y, int count, double* r);
