#pragma once

// A bar of 50 '>' marks on standard output, mirrored into "Progress.txt" in
// the working directory while it is in progress.  One bar per process:
// begin once with the number of steps, step once per step, end once after
// the last step.  The file is deleted when the bar completes; a run that
// stops before that leaves it on disk with the marks drawn so far.  When
// it cannot be created (createOutputFile: a pipe or a socket under that name
// included), the bar goes to standard output alone and the name is left as
// it is.
// The pieces are written unbuffered (write on descriptor 1), not through
// the stdio stream that messages use.
void progressBegin(int steps);

// The steps of a validation run's bar: entries x samples x permutations
// (1 for a single leave-one-out run), formed in 64 bits and clamped to the
// largest int, so that a long schedule on a large data set cannot overflow.
int progressStepCount(int entries, int samples, int permutations = 1);

void progressStep();
void progressEnd();
