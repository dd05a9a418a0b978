#include "leave_one_out_case.h"

#include <unistd.h>

#include "case_buffers.h"
#include "gene_ranking.h"
#include "held_out_scoring.h"
#include "matrix_copies.h"
#include "progress_bar.h"
#include "training_call.h"
#include "zeroed_array.h"

LeaveOneOutSetUp::~LeaveOneOutSetUp()
{
    releaseKernelMatrix(&firstStepKernel_);
    releaseBuffer(&tally_);
}

ErrorCode LeaveOneOutSetUp::prepare(const LoadedSamples& samples, const int* schedule,
                                    int stepCount)
{
    data_ = {samples.matrix,      samples.sampleNames, samples.geneNames, samples.sampleCount,
             samples.geneCount,   schedule,            stepCount,         nullptr};
    tally_ = allocateGeneCountStats(stepCount);
    if (tally_ == nullptr)
        return kOutOfMemory;
    if (stepCount == 0)
        return kSuccess;
    const ErrorCode code = computeKernelMatrix(samples.matrix, samples.sampleCount, schedule[0],
                                               &firstStepKernel_);
    // Without room for the matrix every case sums the rows of its first
    // training itself, as it sums those of the later ones.
    if (code == kOutOfMemory)
        return kSuccess;
    if (code != kSuccess)
        return code;
    data_.firstStepKernel = &firstStepKernel_;
    return kSuccess;
}

ErrorCode CaseReport::caseBegins(int)
{
    return kSuccess;
}

ErrorCode CaseReport::stepScored(int, const HeldOutScore&, double*, char**)
{
    return kSuccess;
}

ErrorCode CaseReport::stepRanked(int, double*, char**)
{
    return kSuccess;
}

ErrorCode CaseReport::cannotSolve(int)
{
    return kSuccess;
}

void CaseReport::caseEnds() {}

namespace {

// What one case holds, released as a whole whichever way the case ends.
class LeaveOneOutCase {
public:
    LeaveOneOutCase(const LeaveOneOutData& data, CaseReport& report)
        : data_(data), report_(report), rowCount_(data.sampleCount - 1)
    {
    }
    ~LeaveOneOutCase()
    {
        releaseBuffer(&weights_);
        releaseSharedRows();
        releaseCaseBuffers(rowCount_, &trainingLabels_, &trainingRows_, &trainingNames_,
                           &geneOrder_);
        releaseBuffer(&heldOutRow_);
        report_.caseEnds();
    }
    LeaveOneOutCase(const LeaveOneOutCase&) = delete;
    LeaveOneOutCase& operator=(const LeaveOneOutCase&) = delete;

    ErrorCode run(const int* labels, int heldOut, GeneCountStats* tally);

private:
    // The training of step j at n genes.
    ErrorCode train(int j, int n, const char* modelPath);
    // Step j; sets *caseOver when its training found no solution.
    ErrorCode runStep(int j, GeneCountStats& entry, bool* caseOver);
    // The ranking of step j at n genes, which leaves the rows the next step
    // reads in the case's own rows.
    ErrorCode rank(int j, int n);
    // Forgets the loaded rows the case still reads; they are not its own.
    void releaseSharedRows();

    const LeaveOneOutData& data_;
    CaseReport& report_;
    const int rowCount_;
    int heldOut_ = -1;

    int* trainingLabels_ = nullptr;
    int heldOutLabel_ = 0;
    // Until the first ranking the loaded rows themselves: that step reads
    // them in file order, and the ranking gathers what the next one reads.
    double** trainingRows_ = nullptr;
    double* heldOutRow_ = nullptr;
    bool rowsShared_ = false;
    char** trainingNames_ = nullptr;
    char** geneOrder_ = nullptr;

