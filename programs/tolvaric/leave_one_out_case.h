#pragma once

#include "error_messages.h"
#include "gene_count_stats.h"

// One leave-one-out case: sample k is held out, and the whole recursion over
// the gene-count schedule runs on the other samples inside the case's own
// folder.  At every entry a linear SVM is trained on the current best genes
// of the training samples, the held-out sample is scored with the model just
// saved, the model file is deleted, the outcome is logged and tallied, and
// the genes are ranked for the next entry.  Only the case's copies are
// reordered, so the loaded data stay in file order for the next case.

// The data that every case reads and none changes.
struct CrossValidationData {
    double** rows;       // sample-major matrix, file order
    char** sampleNames;
    char** geneNames;
    int* labels;
    int sampleCount;
    int geneCount;
    int* schedule;
    int stepCount;
    char* columnTitle;   // the gene tables' column title
};

// What one case holds.  The program's error exit releases whatever is left
// here, so every buffer is recorded as soon as it exists.
struct CrossValidationCaseBuffers {
    char* folderName = nullptr;
    int* trainingLabels = nullptr;
    int heldOutLabel = 0;
    double** trainingRows = nullptr;
    double* heldOutRow = nullptr;
    char** trainingNames = nullptr;
    char** geneOrder = nullptr;
    int log = -1;  // descriptor of the case's "errors.note", -1 when closed
};

// What one step of a case holds.
struct CrossValidationStepBuffers {
    double** stepRows = nullptr;
    double* heldOutHead = nullptr;
    double* weights = nullptr;
    char* modelPath = nullptr;
};

// Runs the case of sample k and tallies its votes into stats (one record per
// schedule entry).  A training that finds no solution ends only this case,
// with a "Cannot Solve!" row in its log; the progress bar still advances by
// the full step count.  On success the case's buffers are released; on any
// other non-zero code they are left in caseBuffers and stepBuffers for the
// caller's error exit.
ErrorCode runLeaveOneOutCase(const CrossValidationData& data, int k, GeneCountStats* stats,
                             CrossValidationCaseBuffers* caseBuffers,
                             CrossValidationStepBuffers* stepBuffers);

// Closes the case's log if it is open and releases both sets of buffers.
void releaseCrossValidationCase(int rowCount, CrossValidationCaseBuffers* caseBuffers,
                                CrossValidationStepBuffers* stepBuffers);
