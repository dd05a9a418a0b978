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

// The length of a UTF-8 byte-order mark (EF BB BF) at `bytes`, 3 or 0.
// Editors on some systems put one before the first line of a text they
// save; the readers pass over it so that it does not become part of the
// first line's text (the first number of a list).
std::size_t byteOrderMarkLength(const char* bytes, std::size_t length);

// Splits the lines of [begin, end) in place for the one-value-per-line
// lists: every run of carriage returns and line feeds ends one line and is
// turned into NUL bytes, so that each line's text is a C string where it
// stands.  Returns the number of lines; *holdsNul (when given) tells whether
// a NUL byte stood inside a line's text.
int splitLines(char* begin, char* end, bool* holdsNul);

// The text of the line after the one at `text`, within a buffer split by
// splitLines; `end` when there is none.
const char* nextLine(const char* text, const char* end);
