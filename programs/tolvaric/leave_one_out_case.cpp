/*
 * Runs the whole gene-count schedule for one held-out sample. The folder, the labels, the log and
 * the matrix copies are set up in that order, then each schedule entry trains, scores, logs and
 * ranks. What a step allocates lives in the step struct and is dropped before the next entry,
 * while the ranked order stays in the case struct and decides which genes the next entry takes. An
 * error code returns at once with both structs still filled, so the caller has to release them.
 */
#include "leave_one_out_case.h"

#include "case_folder.h"
#include "cross_validation_buffers.h"
#include "gene_ranking.h"
#include "gene_table.h"
#include "held_out_error_log.h"
#include "held_out_step.h"
#include "matrix_copies.h"
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The buffer of a step's file paths: "<folder>/<n>g.model", then the two gene
// tables "<folder>/<n>g.genes" and "<folder>/<n>g.sort" in the same space.
char* allocateStepPath(const char* folderName, size_t* size)
{
    // Slash, an int in decimal with its sign, the longest suffix, the NUL.
    *size = std::strlen(folderName) + 1 + 11 + std::strlen("g.model") + 1;
    return static_cast<char*>(std::calloc(*size, 1));
}

// Step j of the case: gene count n = schedule entry j.  Sets *cannotSolve
// when the training found no solution; the case then ends.
ErrorCode runCaseStep(const CrossValidationData& data, int j, GeneCountStats* stats,
                      CrossValidationCaseBuffers* kase, CrossValidationStepBuffers* step,
                      bool* cannotSolve)
{
    const int rowCount = data.sampleCount - 1;
    const int n = data.schedule[j];

    progressStep();
    size_t pathSize = 0;
    // Stored in the step struct before anything can fail, so the caller's release finds it on each
    // later error return.
    step->modelPath = allocateStepPath(kase->folderName, &pathSize);
    if (step->modelPath == nullptr)
        return kOutOfMemory;
    std::snprintf(step->modelPath, pathSize, "%s/%dg.model", kase->folderName, n);

    HeldOutScore score;
    ErrorCode code = trainAndScoreHeldOut(kase->trainingRows, kase->trainingLabels, rowCount,
                                          kase->heldOutRow, kase->heldOutLabel, n,
                                          step->modelPath, &step->stepRows, &step->heldOutHead,
                                          &step->weights, stats[j], &score);
    // No solution is an outcome of the case, not an error: it is logged, and 0 is returned with
    // the flag set. If entry 2 of 5 fails this way, entries 0 and 1 keep their votes, entries 2 to
    // 4 get none from this case, and the bar still moves 1 + 2 times for them.
    if (code == kNoConvergence) {
        code = writeCannotSolveRow(kase->log, n);
        if (code != 0)
            return code;
        // Every case advances the bar by the full step count.
        for (int later = j + 1; later < data.stepCount; ++later)
            progressStep();
        releaseCrossValidationStepBuffers(rowCount, &step->stepRows, &step->heldOutHead,
                                          &step->weights, &step->modelPath);
        *cannotSolve = true;
        return 0;
    }
    if (code != 0)
        return code;

    code = writeHeldOutErrorRow(kase->log, n, score.error, score.falsePositive,
                                score.falseNegative, score.decisionValue);
    if (code != 0)
        return code;

    // The table writer is given the address of a modifiable pointer, which the const data cannot
    // supply, hence the local copy.
    char* title = data.columnTitle;
    // The model file is already gone, so its path buffer can be reused; "g.genes" is as long as
    // "g.model" and fits.
    std::snprintf(step->modelPath, pathSize, "%s/%dg.genes", kase->folderName, n);
    code = writeGeneTable(step->modelPath, &step->weights, &title, kase->geneOrder, 1, n);
    if (code != 0)
        return code;
    // Rows, held-out row, gene names and weights go in together because one column must mean the
    // same gene in all of them. This has to follow the first table, which shows the order before
    // ranking, and precede the second one.
    code = rankGenes(n, &kase->trainingRows, &kase->heldOutRow, kase->trainingLabels, rowCount,
                     &kase->geneOrder, &step->weights);
    if (code != 0)
        return code;
    std::snprintf(step->modelPath, pathSize, "%s/%dg.sort", kase->folderName, n);
    code = writeGeneTable(step->modelPath, &step->weights, &title, kase->geneOrder, 1, n);
    if (code != 0)
        return code;

    // The next step stores new pointers in the same fields, so the old buffers must be released
    // first.
    releaseCrossValidationStepBuffers(rowCount, &step->stepRows, &step->heldOutHead,
                                      &step->weights, &step->modelPath);
    return 0;
}

}  // namespace

ErrorCode runLeaveOneOutCase(const CrossValidationData& data, int k, GeneCountStats* stats,
                             CrossValidationCaseBuffers* kase, CrossValidationStepBuffers* step)
{
    const int rowCount = data.sampleCount - 1;

    ErrorCode code = makeCaseFolderName(data.sampleNames[k], &kase->folderName);
    if (code != 0)
        return code;
    // The folder has to exist before the log can be created inside it.
    code = createCaseFolder(kase->folderName);
    if (code != 0)
        return code;
    code = splitLabels(data.labels, data.sampleCount, k, &kase->trainingLabels,
                       &kase->heldOutLabel);
    if (code != 0)
        return code;
    code = openHeldOutErrorLog(kase->folderName, &kase->log);
    if (code != 0)
        return code;
    code = splitLeaveOneOut(data.rows, data.sampleCount, data.geneCount, k, &kase->trainingRows,
                            &kase->heldOutRow, data.sampleNames, data.geneNames,
                            &kase->trainingNames, &kase->geneOrder);
    if (code != 0)
        return code;

    bool cannotSolve = false;
    for (int j = 0; j < data.stepCount && !cannotSolve; ++j) {
        code = runCaseStep(data, j, stats, kase, step, &cannotSolve);
        if (code != 0)
            return code;
    }

    // Reached after a full schedule and after an unsolved entry alike; only error returns skip it.
    releaseCrossValidationCase(rowCount, kase, step);
    return 0;
}

// Also serves a case that stopped halfway: the log is closed only if its descriptor is valid, and
// the reset to -1 keeps a second call from closing a number that may by then belong to another
// file.
void releaseCrossValidationCase(int rowCount, CrossValidationCaseBuffers* kase,
                                CrossValidationStepBuffers* step)
{
    if (kase->log >= 0) {
        close(kase->log);
        kase->log = -1;
    }
    releaseCrossValidationStepBuffers(rowCount, &step->stepRows, &step->heldOutHead,
                                      &step->weights, &step->modelPath);
    releaseCrossValidationCaseBuffers(rowCount, &kase->folderName, &kase->trainingLabels,
                                      &kase->trainingRows, &kase->trainingNames,
                                      &kase->geneOrder);
    std::free(kase->heldOutRow);
    // Cleared so that the struct can serve the next case and the row is not freed twice.
    kase->heldOutRow = nullptr;
    kase->heldOutLabel = 0;
}
