#include "labelled_samples.h"

#include "expression_file.h"
#include "integer_list.h"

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
    return *labelCount == *sampleCount ? kSuccess : kIndexFileCorrupted;
}
