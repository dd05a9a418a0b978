#include "permutation_command_line.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "schedules.h"

namespace {

// The decimal value of an all-digit word, saturated at `limit` so that an
// overlong count or seed cannot wrap around.
uint64_t saturatedDecimal(const char* digits, uint64_t limit)
{
    uint64_t value = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > limit)
            return limit;
    }
    return value;
}

bool isWord(const char* word, const char* option) { return std::strcmp(word, option) == 0; }

}  // namespace

int hasNonDigit(const char* text)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 1;
    }
    return 0;
}

ErrorCode parsePermutationCommandLine(int argc, char** argv, char** inputFile, char** indexFile,
                                      char** statFile, int* permutationCount, uint32_t* seed,
                                      int* algorithm, char** selectionFile, float* parameter)
{
    if (argc < 5)
        return kInvalidBaseParameter;
    for (int i = 1; i <= 3; ++i) {
        if (isWord(argv[i], "-seed"))
            return kInvalidBaseParameter;
    }
    *inputFile = argv[1];
    *indexFile = argv[2];
    *statFile = argv[3];
    if (hasNonDigit(argv[4]))
        return kInvalidBaseParameter;
    *permutationCount = static_cast<int>(saturatedDecimal(argv[4], INT_MAX));

    for (int i = 5; i < argc; ++i) {
        const char* word = argv[i];
        const bool hasNext = i + 1 < argc;
        if (isWord(word, "-seed")) {
            if (!hasNext || hasNonDigit(argv[i + 1]))
                return kInvalidSeed;
            ++i;
            if (argv[i][0] != '\0')
                *seed = static_cast<uint32_t>(saturatedDecimal(argv[i], UINT32_MAX));
        } else if (isWord(word, "-ratio")) {
            return kAlgorithmNotAllowed;
        } else if (isWord(word, "-user")) {
            if (!hasNext)
                return 5;
            ++i;
            *algorithm = User;
            *selectionFile = argv[i];
        } else if (isWord(word, "-fixed")) {
            *algorithm = Fixed;
        } else if (isWord(word, "-divbyn")) {
            if (!hasNext)
                return 5;
            ++i;
            if (hasNonNumericChar(argv[i]))
                return 6;
            *algorithm = DivByN;
            // A word that holds no number leaves the parameter as it was.
            std::sscanf(argv[i], "%f", parameter);
        } else {
            return kLostToken;
        }
    }
    return 0;
}

void printPermutationUsage()
{
    // Plain lines are padded with blanks to the width of the text block;
    // the format lines carry their own padding and line end.
    auto line = [](const char* text) { std::printf("%-75s\n", text); };
    line("Syntax  :");
    std::printf("       %s InputFile IndexFile StatFile NbPerms [ ...SELECTION ALGORITHIM... ]  "
                "[ ...OPTION... ]  \n",
                "Brindlow");
    line("");
    line("Base Parameters :");
    line("       InputFile      : The gene expression file (in kestrane2 format).");
    line("       IndexFile      : The index file Containing the class information of");
    line("                        each sample (either 1 or -1).");
    line("       StatFile       : Output file name containing the statistics of the");
    line("                        permutation experiments.");
    line("       NbPerms        : The number of permutations to execute");
    line("");
    line("Selection Algorithm:");
    line("      The options in this program relate directly to the recursive gene");
    line("      selection algorithm. The recursively will stop when less than 2");
    line("      genes are selected or that the number of genes does in a new");
    line("      selection does not decrease the gene count. There are 4 types of");
    line("      gene selection algorithms:");
    line("");
    std::printf("      %s SelectionFile : This algorithm will recursively select the number \n",
                "-user");
    line("                              of genes specified in the 'SelectionFile'.");
    line("                              The file should contain 1 value per line and");
    line("                              be in decreasing order.");
    line("");
    std::printf("      %s : This will select a fixed amount of genes at each recursion.     \n",
                "-fixed");
    line("                the values are: [ALL; 1000; 500; 200; 100; 50; 30; 20; 10; 5]");
    line("                NOTE: This algorithm is equivalent to Kestrane v.1.0 recursive");
    line("                      gene selection algorithm.");
    line("");
    std::printf("      %s n : This algorithm will select 1/n genes at each new recursion.   \n",
                "-divbyn");
    line("                    i.e. Selection(t+1) = Selection(t) / n");
    line("Option:");
    line("");
    line("Random Control:");
    std::printf("       %s : Random number generator seed. If none specified, current time  \n",
                "-seed");
    line("                will be used.");
}
