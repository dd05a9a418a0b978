// On 32-bit builds a plain fstat fails on files whose inode number or size
// does not fit 32 bits, which would refuse a model file that is there.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor openRegularFile(const std::string& path, std::uint64_t* size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return FileDescriptor(-1);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return FileDescriptor(-1);
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return FileDescriptor(fd);
}
