/*
 * Turns the tallies of a finished leave-one-out run into a tab-separated table. Both classes are
 * counted from the labels first, since each row divides by them, and the first line that fails
 * stops the loop and supplies the returned code.
 */
#include "cross_validation_stat_file.h"

#include "output_file.h"

#include <unistd.h>

ErrorCode writeCrossValidationStatFile(const char* path, const GeneCountStats* stats, int stepCount,
                                       const int* labels, int labelCount)
{
    const int fd = createOutputFile(path);
    if (fd <= 0)
        return kOutputFileNotOpened;

    int positives = 0;
    int negatives = 0;
    for (int k = 0; k < labelCount; ++k) {
        if (labels[k] > 0)
            ++positives;
        else
            ++negatives;
    }

    ErrorCode code = writeFormattedLine(fd, "#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n");
    for (int j = 0; j < stepCount && code == 0; ++j) {
        const GeneCountStats& entry = stats[j];
        // The casts keep the fraction: 2 false positives and 1 false negative over 4 votes give
        // 0.75, where integer division would give 0.
        const double cvErr = static_cast<double>(entry.falsePositives + entry.falseNegatives) /
                             static_cast<double>(entry.votes);
        const double posErr =
            static_cast<double>(entry.falsePositives) / static_cast<double>(negatives);
        const double negErr =
            static_cast<double>(entry.falseNegatives) / static_cast<double>(positives);
        code = writeFormattedLine(fd, "%d genes\t%lf\t%lf\t%lf\t%d\n", entry.genes, cvErr, posErr,
                                  negErr, entry.votes);
    }
    // Reached after a failed line as well, so the descriptor is released on both outcomes.
    close(fd);
    return code;
}
