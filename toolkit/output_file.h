#pragma once

#include <cstddef>

#include "error_messages.h"

// Output files that the programs write themselves (gene tables,
// "errors.note", statistics and prediction files) are created with
// owner-only permission and written one whole line per write call, so that
// a line is never split between two writes.

// Opens `path` write-only, creating or truncating it, mode 0600.  Returns a
// positive descriptor, or -1 when the file could not be created (a
// descriptor that is not positive counts as not created).
int createOutputFile(const char* path);

// Formats one line (of any length) and writes it with a single write call.
// Returns 0, 14 when the line does not fit in memory, 16 when the write
// takes fewer bytes than the line holds.
ErrorCode writeFormattedLine(int fd, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A growable line, built piece by piece and written with one write call.
class LineBuffer {
public:
    LineBuffer() = default;
    ~LineBuffer();
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Makes room for `capacity` bytes; false when memory runs out.
    bool reserve(std::size_t capacity);
    void clear() { length_ = 0; }
    // Appends formatted text; false when memory runs out (the line is then
    // left as it was).
    bool append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the whole line with one write call: 0, or 16 on a short write.
    ErrorCode writeTo(int fd) const;

    const char* data() const { return data_; }
    std::size_t length() const { return length_; }

private:
    char* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};
