#pragma once

#include "error_messages.h"

// The first step of every training program: the expression file, then the
// index file that gives each of its samples a class.  The index file must
// hold exactly one label per sample, else 21.  Returns the first failing
// reader's code otherwise.  Whatever was read is handed out even on failure;
// releaseExpressionData releases all of it, labels included.
ErrorCode readLabelledSamples(const char* expressionPath, const char* indexPath, double*** data,
                              char*** sampleNames, char*** geneNames, int* sampleCount,
                              int* geneCount, int** labels, int* labelCount);
