/*
 * Runs the real program with faulty command lines and compares exit status and complete output.
 * Faults in the leading arguments must give status 13 with the usage text, while faults in the
 * options that follow must give their own status and message. Both tests use one scratch folder
 * for all their cases, so a single check at the end shows that none of them created the statistics
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::fileExists;
using testing_support::runProgram;
using testing_support::usageAfterMessage13;

TEST(BrindlowUsage, PrintsThirtyFiveLinesAfterMessage13)
{
    const std::string expected = usageAfterMessage13("brindlow");
    // Checks the helper's text itself, 39 line ends in all, before the runs are compared with it.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 4 + 35);
    ScratchDir dir;
    // The cases are too few words, an option word among the first four, and a last number that is
    // not plain digits or does not fit: 2147483648 is one more than a signed 32-bit integer holds.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"in.txt", "in.idx", "out.stat"},
        {"-seed", "in.idx", "out.stat", "3"},
        {"in.txt", "-seed", "out.stat", "3", "-seed", "4"},
        {"in.txt", "in.idx", "-seed", "3"},
        {"in.txt", "in.idx", "out.stat", "12a"},
        {"in.txt", "in.idx", "out.stat", "-5"},
        {"in.txt", "in.idx", "out.stat", "+5"},
        {"in.txt", "in.idx", "out.stat", "2147483648"},
        {"in.txt", "in.idx", "out.stat", "99999999999999999999"},
    };
    for (const auto& args : cases) {
        auto run = runProgram(BRINDLOW_BIN, args, dir.path());
        EXPECT_EQ(run.status, 13) << ::testing::PrintToString(args);
        EXPECT_EQ(run.output, expected) << ::testing::PrintToString(args);
    }
    EXPECT_FALSE(fileExists(dir.file("out.stat")));
}

// Option failures end the run with their message alone, before any input
// file is read.
TEST(BrindlowUsage, OptionFailuresEndTheRunWithTheirMessage)
{
    ScratchDir dir;
    // For the seed, 4294967296 is one more than an unsigned 32-bit integer holds. A second
    // algorithm after "-fixed" gives 33, while a stray word there gives 12.
    const struct {
        std::vector<std::string> options;
        int status;
        std::string message;
    } cases[] = {
        {{"-seed"}, 29, "\n    Error!  Random Number Generator Seed : Invalid or Missing parameter.\n"},
        {{"-seed", "12x"}, 29,
         "\n    Error!  Random Number Generator Seed : Invalid or Missing parameter.\n"},
        {{"-seed", "4294967296"}, 29,
         "\n    Error!  Random Number Generator Seed : Invalid or Missing parameter.\n"},
        {{"-seed", "99999999999999999999"}, 29,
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
        // The four leading arguments are well formed, so only the option is at fault on the
        // command line. The named inputs do not exist in the folder, so a run that opened them
        // first could not end with the option's message.
        std::vector<std::string> args{"missing.txt", "missing.idx", "out.stat", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto run = runProgram(BRINDLOW_BIN, args, dir.path());
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.options);
        EXPECT_EQ(run.output, c.message) << ::testing::PrintToString(c.options);
    }
    EXPECT_FALSE(fileExists(dir.file("out.stat")));
}

}  // namespace
