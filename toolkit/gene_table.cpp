/*
 * Builds a tab-separated table of genes in memory and sends it to a file in batches of whole
 * lines. The cells of a line are appended to the one buffer lent by the batch, and endLine closes
 * the line. A final flush sends what the batch still holds.
 */
#include "gene_table.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "file_descriptor.h"
#include "output_file.h"
#include "phase_timer.h"

char* allocateWeightsTitle()
{
    static const char kTitle[] = "Weigths";
    // sizeof counts the terminating NUL, so 8 bytes are allocated and copied for the 7 letters.
    char* title = static_cast<char*>(std::calloc(sizeof kTitle, 1));
    if (title != nullptr)
        std::memcpy(title, kTitle, sizeof kTitle);
    return title;
}

ErrorCode writeGeneTable(const char* path, double** columns, char** columnNames,
                         char** rowNames, int columnCount, int rowCount)
{
    PHASE_SCOPE(kWritingTables);
    if (path == nullptr || columns == nullptr || columnNames == nullptr || rowNames == nullptr ||
        columnCount <= 0 || rowCount <= 0)
        return kInternalError;

    FileDescriptor file(createOutputFile(path));
    if (file.get() <= 0)
        return kWriteFailed;

    // Batches of whole lines: a table of every gene would otherwise cost
    // one system call per gene.
    LineBatch batch(file.get());
    LineBuffer& line = batch.line();
    // Memory running out mid-table still leaves the whole lines built so far.
    const auto outOfMemory = [&batch] {
        batch.flushWholeLines();
        return kOutOfMemory;
    };
    if (!line.reserve(256))
        return kOutOfMemory;

    for (int c = 0; c < columnCount; ++c) {
        // The row loop repeats this null test, so titles and values stay aligned: with titles A,
        // null, B the header is tab A tab B and each row carries two values.
        if (columnNames[c] != nullptr &&
            (!line.appendBytes("\t", 1) ||
             !line.appendBytes(columnNames[c], std::strlen(columnNames[c]))))
            return outOfMemory();
    }
    if (!line.appendBytes("\n", 1))
        return outOfMemory();
    if (ErrorCode code = batch.endLine())
        return code;

    for (int i = 0; i < rowCount; ++i) {
        // The expression reader gives control rows a null name; such a row gets no line.
        if (rowNames[i] == nullptr)
            continue;
        if (!line.appendBytes(rowNames[i], std::strlen(rowNames[i])))
            return outOfMemory();
        for (int c = 0; c < columnCount; ++c) {
            if (columnNames[c] != nullptr &&
                (!line.appendBytes("\t", 1) || !line.appendFixedSix(columns[c][i])))
                return outOfMemory();
        }
        if (!line.appendBytes("\n", 1))
            return outOfMemory();
        if (ErrorCode code = batch.endLine())
            return code;
    }
    // Lines still held are written here, so their write error has to be returned too.
    if (ErrorCode code = batch.flush())
        return code;
    return kSuccess;
}
