#pragma once

#include <cstddef>

#include "error_messages.h"

// The text readers take a file whole: one read into one buffer of size + 1
// bytes, the extra byte a line feed so that the data always ends with a
// line end.  The readers then split the buffer in place.
class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Reads the file at `path`.  Returns 0, 18 when it cannot be opened,
    // 15 when its size cannot be found by seeking (a pipe, a folder), when
    // it is too large for the readers' 32-bit counts or when one read does
    // not deliver all of it, 14 when the buffer cannot be allocated.
    ErrorCode read(const char* path);

    // The bytes, followed by the added line feed.
    char* begin() const { return bytes_; }
    // One past the added line feed.
    char* end() const { return bytes_ + size_ + 1; }
    // The size of the file (without the added line feed).
    std::size_t size() const { return size_; }

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
};
