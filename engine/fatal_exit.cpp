/*
 * Ends the process with a status, after an optional message.
 */
#include "fatal_exit.h"

#include <cstdio>
#include <cstdlib>

void fatalExit(int status, const char* message)
{
    // A null message still flushes and exits.
    if (message != nullptr)
        std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(status);
}
