#pragma once

#include "error_messages.h"
#include "gene_count_stats.h"

// Tolvaric's statistics file: a header line, then one row per schedule entry
// with the leave-one-out error rates at that gene count.
//
// CVErr divides the errors by the votes of the entry.  PosErr and NegErr
// divide the false positives by the number of negative labels (0 or below)
// and the false negatives by the number of positive labels of the whole
// index file: cases that ended early still count in those denominators.
// An empty class or an entry without votes gives a not-a-number rate.
//
// The file is created or truncated with mode 0600; 19 when it cannot be,
// 16 when a line is written short (the file then keeps the lines before it).
ErrorCode writeCrossValidationStatFile(const char* path, const GeneCountStats* stats, int stepCount,
                                       const int* labels, int labelCount);
