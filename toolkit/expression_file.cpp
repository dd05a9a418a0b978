#include "expression_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text_conversions.h"
#include "phase_timer.h"
#include "whole_file.h"
#include "zeroed_array.h"

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// A copy of the bytes [first, last) as a C string, up to the first NUL they
// hold; null when memory runs out.
char* copyName(const char* first, const char* last)
{
    std::size_t length = 0;
    while (first + length < last && first[length] != '\0')
        ++length;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, first, length);
    copy[length] = '\0';
    return copy;
}

// After the body has been split, cells are runs of non-NUL bytes and
// everything between them is NUL.  Returns the start of the cell after the
// one at `cell`, or `end` when there is none.
const char* nextCell(const char* cell, const char* end)
{
    while (cell < end && *cell != '\0')
        ++cell;
    while (cell < end && *cell == '\0')
        ++cell;
    return cell;
}

bool isControlRow(const char* name)
{
    return std::strncmp(name, "AFFX-", 5) == 0;
}

// Samples: one per run of tabs in the header line [begin, headerEnd).
int countSamples(const char* begin, const char* headerEnd, bool* lastSeparatorUnnamed)
{
    int separators = 0;
    for (const char* p = begin; p < headerEnd;) {
        if (*p != '\t') {
            ++p;
            continue;
        }
        while (p < headerEnd && *p == '\t')
            ++p;
        ++separators;
        *lastSeparatorUnnamed = p == headerEnd;
    }
    return separators;
}

// Each sample is named by the text after its separator; a separator that
// ends the header has no name and leaves its entry null.
ErrorCode copySampleNames(const char* begin, const char* headerEnd, int samples, char*** names)
{
    *names = static_cast<char**>(std::calloc(samples > 0 ? samples : 1, sizeof(char*)));
    if (*names == nullptr)
        return kOutOfMemory;
    int j = 0;
    for (const char* p = begin; p < headerEnd && j < samples;) {
        if (*p != '\t') {
            ++p;
            continue;
        }
        while (p < headerEnd && *p == '\t')
            ++p;
        if (p == headerEnd)
            break;
        const char* nameEnd = p;
        while (nameEnd < headerEnd && *nameEnd != '\t')
            ++nameEnd;
        (*names)[j] = copyName(p, nameEnd);
        if ((*names)[j] == nullptr)
            return kOutOfMemory;
        ++j;
        p = nameEnd;
    }
    return kSuccess;
}

struct BodyShape {
    std::int64_t rows = 0;    // runs of line ends
    std::int64_t cells = 0;   // runs of bytes between separators and line ends
    bool holdsNul = false;    // a NUL byte of the file's own
    bool misaligned = false;  // a row whose cells are not one per column
};

// Splits the body in place: separators and line ends become NUL, one row
// per run of line ends.  The cells are counted as well, row by row, so that
// a file whose rows do not line up with the header is refused before the
// matrix is allocated.  A row with a cell too many or too few would
// otherwise shift every later cell into the wrong column, and the file would
// still read to its end whenever a later row made up for it.
BodyShape splitBody(char* body, const char* end, std::int64_t cellsPerRow)
{
    BodyShape shape;
    bool inLineEnd = false;
    bool inCell = false;
    std::int64_t rowCells = 0;
    for (char* p = body; p < end; ++p) {
        char c = *p;
        if (isLineEnd(c)) {
            if (!inLineEnd) {
                ++shape.rows;
                shape.cells += rowCells;
                shape.misaligned = shape.misaligned || rowCells != cellsPerRow;
                rowCells = 0;
            }
            inLineEnd = true;
            inCell = false;
            *p = '\0';
        } else {
            inLineEnd = false;
            if (c == '\t' || c == '\0') {
                shape.holdsNul = shape.holdsNul || c == '\0';
                inCell = false;
                *p = '\0';
            } else if (!inCell) {
                inCell = true;
                ++rowCells;
            }
        }
    }
    return shape;
}

}  // namespace

ErrorCode readExpressionFile(const char* path, double*** data, char*** sampleNames,
                             char*** geneNames, int* sampleCount, int* geneCount)
{
    PHASE_SCOPE(kReadingInputs);
    if (path == nullptr || sampleCount == nullptr || geneCount == nullptr)
        return kInternalError;

    WholeFile file;
    if (ErrorCode code = file.read(path))
        return code;
    return parseExpressionFile(file.begin(), file.size() + 1, data, sampleNames, geneNames,
                               sampleCount, geneCount);
}

