// Tolvaric: leave-one-out estimate of the error of the recursive gene
// selection.  Every sample is held out once; for each such case the whole
// recursion runs on the other samples inside a case folder of its own, and
// after the last case the statistics file gets one row of error rates per
// gene count of the schedule.

#include "cross_validation_command_line.h"
#include "cross_validation_stat_file.h"
#include "error_messages.h"
#include "expression_file.h"
#include "gene_count_stats.h"
#include "gene_table.h"
#include "labelled_samples.h"
#include "leave_one_out_case.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "working_folder_lock.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    char* statFile = nullptr;
    double** rows = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int sampleCount = 0;
    int geneCount = 0;
    int* labels = nullptr;
    int labelCount = 0;
    int* schedule = nullptr;
    int stepCount = 0;
    GeneCountStats* stats = nullptr;
    CrossValidationCaseBuffers caseBuffers;
    CrossValidationStepBuffers stepBuffers;

    char* columnTitle = allocateWeightsTitle();
    ErrorCode code = columnTitle == nullptr ? 14 : 0;
    if (code == 0)
        code = parseCrossValidationCommandLine(argc, argv, &inputFile, &indexFile, &statFile,
                                               &algorithm, &selectionFile, &parameter);
    if (code == 0)
        code = lockWorkingFolder();
    if (code == 0)
        code = readLabelledSamples(inputFile, indexFile, &rows, &sampleNames, &geneNames,
                                   &sampleCount, &geneCount, &labels, &labelCount);
    if (code == 0)
        code = buildSchedule(geneCount, algorithm, selectionFile, parameter, &schedule,
                             &stepCount);
    if (code == 0)
        code = checkCrossValidationFiles(inputFile, indexFile, algorithm, selectionFile, statFile);
    if (code == 0) {
        stats = allocateGeneCountStats(stepCount);
        if (stats == nullptr)
            code = kOutOfMemory;
    }
    if (code == 0) {
        progressBegin(progressStepCount(stepCount, sampleCount));
        const CrossValidationData data{rows,   sampleNames, geneNames, labels,     sampleCount,
                                       geneCount, schedule, stepCount, columnTitle};
        for (int k = 0; k < sampleCount && code == 0; ++k)
            code = runLeaveOneOutCase(data, k, stats, &caseBuffers, &stepBuffers);
    }
    if (code == 0)
        code = writeCrossValidationStatFile(statFile, stats, stepCount, labels, labelCount);
    if (code == 0) {
        progressEnd();
    } else {
        printError(code);
        if (code == kInvalidBaseParameter)
            printCrossValidationUsage();
        releaseCrossValidationCase(sampleCount - 1, &caseBuffers, &stepBuffers);
    }

    releaseExpressionData(geneCount, sampleCount, &rows, &sampleNames, &geneNames, &labels);
    std::free(schedule);
    std::free(stats);
    std::free(columnTitle);
    return code;
}
