#pragma once

#include "error_messages.h"

// The error log of one leave-one-out case, "errors.note" in its folder: a
// header line, then one row per schedule entry at which the held-out sample
// was scored, or a last "Cannot Solve!" row for an entry whose training found
// no solution.  Every line is formatted whole and written with one write; a
// short write gives 16.

// Creates or truncates "<folder>/errors.note" (mode 0600) and writes its
// header.  *log receives the descriptor as soon as the file is open, so the
// caller closes it also after a failed header write.  19 when the file
// cannot be created, 14 when its path cannot be allocated, 16 on a short
// write.
ErrorCode openHeldOutErrorLog(const char* folderName, int* log);

// The row of a scored entry: gene count, error flag, false-positive flag,
// false-negative flag and decision value.
ErrorCode writeHeldOutErrorRow(int log, int genes, int error, int falsePositive, int falseNegative,
                               double decisionValue);

// The row that ends a case whose training at `genes` genes found no solution.
ErrorCode writeCannotSolveRow(int log, int genes);
