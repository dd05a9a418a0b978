#pragma once

#include <cstddef>

#include "error_messages.h"

// Reader of the index file and the selection file: one integer per line
// ("%d" conversion, numbers beyond the 32-bit range clamped to it), any run
// of CR and LF ending a line.  A UTF-8 byte-order mark at the very start of
// the file is passed over.
//
// On success *values is a new zero-filled (calloc) array of *count integers
// owned by the caller.  All arguments are required; *count must be 0 on
// entry and the line count is added to it.  Returns 0, 14, 15, 17, 18 or 21
// (21 also for a file holding a NUL byte); on 21 the array stays handed out
// and the caller frees it.
ErrorCode readIntegerList(const char* path, int** values, int* count);

// The reader's parsing step on a file's bytes already in memory: `length`
// bytes at `bytes` that end with a CR or LF (readIntegerList adds a line feed
// to the file's bytes).  The bytes are split in place.  Outputs and results
// are those of readIntegerList, but for 18 and 15; 17 also for a null or
// empty buffer or one without its final line end.
ErrorCode parseIntegerList(char* bytes, std::size_t length, int** values, int* count);
