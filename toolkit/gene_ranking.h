#pragma once

// Gene ranking: turn the weights of one training step into ranking scores
// and put the genes in ranked order.
//
// With labels, the score of gene i is (mean over the rows labelled 1 minus
// the mean over all other rows) times weight i; without labels it is the
// absolute weight.  The scores are sorted in descending order (ties as the
// sort's fixed steps give them), and the first n values of every row, of the
// optional extra row and the first n gene names are moved into the same
// order.  Columns from n on keep their values and places.

#include "error_messages.h"

// rows, geneNames and weights are the addresses of the caller's array
// pointers; extra is the address of the extra row's pointer, or null, and
// labels may be null.  On return weights[i] is the i-th largest score, and
// column i of every row and name i belong to the gene that had it.
// 0 on success, 14 when a temporary cannot be allocated.
ErrorCode rankGenes(int n, double*** rows, double** extra, int* labels, int rowCount,
                    char*** geneNames, double** weights);

// rankGenes for a caller that reads only the first `keep` columns of the
// rows afterwards (the next step of a recursion on fewer genes): the same
// scores from the first n values of every row, the same sort, and the same
// n gene names and scores in ranked order, but only the first `keep` values
// of every row and of the extra row are reordered.  Columns keep..n-1 then
// hold some of the rows' first n values in no stated order; columns from n
// on keep theirs.  A keep above n counts as n (rankGenes itself), one below
// 0 as 0.
ErrorCode rankGenesKeeping(int n, int keep, double*** rows, double** extra, int* labels,
                           int rowCount, char*** geneNames, double** weights);

// rankGenesKeeping for rows that the caller may not change (a leave-one-out
// case that still reads the loaded samples): the same scores, sort, names
// and weights, with the first `keep` values of every row and of the extra
// row, in ranked order, in new rows of their own: *keptRows gets rowCount
// rows of keep values, *keptExtra (when extra is not null) the extra row's.
// The rows and the extra row are only read.  The new rows are the caller's,
// released with free, also after a 14, which leaves what was made so far
// handed out (null where nothing was made).  A keep outside 0..n is taken as
// rankGenesKeeping takes it.
ErrorCode rankGenesInto(int n, int keep, double** rows, double* extra, int* labels, int rowCount,
                        char*** geneNames, double** weights, double*** keptRows,
                        double** keptExtra);
