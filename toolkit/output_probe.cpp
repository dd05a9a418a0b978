// On 32-bit builds a plain stat fails on files whose inode number or size
// does not fit 32 bits; this unit compares inodes, so it asks for the wide form.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "output_probe.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "output_file.h"
#include "same_file.h"

namespace {

// A terminal does not become the process's controlling one.
const int kProbeFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;

// Removes the file the probe has just created, unless another file has
// taken its name in the meantime.
void removeProbeFile(const std::string& path, int fd)
{
    struct stat created;
    struct stat named;
    if (::fstat(fd, &created) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        created.st_dev == named.st_dev && created.st_ino == named.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

ErrorCode probeOutputFile(const char* path)
{
    if (path == nullptr)
        return kOutputFileNotOpened;
    // A file that appears between the two opens is tried again as existing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = openOutputDescriptor(path, kProbeFlags, 0);
        if (fd >= 0) {
            ::close(fd);
            return kSuccess;
        }
        if (errno != ENOENT)
            return kOutputFileNotOpened;
        std::string created = path;
        if (!followDanglingLinks(&created))
            return kOutputFileNotOpened;
        const int made = openOutputDescriptor(created.c_str(), kProbeFlags | O_CREAT | O_EXCL, 0600);
        if (made >= 0) {
            removeProbeFile(created, made);
            return kSuccess;
        }
        if (errno != EEXIST)
            return kOutputFileNotOpened;
    }
    return kOutputFileNotOpened;
}
