/*
 * Holds one case's folder name, path buffer and open log from caseBegins until caseEnds, and
 * writes the step's rows and tables into that folder. The step calls rely on a caseBegins that
 * succeeded, since they use its buffer and descriptor without checking them.
 */
#include "case_folder_report.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "case_folder.h"
#include "gene_table.h"
#include "held_out_error_log.h"
#include "zeroed_array.h"

CaseFolderReport::CaseFolderReport(char** sampleNames, char* columnTitle)
    : sampleNames_(sampleNames), columnTitle_(columnTitle)
{
}

CaseFolderReport::~CaseFolderReport()
{
    // Covers a case that was never ended. After a normal end it finds the log at -1 and the
    // pointers null, so running it twice does no harm.
    caseEnds();
}

// A failure part way leaves what was already acquired in the members, where caseEnds finds and
// releases it.
ErrorCode CaseFolderReport::caseBegins(int heldOut)
{
    ErrorCode code = makeCaseFolderName(sampleNames_[heldOut], &folderName_);
    if (code != kSuccess)
        return code;
    code = createCaseFolder(folderName_);
    if (code != kSuccess)
        return code;
    code = openHeldOutErrorLog(folderName_, &log_);
    if (code != kSuccess)
        return code;
    // Slash, an int in decimal with its sign, the longest suffix, the NUL.
    pathSize_ = std::strlen(folderName_) + 1 + 11 + std::strlen("g.model") + 1;
    // For the folder "LeaveOut_S1" the size is 11 + 1 + 11 + 7 + 1 = 31 bytes. The table suffixes
    // are no longer than "g.model", so one buffer serves all three paths.
    path_ = allocateZeroed<char>(static_cast<long long>(pathSize_));
    return path_ == nullptr ? kOutOfMemory : kSuccess;
}

const char* CaseFolderReport::stepPath(int n, const char* suffix)
{
    // Overwrites the path handed out before, so the model path must no longer be needed when a
    // table is written. An n of 50 gives "LeaveOut_S1/50g.model".
    std::snprintf(path_, pathSize_, "%s/%d%s", folderName_, n, suffix);
    return path_;
}

ErrorCode CaseFolderReport::modelPath(int n, const char** path)
{
    *path = stepPath(n, "g.model");
    return kSuccess;
}

ErrorCode CaseFolderReport::writeTable(int n, const char* suffix, double* values,
                                       char** geneOrder)
{
    // The table has a single value column, so the addresses of the two pointers serve as
    // one-element arrays.
    return writeGeneTable(stepPath(n, suffix), &values, &columnTitle_, geneOrder, 1, n);
}

ErrorCode CaseFolderReport::stepScored(int n, const HeldOutScore& score, double* weights,
                                       char** geneOrder)
{
    // The log row goes first, so a table that fails does not cost the case its scored row.
    const ErrorCode code = writeHeldOutErrorRow(log_, n, score.error, score.falsePositive,
                                                score.falseNegative, score.decisionValue);
    if (code != kSuccess)
        return code;
    return writeTable(n, "g.genes", weights, geneOrder);
}

ErrorCode CaseFolderReport::stepRanked(int n, double* scores, char** geneOrder)
{
    return writeTable(n, "g.sort", scores, geneOrder);
}

ErrorCode CaseFolderReport::cannotSolve(int n)
{
    return writeCannotSolveRow(log_, n);
}

void CaseFolderReport::caseEnds()
{
    if (log_ >= 0) {
        close(log_);
        log_ = -1;
    }
    releaseBuffer(&folderName_);
    releaseBuffer(&path_);
    pathSize_ = 0;
}
