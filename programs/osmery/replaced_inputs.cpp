/*
 * Refuses a run whose result file is also one of its two inputs, comparing the files themselves
 * rather than path text.
 */
#include "replaced_inputs.h"

#include "same_file.h"

namespace {

bool replaces(const char* input, const char* resultFile)
{
    return fileExists(input) && sameFile(input, resultFile);
}

}  // namespace

ErrorCode checkPredictorFiles(const char* modelFile, const char* inputFile, const char* resultFile)
{
    if (replaces(modelFile, resultFile) || replaces(inputFile, resultFile))
        return kRunReplacesNamedFile;
    return kSuccess;
}
