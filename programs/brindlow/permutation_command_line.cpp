/*
 * Turns the argument words into run settings and prints the syntax help. The four required words
 * are checked first, then the remaining words are walked from left to right against one option
 * table, each match writing straight into the caller's variables. The first failure ends the
 * parse, so settings stored before it stay changed and the caller must go by the returned code.
 */
#include "permutation_command_line.h"

#include <climits>
#include <cstring>

namespace {

// The ratio schedule is not offered.  Options may come in any order and
// repeat; each one stores what it reads, so the last of a kind wins.
const OptionWord kPermutationOptions[] = {
    {"-seed", OptionParameter::Seed, kNoSchedule, 0, kInvalidSeed, kInvalidSeed},
    {"-ratio", OptionParameter::None, kNoSchedule, kAlgorithmNotAllowed, 0, 0},
    {"-user", OptionParameter::SelectionFile, User, 0, kMissingOptionParameter, 0},
    {"-fixed", OptionParameter::None, Fixed, 0, 0, 0},
    {"-divbyn", OptionParameter::Number, DivByN, 0, kMissingOptionParameter,
     kNonNumericOptionParameter},
};

// The entry with a %s carries the word to put there and its own line break; plain entries have
// neither.
const UsageLine kSyntaxLines[] = {
    {"Syntax  :"},
    {"       %s InputFile IndexFile StatFile NbPerms [ ...SELECTION ALGORITHIM... ]  "
     "[ ...OPTION... ]  \n",
     "Brindlow"},
    {""},
    {"Base Parameters :"},
    {"       InputFile      : The gene expression file (in kestrane2 format)."},
    {"       IndexFile      : The index file Containing the class information of"},
    {"                        each sample (either 1 or -1)."},
    {"       StatFile       : Output file name containing the statistics of the"},
    {"                        permutation experiments."},
    {"       NbPerms        : The number of permutations to execute"},
    {""},
    {"Selection Algorithm:"},
    {"      The options in this program relate directly to the recursive gene"},
    {"      selection algorithm. The recursively will stop when less than 2"},
    {"      genes are selected or that the number of genes does in a new"},
    {"      selection does not decrease the gene count. There are 4 types of"},
    {"      gene selection algorithms:"},
    {""},
};

const UsageLine kOptionLines[] = {
    {"Option:"},
    {""},
    {"Random Control:"},
    {"       %s : Random number generator seed. If none specified, current time  \n", "-seed"},
    {"                will be used."},
};

}  // namespace

ErrorCode parsePermutationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                      char** statFile, int* permutationCount, uint32_t* seed,
                                      SelectionAlgorithm* algorithm, char** selectionFile,
                                      float* parameter)
{
    // Five counts the program name and the four required words, so argv[1] to argv[4] can be read
    // below.
    if (argc < 5)
        return kInvalidBaseParameter;
    // A "-seed" in place of a file name means the base words are incomplete.
    for (int i = 1; i <= 3; ++i) {
        // Only the exact word is caught here; in fourth place it fails the digit test instead.
        if (std::strcmp(argv[i], "-seed") == 0)
            return kInvalidBaseParameter;
    }
    *inputFile = argv[1];
    *indexFile = argv[2];
    *statFile = argv[3];
    // A sign, point or exponent is refused here, so "-5" and "1e3" both fail. A count of 0 passes
    // and leaves a statistics file with its seed line alone.
    if (hasNonDigit(argv[4]))
        return kInvalidBaseParameter;
    // A count beyond the largest int is refused rather than run as that one.
    const uint64_t permutations = saturatedDecimal(argv[4], uint64_t{INT_MAX} + 1);
    // The ceiling is one above INT_MAX, so 2147483648 and anything larger fail this test, and the
    // cast below cannot overflow.
    if (permutations > INT_MAX)
        return kInvalidBaseParameter;
    *permutationCount = static_cast<int>(permutations);

    const OptionSettings settings = {algorithm, selectionFile, parameter, seed};
    // The step depends on the option: with "-seed 42 -fixed" argc is 8, and i goes from 5 to 7 to
    // 8, which ends the loop.
    for (int i = 5; i < argc;) {
        const OptionWord* option = findOptionWord(kPermutationOptions, argv[i]);
        if (option == nullptr)
            return kLostToken;
        // The last word has no successor; null tells the option that its parameter is absent,
        // without reading past the arguments.
        char* parameterWord = i + 1 < argc ? argv[i + 1] : nullptr;
        const ErrorCode code = applyOptionWord(*option, parameterWord, settings);
        if (code != kSuccess)
            return code;
        i += optionWordCount(*option);
    }
    return kSuccess;
}

void printPermutationUsage()
{
    // The ratio block is left out because this program refuses "-ratio".
    printUsage({kSyntaxLines, kUserUsage, kBlankUsageLine, kFixedUsage, kBlankUsageLine,
                kDivByNUsage, kOptionLines});
}
