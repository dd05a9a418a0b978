// Brindlow: the leave-one-out error of the recursive gene selection, rerun on
// randomly shuffled class labels, one error table per shuffle.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "error_messages.h"
#include "expression_file.h"
#include "gene_count_stats.h"
#include "label_permutation.h"
#include "labelled_samples.h"
#include "output_file.h"
#include "permutation_buffers.h"
#include "permutation_command_line.h"
#include "permutation_run.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "working_folder_lock.h"

namespace {

// The permutations proper: every shuffle starts from the labels as read, and
// its table goes to the statistics file once all its cases have run.
ErrorCode runPermutations(const PermutationData& data, const int* labels, int permutationCount,
                          GeneCountStats* tally, int statFile)
{
    ErrorCode code = 0;
    for (int p = 0; p < permutationCount && code == 0; ++p) {
        int* shuffled = nullptr;
        code = permuteLabels(labels, data.sampleCount, &shuffled);
        if (code == 0)
            code = writePermutationHeader(statFile, p);
        for (int i = 0; i < data.sampleCount && code == 0; ++i)
            code = runPermutationCase(data, shuffled, i, tally);
        if (code == 0)
            code = writePermutationTable(statFile, tally, data.stepCount);
        releaseBuffer(&shuffled);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    char* statPath = nullptr;
    int permutationCount = 0;
    uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
    int algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

    double** matrix = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int sampleCount = 0;
    int geneCount = 0;
    int* labels = nullptr;
    int labelCount = 0;
    int statFile = -1;
    int* schedule = nullptr;
    int stepCount = 0;
    GeneCountStats* tally = nullptr;

    ErrorCode code = parsePermutationCommandLine(argc, argv, &inputFile, &indexFile, &statPath,
                                                 &permutationCount, &seed, &algorithm,
                                                 &selectionFile, &parameter);
    if (code == 0)
        code = lockWorkingFolder();
    if (code == 0)
        code = readLabelledSamples(inputFile, indexFile, &matrix, &sampleNames, &geneNames,
                                   &sampleCount, &geneCount, &labels, &labelCount);
    if (code == 0)
        code = checkPermutationFiles(inputFile, indexFile, algorithm, selectionFile, statPath);
    if (code == 0) {
        statFile = createOutputFile(statPath);
        if (statFile <= 0)
            code = kOutputFileNotOpened;
    }
    if (code == 0) {
        std::srand(seed);
        code = writeSeedLine(statFile, seed);
    }
    if (code == 0)
        code = buildSchedule(geneCount, algorithm, selectionFile, parameter, &schedule,
                             &stepCount);
    if (code == 0) {
        tally = allocateGeneCountStats(stepCount);
        if (tally == nullptr)
            code = kOutOfMemory;
    }
    if (code == 0) {
        progressBegin(progressStepCount(stepCount, sampleCount, permutationCount));
        const PermutationData data{matrix,    sampleNames, geneNames, sampleCount,
                                   geneCount, schedule,    stepCount};
        code = runPermutations(data, labels, permutationCount, tally, statFile);
    }
    if (code == 0) {
        progressEnd();
    } else {
        printError(code);
        if (code == kInvalidBaseParameter)
            printPermutationUsage();
    }

    releaseExpressionData(geneCount, sampleCount, &matrix, &sampleNames, &geneNames, &labels);
    releaseBuffer(&schedule);
    releaseBuffer(&tally);
    if (statFile > 0)
        close(statFile);
    return code;
}
