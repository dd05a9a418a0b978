#pragma once

#include "error_messages.h"

// One run per working folder: Kestrane, Tolvaric and Brindlow write fixed
// names there ("Progress.txt", "permute.model", "<n>g.*", "LeaveOut_*"), so
// a second run in the same folder would replace or mix with the first's
// files.  The guard is an exclusive advisory lock on the folder itself, so
// it adds no file and ends with the process, however the process ends.

// Locks the folder `path` for the rest of the process, without waiting.
// Returns 0 once the lock is held, 40 (kWorkingFolderInUse) when another
// holder has it.  A folder that cannot be opened for reading, or a file
// system that has no such locks, cannot be guarded: the result is then 0
// and the run goes on as it would without the guard.  Call it once per run;
// a second call in the same process finds the folder held.
ErrorCode lockFolder(const char* path);

// lockFolder(".").
ErrorCode lockWorkingFolder();
