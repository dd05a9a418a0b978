/*
 * Copies the first n genes, trains on the copies, scores the held-out sample through the saved
 * model file, then tallies the vote and deletes that file; a failing stage returns at once.
 */
#include "held_out_step.h"

#include <unistd.h>

#include "held_out_scoring.h"
#include "matrix_copies.h"
#include "training_call.h"

ErrorCode trainAndScoreHeldOut(double** trainingRows, int* trainingLabels, int rowCount,
                               double* heldOutRow, int heldOutLabel, int n,
                               const char* modelPath, double*** stepRows, double** heldOutHead,
                               double** weights, GeneCountStats& entry, HeldOutScore* score)
{
    ErrorCode code = copyFirstGenes(trainingRows, rowCount, n, stepRows);
    if (code != 0)
        return code;
    code = copyVector(heldOutRow, n, heldOutHead);
    if (code != 0)
        return code;
    code = trainLinearModel(*stepRows, trainingLabels, rowCount, n, modelPath, weights);
    if (code != 0)
        return code;
    scoreHeldOutSample(modelPath, *heldOutHead, heldOutLabel, &score->falsePositive,
                       &score->falseNegative, &score->error, &score->decisionValue);
    // Placed after the training check, so an entry without a solution gains neither a vote nor an
    // error.
    recordVote(entry, n, score->falsePositive, score->falseNegative);
    // Scoring reads the model by path, so the file cannot go earlier.
    unlink(modelPath);
    return 0;
}
