// Osmery: classifies every sample of an expression file with a model file
// written by Kestrane and writes one "name<TAB>class" line per sample.
//
//   Osmery ModelFile InputFile ResultFile
//
// The model takes its genes by position: the first genes of the expression
// file must be the model's genes, in the order it was trained on.

#include <cstdlib>

#include "error_messages.h"
#include "expression_file.h"
#include "predict_samples.h"
#include "prediction_file.h"
#include "predictor_usage.h"

namespace {

// The loaded data and the classes, released when the run is over.
struct PredictorRun {
    double** data = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int sampleCount = 0;
    int geneCount = 0;
    int* classes = nullptr;

    ~PredictorRun()
    {
        int* noLabels = nullptr;
        releaseExpressionData(geneCount, sampleCount, &data, &sampleNames, &geneNames, &noLabels);
        std::free(classes);
    }
};

ErrorCode runPredictor(int argc, char** argv, PredictorRun& run)
{
    if (argc != 4)
        return kInvalidBaseParameter;
    const char* modelFile = argv[1];
    const char* inputFile = argv[2];
    const char* resultFile = argv[3];

    ErrorCode code = readExpressionFile(inputFile, &run.data, &run.sampleNames, &run.geneNames,
                                        &run.sampleCount, &run.geneCount);
    if (code != 0)
        return code;
    code = predictSamples(modelFile, run.data, run.sampleCount, run.geneCount, &run.classes);
    if (code != 0)
        return code;
    return writePredictionFile(resultFile, run.sampleNames, run.classes, run.sampleCount);
}

}  // namespace

int main(int argc, char** argv)
{
    PredictorRun run;
    const ErrorCode code = runPredictor(argc, argv, run);
    if (code != 0) {
        printError(code);
        if (code == kInvalidBaseParameter)
            printPredictorUsage();
    }
    return code;
}
