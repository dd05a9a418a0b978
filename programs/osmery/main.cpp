// Osmery: classifies every sample of an expression file with a model file
// written by Kestrane and writes one "name<TAB>class" line per sample.
//
//   Osmery ModelFile InputFile ResultFile
//
// The model takes its genes by position: the first genes of the expression
// file must be the model's genes, in the order it was trained on.

#include "error_messages.h"
#include "labelled_samples.h"
#include "predict_samples.h"
#include "prediction_file.h"
#include "predictor_usage.h"
#include "program_run.h"
#include "replaced_files.h"
#include "zeroed_array.h"

namespace {

// Everything the run holds; all of it starts empty and is released, as far
// as it exists, when the run is over.
struct PredictorRun {
    LoadedSamples samples;
    int* classes = nullptr;

    PredictorRun() = default;
    ~PredictorRun() { releaseBuffer(&classes); }
    PredictorRun(const PredictorRun&) = delete;
    PredictorRun& operator=(const PredictorRun&) = delete;
};

ErrorCode runPredictor(int argc, char** argv, PredictorRun& run)
{
    if (argc != 4)
        return kInvalidBaseParameter;
    const char* modelFile = argv[1];
    const char* inputFile = argv[2];
    const char* resultFile = argv[3];

    LoadedSamples& samples = run.samples;
    ErrorCode code = readSamples(inputFile, &samples);
    if (code != kSuccess)
        return code;
    code = predictSamples(modelFile, samples.matrix, samples.sampleCount, samples.geneCount,
                          &run.classes);
    if (code != kSuccess)
        return code;
    // Where the result file's own failures are found: every error of the
    // inputs comes first, and nothing has been written yet.
    code = checkPredictorFiles(modelFile, inputFile, resultFile);
    if (code != kSuccess)
        return code;
    return writePredictionFile(resultFile, samples.sampleNames, run.classes,
                               samples.sampleCount);
}

}  // namespace

int main(int argc, char** argv)
{
    return runProgram<PredictorRun>(argc, argv, runPredictor, printPredictorUsage);
}
