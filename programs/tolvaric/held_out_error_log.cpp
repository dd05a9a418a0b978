/*
 * Creates the log of one held-out sample and formats its rows; the open call must come first,
 * since it supplies the descriptor that both row writers take.
 */
#include "held_out_error_log.h"

#include "output_file.h"

#include <cstdio>
#include <cstring>

#include "zeroed_array.h"

ErrorCode openHeldOutErrorLog(const char* folderName, int* log)
{
    static const char fileName[] = "/errors.note";
    // sizeof counts the terminating NUL of the literal, so no extra byte is added: the folder "ab"
    // needs 2 + 12 + 1 = 15.
    const size_t size = std::strlen(folderName) + sizeof fileName;
    Owned<char> path(allocateZeroed<char>(static_cast<long long>(size)));
    if (!path)
        return kOutOfMemory;
    std::snprintf(path.get(), size, "%s%s", folderName, fileName);
    const int fd = createOutputFile(path.get());
    // *log is left as it was on this path, so the caller's earlier value still marks a closed log.
    if (fd <= 0)
        return kOutputFileNotOpened;
    *log = fd;
    // An unwritten header would leave a log that reads as if it were
    // complete, so it is checked like every other line.
    return writeFormattedLine(fd, "#Genes\t#Err\tFP\tFN\tSVM Value\n");
}

ErrorCode writeHeldOutErrorRow(int log, int genes, int error, int falsePositive, int falseNegative,
                               double decisionValue)
{
    return writeFormattedLine(log, "%d\t%d\t%d\t%d\t%lf\n", genes, error, falsePositive,
                              falseNegative, decisionValue);
}

ErrorCode writeCannotSolveRow(int log, int genes)
{
    return writeFormattedLine(log, "%d\tCannot Solve! Aborting this LOO Case.\n", genes);
}
