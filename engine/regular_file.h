#pragma once

// Opening an input that is read as its size says.

#include <cstdint>
#include <string>

#include "file_descriptor.h"

// Opens the file at `path` for reading when it is a regular file (or a
// symbolic link to one) and stores its size in *size.  The open does not
// block, so that a named pipe without a writer cannot hold it; a pipe, a
// socket, a device (/dev/zero never ends) or a folder is refused before a
// byte is read.  The descriptor handed out is the one examined, so the path
// cannot be swapped between the look and the read.  It is not open (its
// value is negative) when the file cannot be opened or is no regular file;
// *size is then left as it was.
FileDescriptor openRegularFile(const std::string& path, std::uint64_t* size);
