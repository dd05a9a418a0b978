#pragma once

#include <cstdint>

#include "zeroed_array.h"

// The validators' tally of held-out errors, one record per entry of the
// gene-count schedule, in schedule order.  Records start zero-filled: an
// entry that no held-out sample reached keeps `genes` at 0, since the gene
// count is stored with every vote rather than copied from the schedule.
struct GeneCountStats {
    int32_t genes;           // gene count of the entry, stored with every vote
    int32_t votes;           // held-out samples scored at this entry
    int32_t falsePositives;  // sum of the false-positive flags of those samples
    int32_t falseNegatives;  // sum of the false-negative flags of those samples
};

// Counts one scored held-out sample at an entry of `genes` genes.
inline void recordVote(GeneCountStats& entry, int genes, int falsePositive, int falseNegative)
{
    entry.genes = genes;
    entry.votes += 1;
    entry.falsePositives += falsePositive;
    entry.falseNegatives += falseNegative;
}

// A zero-filled tally of `entries` records (at least one, so that an empty
// schedule is not mistaken for a failed allocation), released with free;
// null when memory runs out.
inline GeneCountStats* allocateGeneCountStats(int entries)
{
    return allocateZeroed<GeneCountStats>(entries > 0 ? entries : 0);
}
