#pragma once

#include "error_messages.h"
#include "schedules.h"

// Reads Tolvaric's command line: InputFile IndexFile StatFile, then at most
// one option word choosing the gene-count schedule ("-user" SelectionFile,
// "-fixed" or "-divbyn" n).  Only the fourth word, and the fifth as the
// option's parameter, are looked at; any other fourth word is ignored.
//
// The paths handed out are the argument strings themselves.  The caller
// presets `algorithm` to Fixed and `parameter` to 0; they change only when
// an option says so.  Results: 0; 13 for fewer than three words; 32 (which
// has no message) for an option without its parameter or a "-divbyn"
// parameter holding a character that cannot be part of a number; 33 for
// "-ratio", which this program does not offer.
ErrorCode parseCrossValidationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                          char** statFile, SelectionAlgorithm* algorithm,
                                          char** selectionFile, float* parameter);

// Prints Tolvaric's syntax help on standard output.
void printCrossValidationUsage();
