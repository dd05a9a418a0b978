/*
 * Reads the two input paths and at most one schedule option, and prints the usage text. The paths
 * are taken by position without being tested, and the option table decides which schedule is set
 * and whether a number or a file name must follow it.
 */
#include "trainer_command_line.h"

#include "command_line.h"

namespace {

// Every schedule is offered; an option without its parameter gives 5, a
// parameter with a character that cannot belong to a number 6.
const OptionWord kTrainerOptions[] = {
    {"-ratio", OptionParameter::Number, Ratio, 0, kMissingOptionParameter,
     kNonNumericOptionParameter},
    {"-user", OptionParameter::SelectionFile, User, 0, kMissingOptionParameter, 0},
    {"-fixed", OptionParameter::None, Fixed, 0, 0, 0},
    {"-divbyn", OptionParameter::Number, DivByN, 0, kMissingOptionParameter,
     kNonNumericOptionParameter},
};

const UsageLine kSyntaxLines[] = {
    {"Syntax  :"},
    {"       %s InputFileName IndexFile [ ...SELECTION ALGORITHIM... ]           \n", "Kestrane"},
    {""},
    {"Base Parameters :"},
    // Its blanks run past the padding width: kept as they stand.
    {"       InputFileName  : The gene expression file (in kestrane2 format).        "},
    {"       IndexFile      : Contains belonging class of each sample"},
    {"                        (either 1 or -1)."},
    {""},
    {"Selection Algorithm:"},
    {"      The options in this program relate directly to the recursive gene"},
    {"      selection algorithm. The recursively will stop when less than 2"},
    {"      genes are selected or that the number of genes does in a new"},
    {"      selection does not decrease the gene count. There are 4 types of"},
    {"      gene selection algorithms:"},
    {""},
};

}  // namespace

// The two path outputs are set before the option is looked at, so they hold even when the option
// is refused.
ErrorCode parseTrainerCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                  SelectionAlgorithm* algorithm, char** selectionFile,
                                  float* parameter)
{
    // Three counts the program name and both paths.
    if (argc < 3)
        return kInvalidBaseParameter;
    *inputFile = argv[1];
    *indexFile = argv[2];
    // For "Kestrane a b -divbyn 2" the option is at index 3 and its number at index 4. The seed
    // pointer can be null because no entry of the table takes a seed.
    return applyOptionAt(kTrainerOptions, argc, argv, 3,
                         {algorithm, selectionFile, parameter, nullptr});
}

void printTrainerUsage()
{
    // All four schedules are described here, matching the four entries of the option table.
    printUsage({kSyntaxLines, kRatioUsage, kBlankUsageLine, kBlankUsageLine, kUserUsage,
                kBlankUsageLine, kFixedUsage, kBlankUsageLine, kDivByNUsage});
}
