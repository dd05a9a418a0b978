#pragma once

#include "error_messages.h"
#include "process_start.h"

// The one shape of every program's main: the process made ready
// (prepareProcessStart), before anything else; the run's holder, which starts
// empty; the run itself, which returns at its first failure; the message of
// that failure (and the usage text after 13); then the holder releases
// whatever the run had made, and the code is the exit status.
template <typename Run>
int runProgram(int argc, char** argv, ErrorCode (*runSteps)(int, char**, Run&),
               void (*printUsage)())
{
    prepareProcessStart();
    Run run;
    const ErrorCode code = runSteps(argc, argv, run);
    if (code != kSuccess)
        printRunFailure(code, printUsage);
    return code;
}
