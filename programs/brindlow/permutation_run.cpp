#include "permutation_run.h"

#include "gene_ranking.h"
#include "held_out_step.h"
#include "matrix_copies.h"
#include "output_file.h"
#include "permutation_buffers.h"
#include "progress_bar.h"

const char* const permutationModelPath = "permute.model";

namespace {

// What one case holds, released as a whole whichever way the case ends.
struct CaseBuffers {
    int rowCount = 0;
    int* trainingLabels = nullptr;
    int heldOutLabel = 0;
    double** trainingRows = nullptr;
    double* heldOutRow = nullptr;
    char** trainingSampleNames = nullptr;
    char** geneNameOrder = nullptr;
    double** stepMatrix = nullptr;
    double* heldOutHead = nullptr;
    double* weights = nullptr;

    explicit CaseBuffers(int rows) : rowCount(rows) {}
    ~CaseBuffers()
    {
        releasePermutationStepBuffers(rowCount, &stepMatrix, &heldOutHead, &weights);
        releasePermutationCaseBuffers(rowCount, &trainingLabels, &trainingRows,
                                      &trainingSampleNames, &geneNameOrder);
        releaseBuffer(&heldOutRow);
    }
    CaseBuffers(const CaseBuffers&) = delete;
    CaseBuffers& operator=(const CaseBuffers&) = delete;
};

}  // namespace

ErrorCode runPermutationCase(const PermutationData& data, int* shuffledLabels, int heldOut,
                             GeneCountStats* tally)
{
    CaseBuffers buffers(data.sampleCount - 1);
    ErrorCode code = splitLabels(shuffledLabels, data.sampleCount, heldOut,
                                 &buffers.trainingLabels, &buffers.heldOutLabel);
    if (code != 0)
        return code;
    code = splitLeaveOneOut(data.matrix, data.sampleCount, data.geneCount, heldOut,
                            &buffers.trainingRows, &buffers.heldOutRow, data.sampleNames,
                            data.geneNames, &buffers.trainingSampleNames, &buffers.geneNameOrder);
    if (code != 0)
        return code;

    for (int j = 0; j < data.stepCount; ++j) {
        const int n = data.schedule[j];
        progressStep();
        HeldOutScore score;
        code = trainAndScoreHeldOut(buffers.trainingRows, buffers.trainingLabels,
                                    buffers.rowCount, buffers.heldOutRow, buffers.heldOutLabel,
                                    n, permutationModelPath, &buffers.stepMatrix,
                                    &buffers.heldOutHead, &buffers.weights, tally[j], &score);
        if (code == kNoConvergence) {
            // No solution on these labels: the case ends without a trace, but
            // the bar still moves by a full case.
            for (int rest = j + 1; rest < data.stepCount; ++rest)
                progressStep();
            return 0;
        }
        if (code != 0)
            return code;

        code = rankGenes(n, &buffers.trainingRows, &buffers.heldOutRow, buffers.trainingLabels,
                         buffers.rowCount, &buffers.geneNameOrder, &buffers.weights);
        if (code != 0)
            return code;
        releasePermutationStepBuffers(buffers.rowCount, &buffers.stepMatrix,
                                      &buffers.heldOutHead, &buffers.weights);
    }
    return 0;
}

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
    if (code == 0)
        code = writeFormattedLine(fd, "\t\t#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n");
    for (int j = 0; j < stepCount && code == 0; ++j) {
        GeneCountStats& entry = tally[j];
        // An entry without votes prints 0/0 as the C library prints it.
        const double votes = entry.votes;
        const double errors = static_cast<double>(entry.falsePositives + entry.falseNegatives);
        code = writeFormattedLine(fd, "\t\t%d genes\t%lf\t%lf\t%lf\t%d\n", entry.genes,
                                  errors / votes, entry.falsePositives / votes,
                                  entry.falseNegatives / votes, entry.votes);
        entry = GeneCountStats{0, 0, 0, 0};
    }
    return code;
}
