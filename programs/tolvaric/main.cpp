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
#include "integer_list.h"
#include "leave_one_out_case.h"
#include "progress_bar.h"
#include "schedules.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The bar counts entries times samples; a long selection file on a large
// data set must not overflow that count.
int progressStepCount(int stepCount, int sampleCount)
{
    const int64_t steps = static_cast<int64_t>(stepCount) * sampleCount;
    return steps > INT_MAX ? INT_MAX : static_cast<int>(steps);
}

}  // namespace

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

    char* columnTitle = static_cast<char*>(std::calloc(sizeof "Weigths", 1));
    ErrorCode code = columnTitle == nullptr ? 14 : 0;
    if (code == 0) {
        std::strcpy(columnTitle, "Weigths");
        code = parseCrossValidationCommandLine(argc, argv, &inputFile, &indexFile, &statFile,
                                               &algorithm, &selectionFile, &parameter);
    }
    if (code == 0)
        code = readExpressionFile(inputFile, &rows, &sampleNames, &geneNames, &sampleCount,
                                  &geneCount);
    if (code == 0)
        code = readIntegerList(indexFile, &labels, &labelCount);
    if (code == 0 && labelCount != sampleCount)
        code = 21;
    if (code == 0)
        code = buildSchedule(geneCount, algorithm, selectionFile, parameter, &schedule,
                             &stepCount);
    if (code == 0) {
        stats = static_cast<GeneCountStats*>(std::calloc(stepCount > 0 ? stepCount : 1,
                                                         sizeof(GeneCountStats)));
        if (stats == nullptr)
            code = 14;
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
        if (code == 13)
            printCrossValidationUsage();
        releaseCrossValidationCase(sampleCount - 1, &caseBuffers, &stepBuffers);
    }

    releaseExpressionData(geneCount, sampleCount, &rows, &sampleNames, &geneNames, &labels);
    std::free(schedule);
    std::free(stats);
    std::free(columnTitle);
    return code;
}
