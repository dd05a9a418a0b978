#pragma once

#include "error_messages.h"
#include "schedules.h"

// The files that a run truncates or deletes, checked against the files named
// on its command line before the run writes anything.  A run that read its
// data from "Progress.txt", or wrote its statistics into "permute.model",
// would destroy what it read or lose what it wrote, and still end 0.
//
// Inputs (expression, index and, with the "-user" schedule, selection file)
// are compared only when they exist: one that does not gets its reader's
// message instead, and cannot be lost.  The statistics file is compared
// whether or not it exists yet, since it and the file it clashes with may
// both be about to be created under one name.  Each check returns 0, or 41
// (kRunReplacesNamedFile) at the first clash.

// Kestrane: its inputs against "Progress.txt" and the step files
// "<n>g.model", "<n>g.genes" and "<n>g.sort" of every count n that the
// schedule holds.  A ratio schedule is built holding every count from the
// gene count down, the next counts being chosen only while the run goes on,
// so all of those are checked.
ErrorCode checkTrainerFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                            const char* selectionFile, const int* schedule, int stepCount);

// Tolvaric: its inputs against "Progress.txt" and the statistics file, and
// the statistics file against "Progress.txt".  The case folders are created
// afresh by the run (one that exists ends it with 25), so no input in them
// can be lost; a statistics file written into one is refused by
// checkStatFileOutsideCaseFolders, which knows their names.
ErrorCode checkCrossValidationFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                                    const char* selectionFile, const char* statFile);

// Brindlow: its inputs against "Progress.txt", "permute.model" and the
// statistics file, and the statistics file against the first two.
ErrorCode checkPermutationFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                                const char* selectionFile, const char* statFile);

// Osmery: its ResultFile against the model and the expression file it reads,
// which predictions written under either name would replace.
ErrorCode checkPredictorFiles(const char* modelFile, const char* inputFile, const char* resultFile);
