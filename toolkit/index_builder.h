#pragma once

// Library code: no program of the suite calls this unit; it is kept for preparing index files.

// Index-file builder: makes an index file (one class label per line) from
// two lists of samples, one of the positive and one of the negative class,
// given as sample positions or as sample names.  The lists use the
// integer-list layout: one entry per line, any run of CR and LF ending a
// line.

#include "error_messages.h"

// What the lists of buildIndexFile hold.
constexpr int kIndexListPositions = 1;  // both lists hold sample positions
constexpr int kIndexListNames = 2;      // both lists hold sample names
constexpr int kIndexListLabels = 3;     // positiveList holds every sample's label

// Reads the lists (the negative one first), labels every sample 1 or -1 (or,
// with kIndexListLabels, as the label list says), gives 0 to every sample
// whose name is null, and writes "<outputBase>.idx" through writeIndexList.
// Positions count from 0 in the order of sampleNames.  Returns 0; 21 for an
// unknown listKind, entry counts that do not add up to sampleCount, a
// sample in both lists or twice in the negative one, or a position outside
// the samples; 14; or the code of a list reader or of writeIndexList.
ErrorCode buildIndexFile(const char* outputBase, const char* positiveList,
                         const char* negativeList, char** sampleNames, int sampleCount,
                         int listKind);

// Reads a list of sample names, one per line, the whole text of a line being
// the name (case, blanks and tabs count).  *count is set to the number of
// lines and *indices receives a new zero-filled (calloc) array holding, per
// line, the position in names of the last non-null entry equal to the line;
// a line equal to no entry gives 0.  path, indices and count are required
// (17).  Returns 0, 14, 15, 17, 18 or 21; on 21 the array stays handed out.
ErrorCode readNameList(const char* path, char** names, int nameCount, int** indices,
                       int* count);

// Creates or truncates path (mode 0600) and writes one line "%d\n" for every
// one of the count values that is not 0, in order, one write per line.
// Returns 0, 19 when the file cannot be created, 16 on a short write (the
// lines written so far stay).
ErrorCode writeIndexList(const char* path, const int* values, int count);
