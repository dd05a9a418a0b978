// Kestrane: recursive gene selection by linear SVM training.
//
// Trains on all genes (or, with a selection file, on as many as its largest
// count), ranks them by weight times the difference of the class means, and
// trains again on the best-ranked ones, following the gene-count schedule.
// Each step leaves "%dg.model", "%dg.genes" and "%dg.sort" in the working
// directory.  The exit status is the run's error code, 0 on success.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error_messages.h"
#include "expression_file.h"
#include "gene_ranking.h"
#include "gene_table.h"
#include "labelled_samples.h"
#include "matrix_copies.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "trainer_command_line.h"
#include "trainer_step_buffers.h"
#include "training_call.h"
#include "working_folder_lock.h"

namespace {

// Everything the run holds; all of it starts empty and the single exit
// releases whatever is present.
struct TrainerRun {
    char* columnTitle = nullptr;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    int algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

    double** data = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int sampleCount = 0;
    int geneCount = 0;
    int* labels = nullptr;
    int labelCount = 0;
    int* schedule = nullptr;
    int stepCount = 0;

    double** stepRows = nullptr;
    double* weights = nullptr;
};

// "%dg.model" and its kin; 20 characters hold any 32-bit count.
struct StepFileName {
    char text[20];
    const char* format(const char* pattern, int geneCount)
    {
        std::memset(text, 0, sizeof text);
        std::snprintf(text, sizeof text, pattern, geneCount);
        return text;
    }
};

// One step of the recursion on the n best-ranked genes of the step before.
// Sets *last when the ratio schedule has reached its end.
ErrorCode runStep(TrainerRun& run, int step, bool* last)
{
    const int n = run.schedule[step];
    StepFileName name;
    progressStep();

    ErrorCode code = copyFirstGenes(run.data, run.sampleCount, n, &run.stepRows);
    if (code != 0)
        return code;
    code = trainLinearModel(run.stepRows, run.labels, run.sampleCount, n,
                            name.format("%dg.model", n), &run.weights);
    if (code != 0)
        return code;
    code = writeGeneTable(name.format("%dg.genes", n), &run.weights, &run.columnTitle,
                          run.geneNames, 1, n);
    if (code != 0)
        return code;
    code = rankGenes(n, &run.data, nullptr, run.labels, run.sampleCount, &run.geneNames,
                     &run.weights);
    if (code != 0)
        return code;
    code = writeGeneTable(name.format("%dg.sort", n), &run.weights, &run.columnTitle,
                          run.geneNames, 1, n);
    if (code != 0)
        return code;
    if (run.algorithm == Ratio && step + 1 < run.stepCount) {
        countGenesForRatio(run.weights, n, &run.schedule[step + 1],
                           static_cast<double>(run.parameter));
        *last = run.schedule[step + 1] == n;
    }
    releaseTrainerStepBuffers(run.sampleCount, &run.stepRows, &run.weights);
    return 0;
}

ErrorCode runTrainer(int argc, char** argv, TrainerRun& run)
{
    run.columnTitle = allocateWeightsTitle();
    if (run.columnTitle == nullptr)
        return kOutOfMemory;

    ErrorCode code = parseTrainerCommandLine(argc, argv, &run.inputFile, &run.indexFile,
                                             &run.algorithm, &run.selectionFile, &run.parameter);
    if (code == 0)
        code = lockWorkingFolder();
    if (code != 0)
        return code;
    code = readLabelledSamples(run.inputFile, run.indexFile, &run.data, &run.sampleNames,
                               &run.geneNames, &run.sampleCount, &run.geneCount, &run.labels,
                               &run.labelCount);
    if (code != 0)
        return code;
    code = buildSchedule(run.geneCount, run.algorithm, run.selectionFile, run.parameter,
                         &run.schedule, &run.stepCount);
    if (code == 0)
        code = checkTrainerFiles(run.inputFile, run.indexFile, run.algorithm, run.selectionFile,
                                 run.schedule, run.stepCount);
    if (code != 0)
        return code;

    progressBegin(run.stepCount);
    bool last = false;
    for (int step = 0; step < run.stepCount && !last; ++step) {
        code = runStep(run, step, &last);
        if (code != 0)
            return code;
    }
    progressEnd();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    TrainerRun run;
    const ErrorCode code = runTrainer(argc, argv, run);
    if (code != 0) {
        printError(code);
        if (code == kInvalidBaseParameter)
            printTrainerUsage();
    }
    releaseTrainerStepBuffers(run.sampleCount, &run.stepRows, &run.weights);
    releaseExpressionData(run.geneCount, run.sampleCount, &run.data, &run.sampleNames,
                          &run.geneNames, &run.labels);
    std::free(run.schedule);
    std::free(run.columnTitle);
    return code;
}
