#include "gene_table.h"

#include <unistd.h>

#include "output_file.h"
#include "phase_timer.h"

namespace {

class OutputDescriptor {
public:
    explicit OutputDescriptor(int fd) : fd_(fd) {}
    ~OutputDescriptor()
    {
        if (fd_ > 0)
            ::close(fd_);
    }
    OutputDescriptor(const OutputDescriptor&) = delete;
    OutputDescriptor& operator=(const OutputDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ErrorCode writeGeneTable(const char* path, double** columns, char** columnNames,
                         char** rowNames, int columnCount, int rowCount)
{
    PHASE_SCOPE(kWritingTables);
    if (path == nullptr || columns == nullptr || columnNames == nullptr || rowNames == nullptr ||
        columnCount <= 0 || rowCount <= 0)
        return kInternalError;

    OutputDescriptor file(createOutputFile(path));
    if (file.get() <= 0)
        return kWriteFailed;

    LineBuffer line;
    if (!line.reserve(256))
        return kOutOfMemory;

    for (int c = 0; c < columnCount; ++c) {
        if (columnNames[c] != nullptr && !line.append("\t%s", columnNames[c]))
            return kOutOfMemory;
    }
    if (!line.append("\n"))
        return kOutOfMemory;
    if (ErrorCode code = line.writeTo(file.get()))
        return code;

    for (int i = 0; i < rowCount; ++i) {
        if (rowNames[i] == nullptr)
            continue;
        line.clear();
        if (!line.append("%s", rowNames[i]))
            return kOutOfMemory;
        for (int c = 0; c < columnCount; ++c) {
            if (columnNames[c] != nullptr && !line.append("\t%lf", columns[c][i]))
                return kOutOfMemory;
        }
        if (!line.append("\n"))
            return kOutOfMemory;
        if (ErrorCode code = line.writeTo(file.get()))
            return code;
    }
    return kSuccess;
}