ErrorCode parseExpressionFile(char* bytes, std::size_t length, double*** data,
                              char*** sampleNames, char*** geneNames, int* sampleCount,
                              int* geneCount)
{
    if (bytes == nullptr || length == 0 || !isLineEnd(bytes[length - 1]) ||
        sampleCount == nullptr || geneCount == nullptr)
        return kInternalError;
    // The buffer ends with a line end, so a byte-order mark never reaches it.
    char* const begin = bytes + byteOrderMarkLength(bytes, length);
    char* const end = bytes + length;

    // The header runs to the first line end; the text ends with one.
    char* headerEnd = begin;
    while (!isLineEnd(*headerEnd))
        ++headerEnd;
    char* body = headerEnd;
    while (body < end && isLineEnd(*body))
        ++body;

    // A count that is not 0 on entry asks for names that the header cannot
    // hold; refusing it here keeps a negative or huge count away from the
    // allocations.
    if (*sampleCount != 0)
        return kDataFileCorrupted;

    bool lastSeparatorUnnamed = false;
    const int samples = countSamples(begin, headerEnd, &lastSeparatorUnnamed);
    *sampleCount = samples;
    if (sampleNames != nullptr) {
        if (ErrorCode code = copySampleNames(begin, headerEnd, samples, sampleNames))
            return code;
    }
    if (lastSeparatorUnnamed)
        return kDataFileCorrupted;

    const BodyShape shape = splitBody(body, end, 1 + static_cast<std::int64_t>(samples));
    *geneCount = static_cast<int>(shape.rows);
    const int genes = *geneCount;

    // A NUL byte is no text: inside a cell it would end the cell there and
    // start another, shifting every later value by one sample and losing a
    // gene without anything to show for it; in a sample name it would cut
    // the name short.  Such a file is refused whole.
    if (shape.holdsNul || std::memchr(begin, '\0', static_cast<std::size_t>(headerEnd - begin)))
        return kDataFileCorrupted;
    if (shape.misaligned)
        return kDataFileCorrupted;

    // The walk may run out of cells only right after the last value of the
    // last row, so with no samples one cell more than the names is needed:
    // rows that line up leave none, and such a file is refused.
    std::int64_t needed = shape.rows * (1 + static_cast<std::int64_t>(samples));
    if (samples == 0)
        ++needed;
    if (shape.cells == 0 || shape.cells < needed)
        return kDataFileCorrupted;

    if (data != nullptr) {
        *data = static_cast<double**>(std::calloc(samples > 0 ? samples : 1, sizeof(double*)));
        if (*data == nullptr)
            return kOutOfMemory;
        for (int j = 0; j < samples; ++j) {
            (*data)[j] = static_cast<double*>(std::calloc(genes, sizeof(double)));
            if ((*data)[j] == nullptr)
                return kOutOfMemory;
        }
    }
    if (geneNames != nullptr) {
        *geneNames = static_cast<char**>(std::calloc(genes, sizeof(char*)));
        if (*geneNames == nullptr)
            return kOutOfMemory;
    }

    // Take 1 + samples cells per row in order; the rows line up, so each
    // row's cells are those of its own line.  A value that is not a finite
    // number (nan, inf, a decimal beyond the range of a double) would spread
    // through every sum the training makes; it refuses the file, whether or
    // not the matrix is asked for.
    const char* cell = body;
    while (cell < end && *cell == '\0')
        ++cell;
    for (int i = 0; i < genes; ++i) {
        if (cell >= end)
            return kDataFileCorrupted;
        const char* name = cell;
        cell = nextCell(cell, end);
        bool control = isControlRow(name);
        if (!control && geneNames != nullptr) {
            (*geneNames)[i] = copyName(name, end);
            if ((*geneNames)[i] == nullptr)
                return kOutOfMemory;
        }
        for (int j = 0; j < samples; ++j) {
            if (cell >= end)
                return kDataFileCorrupted;
            if (!control) {
                // Converted into a local: reading the value back from the
                // freshly allocated row slows the walk by a tenth.
                double value = 0.0;
                scanDouble(cell, &value);
                if (!std::isfinite(value))
                    return kDataFileCorrupted;
                if (data != nullptr)
                    (*data)[j][i] = value;
            }
            cell = nextCell(cell, end);
        }
    }
    // Without samples the last cell taken is a name, and the file may not
    // end right after a name.
    if (samples == 0 && cell >= end)
        return kDataFileCorrupted;
    return kSuccess;
}

void releaseExpressionData(int geneCount, int sampleCount, double*** data,
                           char*** sampleNames, char*** geneNames, int** labels)
{
    if (labels != nullptr)
        releaseBuffer(labels);
    if (data != nullptr)
        releaseRows(sampleCount, data);
    if (sampleNames != nullptr)
        releaseRows(sampleCount, sampleNames);
    if (geneNames != nullptr)
        releaseRows(geneCount, geneNames);
}