    double* weights_ = nullptr;
};

ErrorCode LeaveOneOutCase::run(const int* labels, int heldOut, GeneCountStats* tally)
{
    heldOut_ = heldOut;
    ErrorCode code = report_.caseBegins(heldOut);
    if (code != kSuccess)
        return code;
    code = splitLabels(labels, data_.sampleCount, heldOut, &trainingLabels_,
                       &heldOutLabel_);
    if (code != kSuccess)
        return code;
    rowsShared_ = true;
    code = splitLeaveOneOutShared(data_.matrix, data_.sampleCount, data_.geneCount, heldOut,
                                  &trainingRows_, &heldOutRow_, data_.sampleNames,
                                  data_.geneNames, &trainingNames_, &geneOrder_);
    if (code != kSuccess)
        return code;

    bool caseOver = false;
    for (int j = 0; j < data_.stepCount && !caseOver; ++j) {
        code = runStep(j, tally[j], &caseOver);
        if (code != kSuccess)
            return code;
    }
    return kSuccess;
}

// The training and the scoring read only the first n values of each row,
// which are the step's genes: the case's rows serve as they are, without a
// copy of those genes.  The first step's genes are the loaded ones in file
// order, whose kernel values the run has computed once.
ErrorCode LeaveOneOutCase::train(int j, int n, const char* modelPath)
{
    // A negative count (a selection file may hold one) names no genes to
    // train on: the step ends the run with 14 before anything is trained.
    if (n < 0)
        return kOutOfMemory;
    KernelMatrix* matrix = data_.firstStepKernel;
    const bool matrixHeld = matrix != nullptr && matrix->values != nullptr;
    const ErrorCode code =
        j == 0 && matrixHeld
            ? trainLinearModelWithMatrix(trainingRows_, trainingLabels_, rowCount_, n, modelPath,
                                         &weights_, matrix, heldOut_)
            : trainLinearModel(trainingRows_, trainingLabels_, rowCount_, n, modelPath,
                               &weights_);
    if (code != kOutOfMemory || !matrixHeld)
        return code;
    // The matrix, held for the whole run, may be what leaves the training no
    // room: the rest of the run does without it.  The failed training left
    // no weights, and the model file is written anew.
    releaseKernelMatrix(matrix);
    return trainLinearModel(trainingRows_, trainingLabels_, rowCount_, n, modelPath, &weights_);
}

void LeaveOneOutCase::releaseSharedRows()
{
    if (!rowsShared_)
        return;
    releaseBuffer(&trainingRows_);
    heldOutRow_ = nullptr;
    rowsShared_ = false;
}

// The next step reads only its own first genes: only those are moved, into
// the case's own rows while it still reads the loaded ones.
ErrorCode LeaveOneOutCase::rank(int j, int n)
{
    const int keep = j + 1 < data_.stepCount ? data_.schedule[j + 1] : 0;
    if (!rowsShared_ || keep == 0)
        return rankGenesKeeping(n, keep, &trainingRows_, &heldOutRow_, trainingLabels_,
                                rowCount_, &geneOrder_, &weights_);
    double** keptRows = nullptr;
    double* keptHeldOut = nullptr;
    const ErrorCode code = rankGenesInto(n, keep, trainingRows_, heldOutRow_, trainingLabels_,
                                         rowCount_, &geneOrder_, &weights_, &keptRows,
                                         &keptHeldOut);
    releaseSharedRows();
    trainingRows_ = keptRows;
    heldOutRow_ = keptHeldOut;
    return code;
}

ErrorCode LeaveOneOutCase::runStep(int j, GeneCountStats& entry, bool* caseOver)
{
    const int n = data_.schedule[j];
    progressStep();

    const char* modelPath = nullptr;
    ErrorCode code = report_.modelPath(n, &modelPath);
    if (code != kSuccess)
        return code;
    code = train(j, n, modelPath);
    if (code == kNoConvergence) {
        code = report_.cannotSolve(n);
        if (code != kSuccess)
            return code;
        // Every case advances the bar by the full step count.
        for (int later = j + 1; later < data_.stepCount; ++later)
            progressStep();
        *caseOver = true;
        return kSuccess;
    }
    if (code != kSuccess)
        return code;

    HeldOutScore score;
    scoreHeldOutSample(modelPath, heldOutRow_, heldOutLabel_, &score.falsePositive,
                       &score.falseNegative, &score.error, &score.decisionValue);
    recordVote(entry, n, score.falsePositive, score.falseNegative);
    unlink(modelPath);

    code = report_.stepScored(n, score, weights_, geneOrder_);
    if (code != kSuccess)
        return code;
    code = rank(j, n);
    if (code != kSuccess)
        return code;
    code = report_.stepRanked(n, weights_, geneOrder_);
    if (code != kSuccess)
        return code;
    releaseBuffer(&weights_);
    return kSuccess;
}

}  // namespace

ErrorCode runLeaveOneOutCase(const LeaveOneOutData& data, const int* labels, int heldOut,
                             GeneCountStats* tally, CaseReport& report)
{
    LeaveOneOutCase heldOutCase(data, report);
    return heldOutCase.run(labels, heldOut, tally);
}
