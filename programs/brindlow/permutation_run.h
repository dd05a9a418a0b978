#pragma once

// The leave-one-out runs of Brindlow on shuffled labels, and the statistics
// file that receives one error table per permutation.

#include <cstdint>

#include "error_messages.h"
#include "gene_count_stats.h"

// Every training of the run saves its model under this one name in the
// working directory; the file is deleted right after the held-out sample has
// been scored with it.
extern const char* const permutationModelPath;

// The loaded data set and the schedule, which stay in file order for the
// whole run: every case works on copies of its own.
struct PermutationData {
    double** matrix;     // sampleCount rows of geneCount values
    char** sampleNames;  // sampleCount names
    char** geneNames;    // geneCount names (null for control rows)
    int sampleCount;
    int geneCount;
    const int* schedule;  // stepCount gene counts, largest first
    int stepCount;
};

// Runs the recursion of one case, the sample `heldOut` left out, with the
// shuffled labels: per schedule entry it advances the bar, trains on the
// first n genes of the other samples, scores the held-out sample, deletes
// the model file, tallies the outcome into tally[j] and ranks the genes of
// the case's own copies.  A training without a solution (22) ends the case
// quietly, the bar advancing once for every entry left.  Any other failure
// code is returned; the case's buffers are released on every way out.
ErrorCode runPermutationCase(const PermutationData& data, int* shuffledLabels, int heldOut,
                             GeneCountStats* tally);

// The line that heads the statistics file.
ErrorCode writeSeedLine(int fd, uint32_t seed);

// The line that opens the table of permutation p, written before its cases.
ErrorCode writePermutationHeader(int fd, int permutation);

// The table of one permutation: its title, its column header and one row
// per schedule entry, each record set to zero right after its row, so that
// the next permutation counts from scratch.  Rates divide by the entry's
// votes.  Returns 16 when a line cannot be written whole.
ErrorCode writePermutationTable(int fd, GeneCountStats* tally, int stepCount);
