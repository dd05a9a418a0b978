#include "cross_validation_command_line.h"

#include <cstdio>
#include <cstring>

ErrorCode parseCrossValidationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                          char** statFile, SelectionAlgorithm* algorithm,
                                          char** selectionFile, float* parameter)
{
    if (argc <= 3)
        return kInvalidBaseParameter;
    *inputFile = argv[1];
    *indexFile = argv[2];
    *statFile = argv[3];
    if (argc == 4)
        return 0;

    const char* option = argv[4];
    const bool hasParameter = argc > 5;
    if (std::strcmp(option, "-ratio") == 0)
        return kAlgorithmNotAllowed;
    if (std::strcmp(option, "-user") == 0) {
        *algorithm = User;
        if (!hasParameter)
            return kSilentCommandLineError;
        *selectionFile = argv[5];
        return 0;
    }
    if (std::strcmp(option, "-fixed") == 0) {
        *algorithm = Fixed;
        return 0;
    }
    if (std::strcmp(option, "-divbyn") == 0) {
        *algorithm = DivByN;
        if (!hasParameter || hasNonNumericChar(argv[5]))
            return kSilentCommandLineError;
        // A word of number characters that is no number (a lone '-') reads
        // nothing and leaves the preset 0.
        std::sscanf(argv[5], "%f", parameter);
        return 0;
    }
    return 0;
}

void printCrossValidationUsage()
{
    static const char blankLine[] =
        "                                                                           ";
    auto plain = [](const char* line) { std::printf("%s\n", line); };

    plain("Syntax  :                                                                  ");
    std::printf("       %s InputFile IndexFile StatFile [ ...SELECTION ALGORITHM... ]       \n",
                "Tolvaric");
    plain(blankLine);
    plain("Base Parameters :                                                          ");
    plain("       InputFile      : The gene expression file.                          ");
    plain("       IndexFile      : The index file Containing the class information of ");
    plain("                        each sample (either 1 or -1).                      ");
    plain("       StatFile       : Output file name containing the statistics of the  ");
    plain("                        Tolvaric validation.                               ");
    plain("Selection Algorithm:                                                       ");
    plain("      The options in this program relate directly to the recursive gene    ");
    plain("      selection algorithm. The recursively will stop when less than 2      ");
    plain("      genes are selected or that the number of genes does in a new         ");
    plain("      selection does not decrease the gene count. There are 3 types of     ");
    plain("      gene selection algorithms:                                           ");
    plain(blankLine);
    std::printf("      %s SelectionFile : This algorithm will recursively select the number \n",
                "-user");
    plain("                              of genes specified in the 'SelectionFile'.   ");
    plain("                              The file should contain 1 value per line and ");
    plain("                              be in decreasing order.                      ");
    plain(blankLine);
    std::printf("      %s : This will select a fixed amount of genes at each recursion.     \n",
                "-fixed");
    plain("                the values are: [ALL; 1000; 500; 200; 100; 50; 30; 20; 10; 5]");
    plain("                NOTE: This algorithm is equivalent to Kestrane v.1.0 recursive");
    plain("                      gene selection algorithm.                            ");
    plain(blankLine);
    std::printf("      %s n : This algorithm will select 1/n genes at each new recursion.   \n",
                "-divbyn");
    plain("                    i.e. Selection(t+1) = Selection(t) / n                 ");
}
