#pragma once

#include <cstdint>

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
