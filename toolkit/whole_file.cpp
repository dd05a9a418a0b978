#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "file_descriptor.h"

WholeFile::~WholeFile()
{
    std::free(bytes_);
}

ErrorCode WholeFile::read(const char* path)
{
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;

    // Non-blocking, so that a named pipe without a writer is refused below
    // (it cannot be sized) instead of hanging the program in open().
    FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK));
    if (file.get() < 0)
        return kInputFileNotOpened;

    // A folder can be opened and, on some file systems, even sized; it is
    // still nothing to read.
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode))
        return kReadFailed;

    off_t end = ::lseek(file.get(), 0, SEEK_END);
    if (end < 0 || ::lseek(file.get(), 0, SEEK_SET) != 0)
        return kReadFailed;
    // Every count the readers derive from the bytes must fit an int.
    if (end >= static_cast<off_t>(INT_MAX))
        return kReadFailed;

    std::size_t size = static_cast<std::size_t>(end);
    char* bytes = static_cast<char*>(std::calloc(size + 1, 1));
    if (bytes == nullptr)
        return kOutOfMemory;
    ssize_t got = ::read(file.get(), bytes, size);
    if (got < 0 || static_cast<std::size_t>(got) != size) {
        std::free(bytes);
        return kReadFailed;
    }
    bytes[size] = '\n';
    bytes_ = bytes;
    size_ = size;
    return kSuccess;
}

std::size_t byteOrderMarkLength(const char* bytes, std::size_t length)
{
    if (length >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return 3;
    return 0;
}

int splitLines(char* begin, char* end, bool* holdsNul)
{
    int lines = 0;
    bool inLineEnd = false;
    bool nul = false;
    for (char* p = begin; p < end; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (!inLineEnd)
                ++lines;
            inLineEnd = true;
            *p = '\0';
        } else {
            inLineEnd = false;
            nul = nul || *p == '\0';
        }
    }
    if (holdsNul != nullptr)
        *holdsNul = nul;
    return lines;
}

const char* nextLine(const char* text, const char* end)
{
    while (text < end && *text != '\0')
        ++text;
    while (text < end && *text == '\0')
        ++text;
    return text;
}
