// Brindlow: the leave-one-out error of the recursive gene selection, rerun on
// randomly shuffled class labels, one error table per shuffle.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "error_messages.h"
#include "labelled_samples.h"
#include "leave_one_out_case.h"
#include "output_file.h"
#include "output_probe.h"
#include "permutation_command_line.h"
#include "permutation_run.h"
#include "permutation_stat_file.h"
#include "program_run.h"
#include "progress_bar.h"
#include "replaced_files.h"
#include "schedules.h"
#include "working_folder_lock.h"
#include "zeroed_array.h"

namespace {

// Everything the run holds; all of it starts empty and is released, as far
// as it exists, when the run is over.
struct PermutationRun {
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    char* statFile = nullptr;
    int permutationCount = 0;
    uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

    LoadedSamples samples;
    int statOutput = -1;  // descriptor of the statistics file, -1 until created
    int* schedule = nullptr;
    int stepCount = 0;
    LeaveOneOutSetUp cases;  // the tally and what every case reads

    PermutationRun() = default;
    ~PermutationRun()
    {
        releaseBuffer(&schedule);
        if (statOutput > 0)
            close(statOutput);
    }
    PermutationRun(const PermutationRun&) = delete;
    PermutationRun& operator=(const PermutationRun&) = delete;
};

ErrorCode runPermutationTest(int argc, char** argv, PermutationRun& run)
{
    ErrorCode code = parsePermutationCommandLine(argc, argv, &run.inputFile, &run.indexFile,
                                                 &run.statFile, &run.permutationCount, &run.seed,
                                                 &run.algorithm, &run.selectionFile,
                                                 &run.parameter);
    if (code != kSuccess)
        return code;
    code = lockWorkingFolder();
    if (code != kSuccess)
        return code;
    LoadedSamples& samples = run.samples;
    code = readLabelledSamples(run.inputFile, run.indexFile, &samples);
    if (code != kSuccess)
        return code;
    code = checkPermutationFiles(run.inputFile, run.indexFile, run.algorithm, run.selectionFile,
                                 run.statFile);
    if (code != kSuccess)
        return code;
    // The statistics file is only tried here: a run that fails in its
    // set-up leaves an earlier run's statistics as they were, and no file
    // of its own.
    code = probeOutputFile(run.statFile);
    if (code != kSuccess)
        return code;
    code = buildSchedule(samples.geneCount, run.algorithm, run.selectionFile, run.parameter,
                         &run.schedule, &run.stepCount);
    if (code != kSuccess)
        return code;
    code = run.cases.prepare(samples, run.schedule, run.stepCount);
    if (code != kSuccess)
        return code;
    run.statOutput = createOutputFile(run.statFile);
    if (run.statOutput <= 0)
        return kOutputFileNotOpened;
    std::srand(run.seed);
    code = writeSeedLine(run.statOutput, run.seed);
    if (code != kSuccess)
        return code;

    progressBegin(progressStepCount(run.stepCount, samples.sampleCount, run.permutationCount));
    code = runPermutations(run.cases.data(), samples.labels, run.permutationCount,
                           run.cases.tally(), run.statOutput);
    if (code != kSuccess)
        return code;
    progressEnd();
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    return runProgram<PermutationRun>(argc, argv, runPermutationTest, printPermutationUsage);
}
