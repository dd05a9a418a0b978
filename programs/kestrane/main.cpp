// Kestrane: recursive gene selection by linear SVM training.
//
// Trains on all genes (or, with a selection file, on as many as its largest
// count), ranks them by weight times the difference of the class means, and
// trains again on the best-ranked ones, following the gene-count schedule.
// Each step leaves "%dg.model", "%dg.genes" and "%dg.sort" in the working
// directory.  The exit status is the run's error code, 0 on success.

#include <cstdio>
#include <cstring>

#include "error_messages.h"
#include "gene_ranking.h"
#include "gene_table.h"
#include "labelled_samples.h"
#include "matrix_copies.h"
#include "program_run.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "trainer_command_line.h"
#include "trainer_step_buffers.h"
#include "training_call.h"
#include "working_folder_lock.h"
#include "zeroed_array.h"

namespace {

// Everything the run holds; all of it starts empty and is released, as far
// as it exists, when the run is over.
struct TrainerRun {
    char* columnTitle = nullptr;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

    LoadedSamples samples;
    int* schedule = nullptr;
    int stepCount = 0;

    double** stepRows = nullptr;
    double* weights = nullptr;

    TrainerRun() = default;
    ~TrainerRun()
    {
        releaseTrainerStepBuffers(samples.sampleCount, &stepRows, &weights);
        releaseBuffer(&schedule);
        releaseBuffer(&columnTitle);
    }
    TrainerRun(const TrainerRun&) = delete;
    TrainerRun& operator=(const TrainerRun&) = delete;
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
    LoadedSamples& samples = run.samples;
    const int n = run.schedule[step];
    StepFileName name;
    progressStep();

    ErrorCode code = copyFirstGenes(samples.matrix, samples.sampleCount, n, &run.stepRows);
    if (code != kSuccess)
        return code;
    code = trainLinearModel(run.stepRows, samples.labels, samples.sampleCount, n,
                            name.format("%dg.model", n), &run.weights);
    if (code != kSuccess)
        return code;
    code = writeGeneTable(name.format("%dg.genes", n), &run.weights, &run.columnTitle,
                          samples.geneNames, 1, n);
    if (code != kSuccess)
        return code;
    code = rankGenes(n, &samples.matrix, nullptr, samples.labels, samples.sampleCount,
                     &samples.geneNames, &run.weights);
    if (code != kSuccess)
        return code;
    code = writeGeneTable(name.format("%dg.sort", n), &run.weights, &run.columnTitle,
                          samples.geneNames, 1, n);
    if (code != kSuccess)
        return code;
    if (run.algorithm == Ratio && step + 1 < run.stepCount) {
        countGenesForRatio(run.weights, n, &run.schedule[step + 1],
                           static_cast<double>(run.parameter));
        *last = run.schedule[step + 1] == n;
    }
    releaseTrainerStepBuffers(samples.sampleCount, &run.stepRows, &run.weights);
    return kSuccess;
}

ErrorCode runTrainer(int argc, char** argv, TrainerRun& run)
{
    run.columnTitle = allocateWeightsTitle();
    if (run.columnTitle == nullptr)
        return kOutOfMemory;

    ErrorCode code = parseTrainerCommandLine(argc, argv, &run.inputFile, &run.indexFile,
                                             &run.algorithm, &run.selectionFile, &run.parameter);
    if (code != kSuccess)
        return code;
    code = lockWorkingFolder();
    if (code != kSuccess)
        return code;
    code = readLabelledSamples(run.inputFile, run.indexFile, &run.samples);
    if (code != kSuccess)
        return code;
    code = buildSchedule(run.samples.geneCount, run.algorithm, run.selectionFile, run.parameter,
                         &run.schedule, &run.stepCount);
    if (code != kSuccess)
        return code;
    code = checkTrainerFiles(run.inputFile, run.indexFile, run.algorithm, run.selectionFile,
                             run.schedule, run.stepCount);
    if (code != kSuccess)
        return code;

    progressBegin(run.stepCount);
    bool last = false;
    for (int step = 0; step < run.stepCount && !last; ++step) {
        code = runStep(run, step, &last);
        if (code != kSuccess)
            return code;
    }
    progressEnd();
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    return runProgram<TrainerRun>(argc, argv, runTrainer, printTrainerUsage);
}
