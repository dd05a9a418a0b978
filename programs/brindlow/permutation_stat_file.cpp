/*
 * Writes the text of the statistics file line by line to an open descriptor, passing on the first
 * write failure. The table writer also clears the tally as it goes, so a tally can be printed only
 * once.
 */
#include "permutation_stat_file.h"

#include "output_file.h"

ErrorCode writeSeedLine(int fd, uint32_t seed)
{
    return writeFormattedLine(fd, "Seed : %u\n", seed);
}

ErrorCode writePermutationHeader(int fd, int permutation)
{
    return writeFormattedLine(fd, "\nPermutation : %d\n", permutation);
}

ErrorCode writePermutationTable(int fd, GeneCountStats* tally, int stepCount)
{
    ErrorCode code = writeFormattedLine(fd, "\tCross Validation Errors\n");
    if (code == kSuccess)
        code = writeFormattedLine(fd, "\t\t#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n");
    for (int j = 0; j < stepCount && code == kSuccess; ++j) {
        GeneCountStats& entry = tally[j];
        // An entry without votes prints 0/0 as the C library prints it.
        const double votes = entry.votes;
        // With 20 votes, 3 false positives and 2 false negatives the row shows 0.25, 0.15 and
        // 0.10.
        const double errors = static_cast<double>(entry.falsePositives + entry.falseNegatives);
        code = writeFormattedLine(fd, "\t\t%d genes\t%lf\t%lf\t%lf\t%d\n", entry.genes,
                                  errors / votes, entry.falsePositives / votes,
                                  entry.falseNegatives / votes, entry.votes);
        // The record is cleared even when its row failed to write; the loop then stops and later
        // records keep their counts.
        entry = GeneCountStats{0, 0, 0, 0};
    }
    return code;
}
