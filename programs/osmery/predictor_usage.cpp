#include "predictor_usage.h"

#include "command_line.h"

namespace {

// Every line is wider than the padding width and is printed as it stands.
const UsageLine kPredictorUsage[] = {
    {"Syntax  :                                                                     "},
    {"                                                                              "},
    {"Base Parameters :                                                             "},
    {"       ModelFile      : The generated model file created by Kestrane              "},
    {"       InputFile      : The gene expression file (in kestrane2 format) to predict."},
    {"       ResultFile     : The output prediction file                            "},
};

}  // namespace

void printPredictorUsage() { printUsage({kPredictorUsage}); }
