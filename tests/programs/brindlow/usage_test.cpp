#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::fileExists;
using testing_support::runProgram;

// A plain usage line: padded with blanks to 75 characters, never cut.
std::string padded(const std::string& text)
{
    return text + std::string(text.size() < 75 ? 75 - text.size() : 0, ' ') + "\n";
}

std::string expectedUsage()
{
    const std::string blank = padded("");
    std::string text;
    text += padded("Syntax  :");
    text += "       Brindlow InputFile IndexFile StatFile NbPerms [ ...SELECTION ALGORITHIM... ]  "
            "[ ...OPTION... ]  \n";
    text += blank;
    text += padded("Base Parameters :");
    text += padded("       InputFile      : The gene expression file (in kestrane2 format).");
    text += padded("       IndexFile      : The index file Containing the class information of");
    text += padded("                        each sample (either 1 or -1).");
    text += padded("       StatFile       : Output file name containing the statistics of the");
    text += padded("                        permutation experiments.");
    text += padded("       NbPerms        : The number of permutations to execute");
    text += blank;
    text += padded("Selection Algorithm:");
    text += padded("      The options in this program relate directly to the recursive gene");
    text += padded("      selection algorithm. The recursively will stop when less than 2");
    text += padded("      genes are selected or that the number of genes does in a new");
    text += padded("      selection does not decrease the gene count. There are 4 types of");
    text += padded("      gene selection algorithms:");
    text += blank;
    text += "      -user SelectionFile : This algorithm will recursively select the number \n";
    text += padded("                              of genes specified in the 'SelectionFile'.");
    text += padded("                              The file should contain 1 value per line and");
    text += padded("                              be in decreasing order.");
    text += blank;
    text += "      -fixed : This will select a fixed amount of genes at each recursion.     \n";
    text += "                the values are: [ALL; 1000; 500; 200; 100; 50; 30; 20; 10; 5]\n";
    text += "                NOTE: This algorithm is equivalent to Kestrane v.1.0 recursive\n";
    text += padded("                      gene selection algorithm.");
    text += blank;
    text += "      -divbyn n : This algorithm will select 1/n genes at each new recursion.   \n";
    text += padded("                    i.e. Selection(t+1) = Selection(t) / n");
    text += padded("Option:");
    text += blank;
    text += padded("Random Control:");
    text += "       -seed : Random number generator seed. If none specified, current time  \n";
    text += padded("                will be used.");
    return text;
}

const std::string message13 = "\n    Error! Invalid base parameter. Refer to syntax\n\n\n";

TEST(BrindlowUsage, PrintsThirtyFiveLinesAfterMessage13)
{
    const std::string usage = expectedUsage();
    ASSERT_EQ(std::count(usage.begin(), usage.end(), '\n'), 35);
    ScratchDir dir;
    const std::vector<std::vector<std::string>> cases{
        {},
        {"in.txt", "in.idx", "out.stat"},
        {"-seed", "in.idx", "out.stat", "3"},
        {"in.txt", "-seed", "out.stat", "3", "-seed", "4"},
        {"in.txt", "in.idx", "-seed", "3"},
        {"in.txt", "in.idx", "out.stat", "12a"},
        {"in.txt", "in.idx", "out.stat", "-5"},
        {"in.txt", "in.idx", "out.stat", "+5"},
    };
    for (const auto& args : cases) {
        auto run = runProgram(BRINDLOW_BIN, args, dir.path());
        EXPECT_EQ(run.status, 13) << ::testing::PrintToString(args);
        EXPECT_EQ(run.output, message13 + usage) << ::testing::PrintToString(args);
    }
    EXPECT_FALSE(fileExists(dir.file("out.stat")));
}

// Option failures end the run with their message alone, before any input
// file is read.
TEST(BrindlowUsage, OptionFailuresEndTheRunWithTheirMessage)
{
    ScratchDir dir;
    const struct {
        std::vector<std::string> options;
        int status;
        std::string message;
    } cases[] = {
        {{"-seed"}, 29, "\n    Error!  Random Number Generator Seed : Invalid or Missing parameter.\n"},
        {{"-seed", "12x"}, 29,
         "\n    Error!  Random Number Generator Seed : Invalid or Missing parameter.\n"},
        {{"-fixed", "-ratio", "0.5"}, 33,
         "\n    Error! The proposed learning algorithm is not allowed  in this context.\n"},
        {{"-user"}, 5, "\n    Error! Gene Exclusion filter : Invalid or Missing parameter.\n"},
        {{"-divbyn"}, 5, "\n    Error! Gene Exclusion filter : Invalid or Missing parameter.\n"},
        {{"-divbyn", "two"}, 6,
         "\n    Error! Sample threashold filter : Invalid or Missing parameter.\n"},
        {{"-fixed", "5"}, 12, "\n    Error! Command line contains a lost token. Refer to syntax\n\n\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"missing.txt", "missing.idx", "out.stat", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto run = runProgram(BRINDLOW_BIN, args, dir.path());
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.options);
        EXPECT_EQ(run.output, c.message) << ::testing::PrintToString(c.options);
    }
    EXPECT_FALSE(fileExists(dir.file("out.stat")));
}

}  // namespace
