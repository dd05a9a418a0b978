#include "permutation_run.h"

#include "label_permutation.h"
#include "permutation_stat_file.h"
#include "zeroed_array.h"

const char* const permutationModelPath = "permute.model";

namespace {

// Brindlow keeps nothing of a case but its votes: every step's model goes
// through the one file of the working directory.
class PermutationCaseReport : public CaseReport {
public:
    ErrorCode modelPath(int, const char** path) override
    {
        *path = permutationModelPath;
        return kSuccess;
    }
};

// One permutation: its shuffle, its header, its cases and its table.
ErrorCode runPermutation(const LeaveOneOutData& data, const int* labels, int p,
                         GeneCountStats* tally, int statOutput)
{
    int* shuffled = nullptr;
    ErrorCode code = permuteLabels(labels, data.sampleCount, &shuffled);
    if (code == kSuccess)
        code = writePermutationHeader(statOutput, p);
    PermutationCaseReport report;
    for (int i = 0; i < data.sampleCount && code == kSuccess; ++i)
        code = runLeaveOneOutCase(data, shuffled, i, tally, report);
    if (code == kSuccess)
        code = writePermutationTable(statOutput, tally, data.stepCount);
    releaseBuffer(&shuffled);
    return code;
}

}  // namespace

ErrorCode runPermutations(const LeaveOneOutData& data, const int* labels, int permutationCount,
                          GeneCountStats* tally, int statOutput)
{
    for (int p = 0; p < permutationCount; ++p) {
        const ErrorCode code = runPermutation(data, labels, p, tally, statOutput);
        if (code != kSuccess)
            return code;
    }
    return kSuccess;
}
