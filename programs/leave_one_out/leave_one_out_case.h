#pragma once

// One leave-one-out case, as both validators run it: sample `heldOut` is
// left out, and the whole recursion over the gene-count schedule runs on the
// other samples.  At every entry a linear SVM is trained on the current best
// genes of the training samples, the held-out sample is scored with the
// model just saved, the model file is deleted, the outcome is tallied, and
// the genes are ranked for the next entry.  Only the case's own copies are
// reordered, so the loaded data stay in file order for the next case.
//
// What a program keeps of a case besides the tally (Tolvaric's case folder,
// its error log and gene tables) it writes from the CaseReport that the
// runner calls at fixed points.

#include "error_messages.h"
#include "gene_count_stats.h"
#include "kernel_matrix.h"
#include "labelled_samples.h"

// What every case of a run reads.  None changes it, but for the kernel
// matrix, which a case lets go for the whole run when a training runs out of
// memory beside it (see runLeaveOneOutCase).
struct LeaveOneOutData {
    double** matrix;     // sampleCount rows of geneCount values, file order
    char** sampleNames;  // sampleCount names
    char** geneNames;    // geneCount names (null for control rows)
    int sampleCount;
    int geneCount;
    const int* schedule;  // stepCount gene counts, largest first
    int stepCount;
    // The dot products of all loaded samples over the first entry's genes,
    // or null (or empty: no values) when there was no room for them.  Every
    // case trains first on those genes in file order, so its first training
    // reads its kernel values here instead of summing them again; a shuffle
    // of the labels changes none of them.  Without them the training sums
    // its rows itself, as every later one does, and finds the same.
    KernelMatrix* firstStepKernel;
};

// What the cases of a run share, made once before the first case and
// released when the holder goes: the tally and the first entry's kernel
// matrix (sooner, when a case lets the matrix go).
class LeaveOneOutSetUp {
public:
    LeaveOneOutSetUp() = default;
    ~LeaveOneOutSetUp();
    LeaveOneOutSetUp(const LeaveOneOutSetUp&) = delete;
    LeaveOneOutSetUp& operator=(const LeaveOneOutSetUp&) = delete;

    // The cases' view of the loaded samples and the schedule, a zero-filled
    // tally record per schedule entry, then the first entry's kernel matrix
    // when there is room for it: a run without it is slower and finds the
    // same.  0, or 14 when the tally cannot be allocated.
    ErrorCode prepare(const LoadedSamples& samples, const int* schedule, int stepCount);
    const LeaveOneOutData& data() const { return data_; }
    GeneCountStats* tally() const { return tally_; }

private:
    GeneCountStats* tally_ = nullptr;
    KernelMatrix firstStepKernel_;
    LeaveOneOutData data_{};
};

// What the scoring of one held-out sample found (see scoreHeldOutSample).
struct HeldOutScore {
    int falsePositive = 0;
    int falseNegative = 0;
    int error = 0;
    double decisionValue = 0.0;
};

// The points of a case at which a program writes what it keeps.  A non-zero
// code from any of them ends the case and the run with that code.  All but
// modelPath do nothing unless a program overrides them.
class CaseReport {
public:
    virtual ~CaseReport() = default;

    // Before the case's data are split.
    virtual ErrorCode caseBegins(int heldOut);
    // Where the training at n genes saves the model that the scoring then
    // reads back; the text stays valid until the next call.
    virtual ErrorCode modelPath(int n, const char** path) = 0;
    // The held-out sample has been scored and tallied and the model file
    // removed: `weights` are the training's weights, beside the names of
    // `geneOrder` in the order trained on.
    virtual ErrorCode stepScored(int n, const HeldOutScore& score, double* weights,
                                 char** geneOrder);
    // The step's genes have been ranked: `scores` in descending order
    // beside the reordered names.
    virtual ErrorCode stepRanked(int n, double* scores, char** geneOrder);
    // The training at n genes found no solution: the case ends without a
    // vote at this entry or any later one.
    virtual ErrorCode cannotSolve(int n);
    // The case is over, whichever way it ended.
    virtual void caseEnds();
};

// Runs the case with the given labels (sampleCount of them, in file order)
// and tallies its votes into tally (one record per schedule entry).  The bar
// advances once per schedule entry, also for the entries that a training
// without a solution (22) skips; that code ends only the case and gives 0.
// A training that runs out of memory (14) while the run holds the kernel
// matrix releases the matrix, for this case and every later one, and is
// tried again without it; a 14 without the matrix, and any other failure,
// is returned.  The case's buffers are released on every way out.
ErrorCode runLeaveOneOutCase(const LeaveOneOutData& data, const int* labels, int heldOut,
                             GeneCountStats* tally, CaseReport& report);
