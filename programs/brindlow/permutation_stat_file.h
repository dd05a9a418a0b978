#pragma once

// Brindlow's statistics file: a "Seed : %u" line, then for every
// permutation a "Permutation : %d" line, written before its cases run, and,
// once they have run, its error table.

#include <cstdint>

#include "error_messages.h"
#include "gene_count_stats.h"

// The line that heads the statistics file.
ErrorCode writeSeedLine(int fd, uint32_t seed);

// The line that opens the table of permutation p, written before its cases.
ErrorCode writePermutationHeader(int fd, int permutation);

// The table of one permutation: its title, its column header and one row
// per schedule entry, each record set to zero right after its row, so that
// the next permutation counts from scratch.  Rates divide by the entry's
// votes.  Returns 16 when a line cannot be written whole.
ErrorCode writePermutationTable(int fd, GeneCountStats* tally, int stepCount);
