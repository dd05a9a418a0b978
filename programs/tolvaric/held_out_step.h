#pragma once

#include "error_messages.h"
#include "gene_count_stats.h"

// What the scoring of one held-out sample found (see scoreHeldOutSample).
struct HeldOutScore {
    int falsePositive = 0;
    int falseNegative = 0;
    int error = 0;
    double decisionValue = 0.0;
};

// The part of a leave-one-out step that both validators share, on the first
// n genes: the step's copies of the training rows (*stepRows) and of the
// held-out row (*heldOutHead), a linear model trained on them and written to
// modelPath (its weights in *weights), the held-out sample scored against
// that file and counted in `entry`, then the file removed.  Returns 0,
// kNoConvergence when the training found no solution (nothing is scored
// then), or the code of the first stage that failed.  The copies and the
// weights stay with the caller, who releases them.
ErrorCode trainAndScoreHeldOut(double** trainingRows, int* trainingLabels, int rowCount,
                               double* heldOutRow, int heldOutLabel, int n,
                               const char* modelPath, double*** stepRows, double** heldOutHead,
                               double** weights, GeneCountStats& entry, HeldOutScore* score);
