#pragma once

#include "error_messages.h"

// Scores one held-out sample against the model file that a training has just
// written.  The model is read back into a solver of its own, local to the
// call, so nothing survives from one scoring to the next.
//
// `sample` holds the held-out sample's values of the model's genes, in the
// order used at training (at least as many as the model's input size).
// The error flag is 0 only when the decision value times the label is
// strictly positive: a value of exactly 0 or not a number is an error for any
// label.  An error with a label below 0 is a false positive, any other error a
// false negative.  All four outputs are written on every call; the result is
// always 0.  A model file the engine cannot read ends the process inside the
// engine.
ErrorCode scoreHeldOutSample(const char* modelPath, double* sample, int label,
                             int* falsePositive, int* falseNegative, int* error,
                             double* decisionValue);
