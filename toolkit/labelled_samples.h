#pragma once

#include "error_messages.h"

// The samples a program loads: the sample-major matrix, the sample and gene
// names, the two counts and, for the training programs, one label per
// sample.  Everything starts empty; the holder releases whatever is present
// when it goes (releaseExpressionData), so a run can return from any stage.
struct LoadedSamples {
    double** matrix = nullptr;  // sampleCount rows of geneCount values
    char** sampleNames = nullptr;
    char** geneNames = nullptr;  // null for control rows
    int sampleCount = 0;
    int geneCount = 0;
    int* labels = nullptr;
    int labelCount = 0;

    LoadedSamples() = default;
    ~LoadedSamples();
    LoadedSamples(const LoadedSamples&) = delete;
    LoadedSamples& operator=(const LoadedSamples&) = delete;
};

// The first step of every training program: the expression file, then the
// index file that gives each of its samples a class.  The index file must
// hold exactly one label per sample, else 21.  Returns the first failing
// reader's code otherwise.  Whatever was read is handed out even on failure;
// releaseExpressionData releases all of it, labels included.
ErrorCode readLabelledSamples(const char* expressionPath, const char* indexPath, double*** data,
                              char*** sampleNames, char*** geneNames, int* sampleCount,
                              int* geneCount, int** labels, int* labelCount);

// The same into a holder, which must be empty.
ErrorCode readLabelledSamples(const char* expressionPath, const char* indexPath,
                              LoadedSamples* samples);

// The expression file alone, for a program that needs no labels.
ErrorCode readSamples(const char* expressionPath, LoadedSamples* samples);
