#include "working_folder_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock's descriptor is kept above the three standard ones: with one of
// those closed at start, the run's own files must land where they would
// without the lock (a file on descriptor 0 counts as not created).
int openAboveStandardDescriptors(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

}  // namespace

ErrorCode lockFolder(const char* path)
{
    const int fd = openAboveStandardDescriptors(path);
    if (fd < 0)
        return kSuccess;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return kSuccess;  // the descriptor stays open: it holds the lock until exit
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? kWorkingFolderInUse : kSuccess;
}

ErrorCode lockWorkingFolder()
{
    return lockFolder(".");
}
