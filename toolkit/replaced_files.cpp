// On 32-bit builds a plain stat fails on files whose inode number or size
// does not fit 32 bits; this unit compares inodes, so it asks for the wide form.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "replaced_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "same_file.h"
#include "schedules.h"

namespace {

const char* const kProgressFile = "Progress.txt";
const char* const kPermutationModel = "permute.model";

// The inputs of a run; the selection file is one only with the "-user"
// schedule.
struct Inputs {
    const char* paths[3];
    int count = 0;

    Inputs(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm, const char* selectionFile)
    {
        paths[count++] = inputFile;
        paths[count++] = indexFile;
        if (algorithm == User)
            paths[count++] = selectionFile;
    }

    // Osmery's two: the model and the expression file.
    Inputs(const char* modelFile, const char* inputFile)
    {
        paths[count++] = modelFile;
        paths[count++] = inputFile;
    }

    // An input that does not exist cannot be lost: its reader reports it.
    bool anyIs(const char* replaced) const
    {
        for (int i = 0; i < count; ++i)
            if (fileExists(paths[i]) && sameFile(paths[i], replaced))
                return true;
        return false;
    }
};

// One stat per step-file name: a ratio schedule on a large chip holds many
// thousand counts.
bool anyInputIsStepFile(const Inputs& inputs, const int* schedule, int stepCount)
{
    struct stat identity[3];
    bool exists[3];
    for (int i = 0; i < inputs.count; ++i)
        exists[i] = inputs.paths[i] != nullptr && ::stat(inputs.paths[i], &identity[i]) == 0;
    static const char* const kSuffixes[] = {"model", "genes", "sort"};
    for (int step = 0; step < stepCount; ++step) {
        // The schedules run largest first: a count held twice in a row is
        // checked once.
        if (step > 0 && schedule[step] == schedule[step - 1])
            continue;
        for (const char* suffix : kSuffixes) {
            char name[32];
            std::snprintf(name, sizeof name, "%dg.%s", schedule[step], suffix);
            struct stat info;
            if (::stat(name, &info) != 0)
                continue;
            for (int i = 0; i < inputs.count; ++i)
                if (exists[i] && identity[i].st_dev == info.st_dev &&
                    identity[i].st_ino == info.st_ino)
                    return true;
        }
    }
    return false;
}

}  // namespace

ErrorCode checkTrainerFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                            const char* selectionFile, const int* schedule, int stepCount)
{
    const Inputs inputs(inputFile, indexFile, algorithm, selectionFile);
    if (inputs.anyIs(kProgressFile) || anyInputIsStepFile(inputs, schedule, stepCount))
        return kRunReplacesNamedFile;
    return kSuccess;
}

ErrorCode checkCrossValidationFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                                    const char* selectionFile, const char* statFile)
{
    const Inputs inputs(inputFile, indexFile, algorithm, selectionFile);
    if (sameFile(statFile, kProgressFile) || inputs.anyIs(kProgressFile) ||
        inputs.anyIs(statFile))
        return kRunReplacesNamedFile;
    return kSuccess;
}

ErrorCode checkPermutationFiles(const char* inputFile, const char* indexFile, SelectionAlgorithm algorithm,
                                const char* selectionFile, const char* statFile)
{
    const Inputs inputs(inputFile, indexFile, algorithm, selectionFile);
    if (sameFile(statFile, kProgressFile) || sameFile(statFile, kPermutationModel) ||
        inputs.anyIs(kProgressFile) || inputs.anyIs(kPermutationModel) || inputs.anyIs(statFile))
        return kRunReplacesNamedFile;
    return kSuccess;
}

ErrorCode checkPredictorFiles(const char* modelFile, const char* inputFile, const char* resultFile)
{
    if (Inputs(modelFile, inputFile).anyIs(resultFile))
        return kRunReplacesNamedFile;
    return kSuccess;
}
