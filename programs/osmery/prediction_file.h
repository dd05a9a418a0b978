#pragma once

// The prediction file: one "name<TAB>class" line per sample, in sample
// order.

#include "error_messages.h"

// Creates (or truncates) the file at `path`, mode 0600, and writes the line
// of each of the `sampleCount` samples.  The lines go out in batches of
// whole lines, so that a write the disk takes only in part (a full disk)
// leaves whole lines only.
// Returns 0; 19 when the file cannot be created; 16 when a write falls
// short; 14 when a line does not fit in memory.
ErrorCode writePredictionFile(const char* path, char* const* sampleNames, const int* classes,
                              int sampleCount);
