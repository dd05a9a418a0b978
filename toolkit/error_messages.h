#pragma once

#include <cstdint>

#include "result_codes.h"

// Every toolkit and program procedure that can fail returns an ErrorCode:
// 0 on success, otherwise an index into the message table (1 to 36) or one
// of the two guards of the working folder (40, 41).  The process exit status
// of each program is the code of the run.
using ErrorCode = std::int32_t;

// Names for the codes that the programs and the toolkit produce.  The codes
// the engine produces as well (0, 14, 16 to 20, 22 to 24) are named once, in
// the engine's result_codes.h, with the same type.
constexpr ErrorCode kMissingOptionParameter = 5;
constexpr ErrorCode kNonNumericOptionParameter = 6;
constexpr ErrorCode kLostToken = 12;
constexpr ErrorCode kInvalidBaseParameter = 13;
constexpr ErrorCode kReadFailed = 15;
constexpr ErrorCode kIndexFileCorrupted = 21;
constexpr ErrorCode kOutputFolderNotCreated = 25;
constexpr ErrorCode kInvalidSeed = 29;
constexpr ErrorCode kSelectionExceedsGenes = 31;
constexpr ErrorCode kSilentCommandLineError = 32;  // has no message
constexpr ErrorCode kAlgorithmNotAllowed = 33;
constexpr ErrorCode kInvalidRatio = 36;

constexpr int kErrorMessageCount = 37;  // codes 0 to 36

// The guards of the working folder, outside the table: the codes just past
// it (37 to 39) keep printing nothing, and a status of 40 or 41 can come
// from nothing else.
constexpr ErrorCode kWorkingFolderInUse = 40;      // another run holds the folder
constexpr ErrorCode kRunReplacesNamedFile = 41;  // a named file is one the run replaces

// Writes the message of `code` to the buffered standard output, exactly as
// the table holds it.  Codes 0 and 32, and codes outside 0..36 other than
// 40 and 41, print nothing.
void printError(int code);

// How every program ends a failed run: the message of `code`, then, for a
// wrong command line (13), the program's usage text.
void printRunFailure(ErrorCode code, void (*printUsage)());
