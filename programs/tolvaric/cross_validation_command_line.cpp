/*
 * Takes the three file names by position, then lets a table of option words decide the schedule
 * from the optional fourth word. Each table row ties a word to the kind of parameter it takes, the
 * schedule it selects and the codes it can fail with. The usage text is put together from this
 * program's own lines and shared blocks for the options.
 */
#include "cross_validation_command_line.h"

#include "command_line.h"

namespace {

// The ratio schedule is not offered.  A missing or non-numeric parameter
// gives 32, which has no message, so such a run ends silently.
const OptionWord kCrossValidationOptions[] = {
    {"-ratio", OptionParameter::None, kNoSchedule, kAlgorithmNotAllowed, 0, 0},
    {"-user", OptionParameter::SelectionFile, User, 0, kSilentCommandLineError, 0},
    {"-fixed", OptionParameter::None, Fixed, 0, 0, 0},
    {"-divbyn", OptionParameter::Number, DivByN, 0, kSilentCommandLineError,
     kSilentCommandLineError},
};

// The entry with a second string is a format whose %s receives the program name; the others are
// plain text.
const UsageLine kSyntaxLines[] = {
    {"Syntax  :"},
    {"       %s InputFile IndexFile StatFile [ ...SELECTION ALGORITHM... ]       \n", "Tolvaric"},
    {""},
    {"Base Parameters :"},
    {"       InputFile      : The gene expression file."},
    {"       IndexFile      : The index file Containing the class information of"},
    {"                        each sample (either 1 or -1)."},
    {"       StatFile       : Output file name containing the statistics of the"},
    {"                        Tolvaric validation."},
    {"Selection Algorithm:"},
    {"      The options in this program relate directly to the recursive gene"},
    {"      selection algorithm. The recursively will stop when less than 2"},
    {"      genes are selected or that the number of genes does in a new"},
    {"      selection does not decrease the gene count. There are 3 types of"},
    {"      gene selection algorithms:"},
    {""},
};

}  // namespace

ErrorCode parseCrossValidationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                          char** statFile, SelectionAlgorithm* algorithm,
                                          char** selectionFile, float* parameter)
{
    // argc counts the program name too, so three file names make 4, the smallest count accepted.
    // On this return none of the outputs has been set.
    if (argc <= 3)
        return kInvalidBaseParameter;
    *inputFile = argv[1];
    *indexFile = argv[2];
    *statFile = argv[3];
    // Index 4 is the word after StatFile: in "Tolvaric a b c -divbyn 2" it holds "-divbyn", and
    // its parameter "2" follows at index 5.
    return applyOptionAt(kCrossValidationOptions, argc, argv, 4,
                         {algorithm, selectionFile, parameter, nullptr});
}

void printCrossValidationUsage()
{
    // One block for each option the program accepts; "-ratio" gets none because the table refuses
    // it.
    printUsage({kSyntaxLines, kUserUsage, kBlankUsageLine, kFixedUsage, kBlankUsageLine,
                kDivByNUsage});
}
