#pragma once

// The engine has no error channel to its callers in a few places (a model
// file that cannot be read, a cache too small to hold two rows, a decision
// value asked of a solver without a model).  It then ends the process: the
// message, prefixed "$ ", goes to standard output, which is flushed so that
// nothing printed before is lost, and the status tells the caller's shell
// what went wrong.
[[noreturn]] void fatalExit(int status, const char* message);
