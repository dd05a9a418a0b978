#pragma once

// The permutations of Brindlow: every one shuffles the labels as read and
// runs the leave-one-out estimate on the shuffle, writing nothing per case;
// its error table goes to the statistics file once all its cases have run.

#include "error_messages.h"
#include "gene_count_stats.h"
#include "leave_one_out_case.h"

// Every training of the run saves its model under this one name in the
// working directory; the file is deleted right after the held-out sample has
// been scored with it.
extern const char* const permutationModelPath;

// Runs permutationCount permutations of `labels` (data.sampleCount of them,
// never changed) over the loaded data, tallying into tally (one record per
// schedule entry) and writing each permutation's header and table to
// statOutput.  Returns the code of the first failure.
ErrorCode runPermutations(const LeaveOneOutData& data, const int* labels, int permutationCount,
                          GeneCountStats* tally, int statOutput);
