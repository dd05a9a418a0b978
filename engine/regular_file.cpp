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
