#pragma once

// The one file Osmery writes, checked against the two it reads, as the
// training programs check theirs (replaced_files.h): a ResultFile that is
// the model or the expression file, by whatever path, would replace what the
// run read with its predictions and still end 0.

#include "error_messages.h"

// 0, or 41 (kRunReplacesNamedFile) when `resultFile` is the same file as
// `modelFile` or `inputFile`.  An input is compared only when it exists: one
// that does not cannot be lost.
ErrorCode checkPredictorFiles(const char* modelFile, const char* inputFile, const char* resultFile);
