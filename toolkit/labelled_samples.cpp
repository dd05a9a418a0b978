/*
 * Loads an expression matrix and, for labelled runs, one label per sample into a holder whose
 * destructor passes everything to a single release call. The holder overloads hand out the
 * holder's own fields as out-pointers, so whatever a failing read left there is still released.
 */
#include "labelled_samples.h"

#include "expression_file.h"
#include "integer_list.h"

LoadedSamples::~LoadedSamples()
{
    releaseExpressionData(geneCount, sampleCount, &matrix, &sampleNames, &geneNames, &labels);
}

ErrorCode readLabelledSamples(const char* expressionPath, const char* indexPath, double*** data,
                              char*** sampleNames, char*** geneNames, int* sampleCount,
                              int* geneCount, int** labels, int* labelCount)
{
    ErrorCode code =
        readExpressionFile(expressionPath, data, sampleNames, geneNames, sampleCount, geneCount);
    if (code != kSuccess)
        return code;
    code = readIntegerList(indexPath, labels, labelCount);
    if (code != kSuccess)
        return code;
    // Both files can read well and still not belong together: 10 samples with 9 labels end here
    // with kIndexFileCorrupted, the arrays staying with the caller.
    return *labelCount == *sampleCount ? kSuccess : kIndexFileCorrupted;
}

ErrorCode readLabelledSamples(const char* expressionPath, const char* indexPath,
                              LoadedSamples* samples)
{
    return readLabelledSamples(expressionPath, indexPath, &samples->matrix,
                               &samples->sampleNames, &samples->geneNames, &samples->sampleCount,
                               &samples->geneCount, &samples->labels, &samples->labelCount);
}

ErrorCode readSamples(const char* expressionPath, LoadedSamples* samples)
{
    return readExpressionFile(expressionPath, &samples->matrix, &samples->sampleNames,
                              &samples->geneNames, &samples->sampleCount, &samples->geneCount);
}
