#pragma once

// What Tolvaric keeps of every leave-one-out case: the case folder
// "LeaveOut_<sample>" with the error log "errors.note" (a row per scored
// entry, or a last "Cannot Solve!" row) and the two gene tables of every
// scored entry, "<n>g.genes" with the raw weights and "<n>g.sort" with the
// ranked scores.  The step's model file is saved in the folder as well, and
// the case runner deletes it once the held-out sample is scored.

#include "error_messages.h"
#include "leave_one_out_case.h"

class CaseFolderReport : public CaseReport {
public:
    // sampleNames name the folders; columnTitle heads the gene tables.  Both
    // belong to the caller and outlive the report.
    CaseFolderReport(char** sampleNames, char* columnTitle);
    ~CaseFolderReport() override;
    CaseFolderReport(const CaseFolderReport&) = delete;
    CaseFolderReport& operator=(const CaseFolderReport&) = delete;

    ErrorCode caseBegins(int heldOut) override;
    ErrorCode modelPath(int n, const char** path) override;
    ErrorCode stepScored(int n, const HeldOutScore& score, double* weights,
                         char** geneOrder) override;
    ErrorCode stepRanked(int n, double* scores, char** geneOrder) override;
    ErrorCode cannotSolve(int n) override;
    // Closes the log and releases the case's folder name and path buffer.
    void caseEnds() override;

private:
    // "<folder>/<n><suffix>" in the case's path buffer.
    const char* stepPath(int n, const char* suffix);
    ErrorCode writeTable(int n, const char* suffix, double* values, char** geneOrder);

    char** sampleNames_;
    char* columnTitle_;
    char* folderName_ = nullptr;
    char* path_ = nullptr;  // the step's model path, then its two table paths
    size_t pathSize_ = 0;
    int log_ = -1;          // descriptor of "errors.note", -1 when closed
};
