#include "trainer_command_line.h"

#include <cstdio>
#include <cstring>

#include "schedules.h"

namespace {

// Reads a "-ratio" or "-divbyn" parameter.  The character check comes first;
// text that passes it but holds no number leaves the parameter untouched,
// and only the leading number of a text such as 0.5-1 is taken.
ErrorCode readNumericParameter(const char* text, float* parameter)
{
    if (hasNonNumericChar(text))
        return kNonNumericOptionParameter;
    std::sscanf(text, "%f", parameter);
    return 0;
}

}  // namespace

ErrorCode parseTrainerCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                  int* algorithm, char** selectionFile, float* parameter)
{
    if (argc < 3)
        return kInvalidBaseParameter;
    *inputFile = argv[1];
    *indexFile = argv[2];
    if (argc < 4)
        return 0;

    const char* option = argv[3];
    const bool hasParameter = argc > 4;
    if (std::strcmp(option, "-ratio") == 0) {
        *algorithm = Ratio;
        if (!hasParameter)
            return kMissingOptionParameter;
        return readNumericParameter(argv[4], parameter);
    }
    if (std::strcmp(option, "-user") == 0) {
        *algorithm = User;
        if (!hasParameter)
            return kMissingOptionParameter;
        *selectionFile = argv[4];
        return 0;
    }
    if (std::strcmp(option, "-fixed") == 0) {
        *algorithm = Fixed;
        return 0;
    }
    if (std::strcmp(option, "-divbyn") == 0) {
        *algorithm = DivByN;
        if (!hasParameter)
            return kMissingOptionParameter;
        return readNumericParameter(argv[4], parameter);
    }
    return 0;
}

void printTrainerUsage()
{
    static const char blankLine[] =
        "                                                                           ";
    std::printf("%s\n", "Syntax  :                                                                  ");
    std::printf("       %s InputFileName IndexFile [ ...SELECTION ALGORITHIM... ]           \n",
                "Kestrane");
    std::printf("%s\n", blankLine);
    std::printf("%s\n", "Base Parameters :                                                          ");
    std::printf("%s\n", "       InputFileName  : The gene expression file (in kestrane2 format).        ");
    std::printf("%s\n", "       IndexFile      : Contains belonging class of each sample            ");
    std::printf("%s\n", "                        (either 1 or -1).                                  ");
    std::printf("%s\n", blankLine);
    std::printf("%s\n", "Selection Algorithm:                                                       ");
    std::printf("%s\n", "      The options in this program relate directly to the recursive gene    ");
    std::printf("%s\n", "      selection algorithm. The recursively will stop when less than 2      ");
    std::printf("%s\n", "      genes are selected or that the number of genes does in a new         ");
    std::printf("%s\n", "      selection does not decrease the gene count. There are 4 types of     ");
    std::printf("%s\n", "      gene selection algorithms:                                           ");
    std::printf("%s\n", blankLine);
    std::printf("      %s WeigthRatio : This algorithm will select genes until the equation \n",
                "-ratio");
    std::printf("%s\n", "                            verified:                                      ");
    std::printf("%s\n", "                                              SumOfWeigth(selected genes)  ");
    std::printf("%s\n", "                               WeigthRatio <= ---------------------------  ");
    std::printf("%s\n", "                                                 SumOfWeigth(all genes)    ");
    std::printf("%s\n", "                       NOTE: Progress cannot be established for this method.");
    std::printf("%s\n", blankLine);
    std::printf("%s\n", blankLine);
    std::printf("      %s SelectionFile : This algorithm will recursively select the number \n",
                "-user");
    std::printf("%s\n", "                              of genes specified in the 'SelectionFile'.   ");
    std::printf("%s\n", "                              The file should contain 1 value per line and ");
    std::printf("%s\n", "                              be in decreasing order.                      ");
    std::printf("%s\n", blankLine);
    std::printf("      %s : This will select a fixed amount of genes at each recursion.     \n",
                "-fixed");
    std::printf("%s\n", "                the values are: [ALL; 1000; 500; 200; 100; 50; 30; 20; 10; 5]");
    std::printf("%s\n", "                NOTE: This algorithm is equivalent to Kestrane v.1.0 recursive");
    std::printf("%s\n", "                      gene selection algorithm.                            ");
    std::printf("%s\n", blankLine);
    std::printf("      %s n : This algorithm will select 1/n genes at each new recursion.   \n",
                "-divbyn");
    std::printf("%s\n", "                    i.e. Selection(t+1) = Selection(t) / n                 ");
}
