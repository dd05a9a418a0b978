#pragma once

#include "error_messages.h"

// An output file that a run writes only once its long work is done (or
// truncates only once its set-up has succeeded) is tried at the start, so
// that a path that cannot be written ends the run with 19 before hours are
// spent, and a run that ends early leaves no file behind and every existing
// one as it was.
//
// An existing file is opened write-only without truncation and without
// waiting, and closed at once: its bytes and times stay as they were.  A
// FIFO or a socket there is refused, as the creation of the file refuses it.
// A missing one is created exclusively with mode 0600 and removed again;
// for a symbolic link that points nowhere that is the file at the end of the
// link's chain, which opening the link for writing would create.
//
// Returns 0, or 19 (kOutputFileNotOpened) when the file could not be opened
// or created.
ErrorCode probeOutputFile(const char* path);
