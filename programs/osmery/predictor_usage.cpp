#include "predictor_usage.h"

#include <cstdio>

void printPredictorUsage()
{
    std::printf("%s\n", "Syntax  :                                                                     ");
    std::printf("%s\n", "                                                                              ");
    std::printf("%s\n", "Base Parameters :                                                             ");
    std::printf("%s\n", "       ModelFile      : The generated model file created by Kestrane              ");
    std::printf("%s\n", "       InputFile      : The gene expression file (in kestrane2 format) to predict.");
    std::printf("%s\n", "       ResultFile     : The output prediction file                            ");
}
