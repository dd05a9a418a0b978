#pragma once

#include <sys/types.h>

#include <cstddef>

#include "error_messages.h"

// Output files that the programs write themselves (gene tables,
// "errors.note", statistics and prediction files) are created with
// owner-only permission and written in whole lines, so that a line is never
// split between two writes: one line per write call, or, for the long gene
// tables, batches of whole lines (LineBatch).

// Opens `path` write-only, creating or truncating it, mode 0600.  Returns a
// positive descriptor, or -1 when the file could not be created (a
// descriptor that is not positive counts as not created).  A named pipe or
// a socket under `path` is refused at once (-1), whether or not anything
// reads it; a regular file, a link to one and a device (/dev/null) are
// taken.  The descriptor is blocking, as a plain open gives it.
int createOutputFile(const char* path);

// The open under createOutputFile, with the caller's flags and mode: it
// never waits for a reader, and refuses a named pipe, a socket and
// descriptor 0.  Returns the descriptor, blocking again for the writes, or
// -1 with errno telling why the open failed (EINVAL for a refused file).
int openOutputDescriptor(const char* path, int flags, mode_t mode);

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
    // Drops the bytes from `length` on (length <= length()).
    void truncate(std::size_t length) { length_ = length; }
    // Appends formatted text; false when memory runs out (the line is then
    // left as it was).
    bool append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends `length` bytes, or a value as "%lf" formats it; false when
    // memory runs out (the line is then left as it was).
    bool appendBytes(const char* bytes, std::size_t length);
    bool appendFixedSix(double value);
    // Writes the whole line with one write call: 0, or 16 on a short write.
    ErrorCode writeTo(int fd) const;

    const char* data() const { return data_; }
    std::size_t length() const { return length_; }

private:
    char* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

// Whole lines gathered and written in batches of about kBatchBytes, each
// batch with one write call.  On a regular file a write that takes only
// part of a batch is cut back to the last whole line it took, so that after
// any failure the file holds whole lines only.  Anything else (a pipe, a
// socket, a device) may have handed the bytes on already, so there every
// line goes out with a write call of its own.
class LineBatch {
public:
    static constexpr std::size_t kBatchBytes = 1 << 16;

    explicit LineBatch(int fd);
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;

    // The line being built; complete it with endLine().
    LineBuffer& line() { return pending_; }
    // Ends the line just built (its line feed included): 0, or 16 when a
    // batch it completed was not written whole.
    ErrorCode endLine();
    // Writes the lines gathered so far: 0, or 16 on a short write.
    ErrorCode flush();
    // Drops the line being built and writes the whole lines before it, for
    // a table that has to stop (memory ran out) with what it has so far.
    ErrorCode flushWholeLines();

private:
    int fd_;
    bool batching_ = false;
    long long written_ = 0;    // file offset after the last whole batch
    std::size_t complete_ = 0;  // bytes of pending_ that end with a line end
    LineBuffer pending_;
};
