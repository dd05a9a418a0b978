#pragma once

// Gene-count schedules: how many of the best-ranked genes each step of the
// recursive selection keeps, largest first.

#include "error_messages.h"

// The kind of schedule, as chosen on the command line.
enum SelectionAlgorithm : int {
    Ratio = 1,   // "-ratio": next count from the scores of the step before
    User = 2,    // "-user": the counts of a selection file
    Fixed = 3,   // "-fixed" (the default): N, then 1000, 500, ..., 5 below N
    DivByN = 4,  // "-divbyn": each count the previous one divided by n
};

// Sets *stepCount to 0, then builds the schedule of the given kind for
// geneCount genes into *schedule (calloc'd, released by the caller with
// free).  selectionFile is used by User only, parameter (single precision,
// as read from the command line) by DivByN and Ratio only.  Returns 0, 14,
// 31 (selection exceeds geneCount, the sorted list left in *schedule), 36
// (ratio not strictly between 0 and 1) or a code of readIntegerList.  An
// algorithm outside 1..4 gives 0 with no schedule.
ErrorCode buildSchedule(int geneCount, int algorithm, const char* selectionFile, float parameter,
                        int** schedule, int* stepCount);

// The ratio cut-off: *next becomes the smallest count k from 1 to n whose
// leading k scores (ranked in descending order) carry strictly more than
// the fraction ratio of the total absolute score, or n when none does.
// Always returns 0.
int countGenesForRatio(double* scores, int n, int* next, double ratio);

// 1 when the text holds a character other than a blank, '-', '.', a digit,
// 'E' or 'e'; else 0 (an empty text gives 0).  Checks characters only, not
// the form of a number.
int hasNonNumericChar(const char* text);
