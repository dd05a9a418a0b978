#pragma once

#include "error_messages.h"

// The folder of one leave-one-out case: "LeaveOut_" followed by the held-out
// sample's name, every blank turned into '_', directly inside the working
// directory.

// Builds the folder name into a new string (released with free); 14 when it
// cannot be allocated.
ErrorCode makeCaseFolderName(const char* sampleName, char** folderName);

// Creates the folder with mode 0700.  25 when it cannot be created, a folder
// of that name that exists already included; a name holding '/' would reach
// outside the working directory and is refused with 25 before anything is
// created.
ErrorCode createCaseFolder(const char* folderName);

// Whether the statistics file, written after the last case, would land in
// the case folder of one of the `sampleCount` samples (over its
// "errors.note" or a gene table) or be such a folder itself.  Folders are
// compared as sameFile compares files, so the folders the run is still to
// create count, and links are followed.  A name holding '/' makes no folder
// and is passed over.  Returns 0, 41 (kRunReplacesNamedFile) at the first
// such folder, or 14 when a folder name cannot be allocated.
ErrorCode checkStatFileOutsideCaseFolders(const char* statFile, char* const* sampleNames,
                                          int sampleCount);
