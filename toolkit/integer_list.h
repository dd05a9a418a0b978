#pragma once

#include "error_messages.h"

// Reader of the index file and the selection file: one integer per line
// ("%d" conversion, numbers beyond the 32-bit range clamped to it), any run
// of CR and LF ending a line.
//
// On success *values is a new zero-filled (calloc) array of *count integers
// owned by the caller.  All arguments are required; *count must be 0 on
// entry and the line count is added to it.  Returns 0, 14, 15, 17, 18 or 21;
// on 21 the array stays handed out and the caller frees it.
ErrorCode readIntegerList(const char* path, int** values, int* count);
