#pragma once

// Brindlow's command line: InputFile IndexFile StatFile NbPerms, then options
// in any order, repeatable, the last of a kind winning.

#include <cstdint>

#include "command_line.h"  // hasNonDigit, the test of NbPerms and of a seed
#include "error_messages.h"
#include "schedules.h"

// Reads the command line into the run's settings.  The four required words
// are handed out as the argument words themselves.  The seed, algorithm,
// selection file and parameter come in preset by the caller and keep their
// value unless an option sets them; "-user" and "-divbyn" choose their
// schedule as soon as the word is read, before their parameter is tested.
// Returns 0, or the code of the first
// failure: 13 (missing or invalid base argument, a NbPerms above
// 2147483647 included), 29 ("-seed" without an all-digit value, or with one
// above 4294967295), 5 ("-user" or "-divbyn" without its parameter), 6 (a
// "-divbyn" parameter that is not numeric), 33 ("-ratio") or 12 (a word that
// is no option).  Prints nothing.
ErrorCode parsePermutationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                      char** statFile, int* permutationCount, uint32_t* seed,
                                      SelectionAlgorithm* algorithm, char** selectionFile,
                                      float* parameter);

// Prints the syntax help on standard output.
void printPermutationUsage();
