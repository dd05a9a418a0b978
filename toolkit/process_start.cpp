/*
 * Occupies closed standard descriptors and ignores SIGXFSZ for the whole process; a failure in
 * either step is passed over silently.
 */
#include "process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool isClosed(int fd)
{
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

void fillClosedStandardDescriptors()
{
    // Ascending order matters: with 0 and 2 closed, the first open returns 0 and the next 2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!isClosed(fd))
            continue;
        // The lowest free descriptor is this one: those below it are open.
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0)
            return;
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void ignoreFileSizeSignal()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace

void prepareProcessStart()
{
    fillClosedStandardDescriptors();
    ignoreFileSizeSignal();
}
