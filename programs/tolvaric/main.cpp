// Tolvaric: leave-one-out estimate of the error of the recursive gene
// selection.  Every sample is held out once; for each such case the whole
// recursion runs on the other samples inside a case folder of its own, and
// after the last case the statistics file gets one row of error rates per
// gene count of the schedule.

#include "case_folder.h"
#include "case_folder_report.h"
#include "cross_validation_command_line.h"
#include "cross_validation_stat_file.h"
#include "error_messages.h"
#include "gene_count_stats.h"
#include "gene_table.h"
#include "labelled_samples.h"
#include "leave_one_out_case.h"
#include "output_probe.h"
#include "program_run.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "working_folder_lock.h"
#include "zeroed_array.h"

namespace {

// Everything the run holds; all of it starts empty and is released, as far
// as it exists, when the run is over.
struct ValidationRun {
    char* columnTitle = nullptr;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    char* statFile = nullptr;
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

    LoadedSamples samples;
    int* schedule = nullptr;
    int stepCount = 0;
    LeaveOneOutSetUp cases;  // the tally and what every case reads

    ValidationRun() = default;
    ~ValidationRun()
    {
        releaseBuffer(&schedule);
        releaseBuffer(&columnTitle);
    }
    ValidationRun(const ValidationRun&) = delete;
    ValidationRun& operator=(const ValidationRun&) = delete;
};

ErrorCode runValidation(int argc, char** argv, ValidationRun& run)
{
    run.columnTitle = allocateWeightsTitle();
    if (run.columnTitle == nullptr)
        return kOutOfMemory;
    ErrorCode code = parseCrossValidationCommandLine(argc, argv, &run.inputFile, &run.indexFile,
                                                     &run.statFile, &run.algorithm,
                                                     &run.selectionFile, &run.parameter);
    if (code != kSuccess)
        return code;
    code = lockWorkingFolder();
    if (code != kSuccess)
        return code;
    LoadedSamples& samples = run.samples;
    code = readLabelledSamples(run.inputFile, run.indexFile, &samples);
    if (code != kSuccess)
        return code;
    code = buildSchedule(samples.geneCount, run.algorithm, run.selectionFile, run.parameter,
                         &run.schedule, &run.stepCount);
    if (code != kSuccess)
        return code;
    code = checkCrossValidationFiles(run.inputFile, run.indexFile, run.algorithm,
                                     run.selectionFile, run.statFile);
    if (code != kSuccess)
        return code;
    code = checkStatFileOutsideCaseFolders(run.statFile, samples.sampleNames,
                                           samples.sampleCount);
    if (code != kSuccess)
        return code;
    code = run.cases.prepare(samples, run.schedule, run.stepCount);
    if (code != kSuccess)
        return code;
    // The statistics are written after the last case: a path that cannot
    // take them ends the run now, not after every case has run.
    code = probeOutputFile(run.statFile);
    if (code != kSuccess)
        return code;

    progressBegin(progressStepCount(run.stepCount, samples.sampleCount));
    const LeaveOneOutData& data = run.cases.data();
    GeneCountStats* tally = run.cases.tally();
    CaseFolderReport caseFolders(samples.sampleNames, run.columnTitle);
    for (int k = 0; k < samples.sampleCount; ++k) {
        code = runLeaveOneOutCase(data, samples.labels, k, tally, caseFolders);
        if (code != kSuccess)
            return code;
    }
    code = writeCrossValidationStatFile(run.statFile, tally, run.stepCount, samples.labels,
                                        samples.labelCount);
    if (code != kSuccess)
        return code;
    progressEnd();
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    return runProgram<ValidationRun>(argc, argv, runValidation, printCrossValidationUsage);
}
