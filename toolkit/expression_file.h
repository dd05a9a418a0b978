#pragma once

#include <cstddef>

#include "error_messages.h"

// Reader of the kestrane2 expression file: a header line whose first cell
// is ignored and whose further tab-separated cells name the samples, then
// one row per gene, its name and one value per sample.  Every gene row must
// hold exactly that many cells, and every value that converts must be a
// finite number.  A UTF-8 byte-order mark at the very start of the file is
// passed over.
//
// The loaded set is sample-major: data[j][i] is gene i of sample j.  Every
// array and every string is allocated separately with calloc/malloc and is
// owned by the caller, who releases the whole set with
// releaseExpressionData (free() for anything released by hand).  A control
// row (name beginning "AFFX-") has a null gene name and all values 0.0.
//
// `path`, `sampleCount` and `geneCount` are required; `data`, `sampleNames`
// and `geneNames` may be null and are then not built.  *sampleCount must be
// 0 on entry: the sample count is added to it.  *geneCount is set.
// Returns 0, 14, 15, 17, 18 or 20 (also for a NUL byte anywhere in the
// file, which no text holds, for a row with a cell too many or too few, and
// for a value outside a control row that reads as NaN or an infinity, the
// values being converted even when `data` is null).  On failure what was
// allocated so far is left handed out, sized by the counts reported,
// unfilled entries null.
ErrorCode readExpressionFile(const char* path, double*** data, char*** sampleNames,
                             char*** geneNames, int* sampleCount, int* geneCount);

// The reader's parsing step on a file's bytes already in memory: `length`
// bytes at `bytes` that end with a CR or LF (readExpressionFile adds a line
// feed to the file's bytes).  The bytes are split in place.  The outputs and
// results are those of readExpressionFile, but for 18 and 15; 17 also for a
// null or empty buffer or one without its final line end.
ErrorCode parseExpressionFile(char* bytes, std::size_t length, double*** data,
                              char*** sampleNames, char*** geneNames, int* sampleCount,
                              int* geneCount);

// Frees the label vector, the matrix rows and row array, the sample names
// and their array, the gene names and their array, in that order, setting
// every freed pointer to null.  Safe on a partly built set and when called
// twice.
void releaseExpressionData(int geneCount, int sampleCount, double*** data,
                           char*** sampleNames, char*** geneNames, int** labels);
