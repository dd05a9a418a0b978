#pragma once

// The classification of every sample of an expression file with a model
// file that Kestrane wrote.

#include "error_messages.h"

// Loads the model at modelPath into a solver of its own and classifies each
// of the rowCount rows (valueCount values each, the genes in the order the
// model was trained on): 1 when the decision value is above 0 or not a
// number, -1 when it is below 0, 0 when it is exactly 0.  *classes receives
// a new zero-filled array of rowCount ints (released with free).
//
// Returns 0; 14 when the class array cannot be allocated (*classes null); 20
// when the model takes more values than a row holds (*classes null, nothing
// read past a row).  A model file that the engine cannot read ends the
// process inside the engine.
ErrorCode predictSamples(const char* modelPath, double** rows, int rowCount, int valueCount,
                         int** classes);
