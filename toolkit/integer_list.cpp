#include "integer_list.h"

#include <cstdlib>

#include "text_conversions.h"
#include "phase_timer.h"
#include "whole_file.h"

ErrorCode readIntegerList(const char* path, int** values, int* count)
{
    PHASE_SCOPE(kReadingInputs);
    if (path == nullptr || values == nullptr || count == nullptr)
        return kInternalError;

    WholeFile file;
    if (ErrorCode code = file.read(path))
        return code;
    return parseIntegerList(file.begin(), file.size() + 1, values, count);
}

ErrorCode parseIntegerList(char* bytes, std::size_t length, int** values, int* count)
{
    if (bytes == nullptr || length == 0 || (bytes[length - 1] != '\r' && bytes[length - 1] != '\n') ||
        values == nullptr || count == nullptr)
        return kInternalError;
    // The buffer ends with a line end, so a byte-order mark never reaches it.
    char* const begin = bytes + byteOrderMarkLength(bytes, length);
    char* const end = bytes + length;

    // A count that is not 0 on entry asks for lines the file does not hold;
    // refusing it here keeps a negative or huge count away from the
    // allocation.
    if (*count != 0)
        return kIndexFileCorrupted;

    bool holdsNul = false;
    const int lines = splitLines(begin, end, &holdsNul);
    *count = lines;

    *values = static_cast<int*>(std::calloc(lines, sizeof(int)));
    if (*values == nullptr)
        return kOutOfMemory;

    // A NUL byte is no text: a line of NUL bytes only would leave the walk
    // one line short, and one inside a line would start a text of its own
    // there and shift every later value by a line without anything to show
    // for it.  Such a file is refused whole.
    if (holdsNul)
        return kIndexFileCorrupted;

    // The first text starts at the first byte after any byte-order mark,
    // even when that byte ends an empty first line.
    const char* text = begin;
    for (int k = 0; k < lines; ++k) {
        if (text >= end)
            return kIndexFileCorrupted;
        scanInt(text, &(*values)[k]);
        text = nextLine(text, end);
    }
    return kSuccess;
}
