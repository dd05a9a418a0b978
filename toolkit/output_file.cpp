// On 32-bit builds a plain fstat fails on files whose inode number or size
// does not fit 32 bits; this unit examines every file it creates, so it asks
// for the wide form.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "phase_timer.h"
#include "text_conversions.h"

int openOutputDescriptor(const char* path, int flags, mode_t mode)
{
    // Non-blocking, so that a named pipe cannot hold the open until a reader
    // comes (without one the open fails at once); the descriptor opened is
    // the one examined, and only then are the writes made blocking again.
    int fd = ::open(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    // Descriptor 0 is standard input's: taking it over would mix the file up
    // with the process's input, so it counts as not opened.  A pipe or a
    // socket hands the lines to whoever reads it, or to no one, and would
    // block a write as the open would have.
    struct stat info;
    const int status = ::fcntl(fd, F_GETFL);
    if (fd == 0 || ::fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) ||
        S_ISSOCK(info.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int createOutputFile(const char* path)
{
    return openOutputDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

namespace {

// Exactly one write: a line that the system takes only in part is a failed
// write, not something to finish with a second call.
ErrorCode writeWhole(int fd, const char* bytes, std::size_t length)
{
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0 || static_cast<std::size_t>(written) != length)
        return kWriteFailed;
    return kSuccess;
}

}  // namespace

LineBuffer::~LineBuffer()
{
    std::free(data_);
}

bool LineBuffer::reserve(std::size_t capacity)
{
    if (capacity <= capacity_)
        return true;
    std::size_t grown = capacity_ * 2;
    if (grown < capacity)
        grown = capacity;
    char* bigger = static_cast<char*>(std::realloc(data_, grown));
    if (bigger == nullptr)
        return false;
    data_ = bigger;
    capacity_ = grown;
    return true;
}

bool LineBuffer::append(const char* format, ...)
{
    if (!reserve(length_ + 256))
        return false;
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(data_ + length_, capacity_ - length_, format, args);
    va_end(args);
    if (needed < 0) {
        data_[length_] = '\0';
        return false;
    }
    std::size_t total = length_ + static_cast<std::size_t>(needed);
    if (total >= capacity_) {
        // Did not fit: grow to the exact size and format again.
        if (!reserve(total + 1)) {
            data_[length_] = '\0';
            return false;
        }
        va_start(args, format);
        std::vsnprintf(data_ + length_, capacity_ - length_, format, args);
        va_end(args);
    }
    length_ = total;
    return true;
}

bool LineBuffer::appendBytes(const char* bytes, std::size_t length)
{
    if (!reserve(length_ + length + 1))
        return false;
    std::memcpy(data_ + length_, bytes, length);
    length_ += length;
    data_[length_] = '\0';
    return true;
}

bool LineBuffer::appendFixedSix(double value)
{
    if (!reserve(length_ + kFixedSixBufferSize))
        return false;
    length_ += static_cast<std::size_t>(formatFixedSix(value, data_ + length_));
    return true;
}

ErrorCode LineBuffer::writeTo(int fd) const
{
    return writeWhole(fd, data_, length_);
}

ErrorCode writeFormattedLine(int fd, const char* format, ...)
{
    PHASE_SCOPE(kWritingLines);
    char small[512];
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0)
        return kWriteFailed;
    std::size_t length = static_cast<std::size_t>(needed);
    if (length < sizeof small)
        return writeWhole(fd, small, length);

    char* large = static_cast<char*>(std::malloc(length + 1));
    if (large == nullptr)
        return kOutOfMemory;
    va_start(args, format);
    std::vsnprintf(large, length + 1, format, args);
    va_end(args);
    ErrorCode result = writeWhole(fd, large, length);
    std::free(large);
    return result;
}

LineBatch::LineBatch(int fd) : fd_(fd)
{
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        if (offset >= 0) {
            batching_ = true;
            written_ = offset;
        }
    }
}

ErrorCode LineBatch::endLine()
{
    complete_ = pending_.length();
    if (!batching_ || pending_.length() >= kBatchBytes)
        return flush();
    return kSuccess;
}

ErrorCode LineBatch::flushWholeLines()
{
    pending_.truncate(complete_);
    return flush();
}

ErrorCode LineBatch::flush()
{
    const std::size_t length = pending_.length();
    if (length == 0)
        return kSuccess;
    const ssize_t taken = ::write(fd_, pending_.data(), length);
    if (taken >= 0 && static_cast<std::size_t>(taken) == length) {
        written_ += static_cast<long long>(length);
        pending_.clear();
        complete_ = 0;
        return kSuccess;
    }
    if (batching_ && taken > 0) {
        // Keep the whole lines the write took and drop the part of the next.
        std::size_t whole = static_cast<std::size_t>(taken);
        while (whole > 0 && pending_.data()[whole - 1] != '\n')
            --whole;
        const off_t end = static_cast<off_t>(written_ + static_cast<long long>(whole));
        if (::ftruncate(fd_, end) == 0)
            ::lseek(fd_, end, SEEK_SET);
    }
    pending_.clear();
    complete_ = 0;
    return kWriteFailed;
}
