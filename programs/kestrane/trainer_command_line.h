#pragma once

// Kestrane's command line:
//
//   Kestrane InputFileName IndexFile [ -ratio r | -user SelectionFile |
//                                      -fixed | -divbyn n ]
//
// The option word is looked at only in third place and compared whole and
// case-sensitively; any other word there, and every word after the option's
// parameter, is ignored.

#include "error_messages.h"
#include "schedules.h"

// argc counts the program name.  The paths are the arguments themselves, not
// copies.  *algorithm must be preset by the caller (Fixed); *parameter is
// written only when a number is read.  Returns 0, 13 (fewer than two
// arguments), 5 (an option without its parameter) or 6 (a "-ratio" or
// "-divbyn" parameter with a character that cannot belong to a number).
// Prints nothing.
ErrorCode parseTrainerCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                  SelectionAlgorithm* algorithm, char** selectionFile,
                                  float* parameter);

// The usage text printed after message 13, on standard output.
void printTrainerUsage();
