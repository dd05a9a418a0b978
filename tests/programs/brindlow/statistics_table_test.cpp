/*
 * Checks the permutation statistics writers through real file descriptors, covering both the text
 * produced and the code returned when a write fails. writeTable sends the rows to a scratch file
 * and hands back its text. The caller's array is changed in place, so the first test can inspect
 * and reuse it afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "permutation_stat_file.h"
#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::readFile;

const char* const tableHead =
    "\tCross Validation Errors\n"
    "\t\t#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n";

std::string writeTable(GeneCountStats* tally, int count)
{
    ScratchDir dir;
    const std::string path = dir.file("stats");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GT(fd, 0);
    EXPECT_EQ(writePermutationTable(fd, tally, count), 0);
    close(fd);
    return readFile(path);
}

TEST(PermutationTable, DividesTheRatesByTheVotesAndResetsEveryRow)
{
    // The first row has 40 votes with 3 and 1 errors, giving 3/40 = 0.075, 1/40 = 0.025 and their
    // sum 0.1. A row without votes is still printed, and its 0/0 shows as -nan.
    GeneCountStats tally[] = {{1000, 40, 3, 1}, {500, 8, 0, 8}, {0, 0, 0, 0}, {5, 3, 1, 0}};
    EXPECT_EQ(writeTable(tally, 4), std::string(tableHead) +
                                        "\t\t1000 genes\t0.100000\t0.075000\t0.025000\t40\n"
                                        "\t\t500 genes\t1.000000\t0.000000\t1.000000\t8\n"
                                        "\t\t0 genes\t-nan\t-nan\t-nan\t0\n"
                                        "\t\t5 genes\t0.333333\t0.333333\t0.000000\t3\n");
    for (const GeneCountStats& entry : tally) {
        EXPECT_EQ(entry.genes, 0);
        EXPECT_EQ(entry.votes, 0);
        EXPECT_EQ(entry.falsePositives, 0);
        EXPECT_EQ(entry.falseNegatives, 0);
    }
    // The next permutation starts from empty counts.
    EXPECT_EQ(writeTable(tally, 1), std::string(tableHead) + "\t\t0 genes\t-nan\t-nan\t-nan\t0\n");
}

TEST(PermutationTable, ReportsALineThatCannotBeWritten)
{
    // This device opens normally but refuses every write for lack of space.
    int fd = open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full here";
    GeneCountStats tally[] = {{10, 4, 1, 1}};
    EXPECT_EQ(writePermutationTable(fd, tally, 1), 16);
    EXPECT_EQ(writeSeedLine(fd, 7u), 16);
    EXPECT_EQ(writePermutationHeader(fd, 0), 16);
    close(fd);
}

}  // namespace
