/*
 * Writes gene tables into a scratch folder with writeGeneTable and compares the files byte for
 * byte. A table has a header line of titles, each after a tab, then one line per named row with
 * its values to six decimals. Code 0 means written, 17 an unusable argument and 16 a failure to
 * create or write the file. The last test runs the writer in child processes under a file-size
 * limit to see what an interrupted table leaves behind.
 */
#include "gene_table.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

class GeneTableTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    // Built from scratch, so scratch has to be declared first: members are initialised in the
    // order of declaration.
    std::string path = scratch.file("10g.genes");
    // Titles and names are writable arrays because the function takes char pointers, to which a
    // string literal does not convert. The 8 leaves room for seven letters and the terminator.
    char title[8] = "Weigths";
    char* titles[1] = {title};
    char g1[3] = "g1", g2[3] = "g2", g3[3] = "g3";
};

TEST_F(GeneTableTest, WritesHeaderAndOneLinePerGene)
{
    double weights[] = {0.5, -0.25, 1e-7};
    double* columns[] = {weights};
    char* rows[] = {g1, g2, g3};
    // Six decimals turn 1e-7 into 0.000000.
    const std::string expected = "\tWeigths\ng1\t0.500000\ng2\t-0.250000\ng3\t0.000000\n";
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, titles, rows, 1, 3), 0);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(fileMode(path), 0600);
    writeFile(path, "an older, longer table that must disappear\n");
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, titles, rows, 1, 3), 0);
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(GeneTableTest, LeavesOutUnnamedRowsAndUntitledColumns)
{
    double first[] = {1, 2, 3};
    double second[] = {-1, -2, -3};
    double* columns[] = {first, second};
    char* rows[] = {g1, nullptr, g3};
    char* someTitles[] = {nullptr, title};
    // A null title drops its whole column, so only the values of second appear; a null name drops
    // its row, here g2.
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, someTitles, rows, 2, 3), 0);
    EXPECT_EQ(readFile(path), "\tWeigths\ng1\t-1.000000\ng3\t-3.000000\n");

    char* noTitles[] = {nullptr, nullptr};
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, noTitles, rows, 2, 3), 0);
    // Without a titled column the header is an empty line and the rows are bare names.
    EXPECT_EQ(readFile(path), "\ng1\ng3\n");
}

TEST_F(GeneTableTest, WritesLongNamesAndLargeValuesInFull)
{
    std::string longName(20000, 'n');
    double weights[] = {1e300};
    double* columns[] = {weights};
    char* rows[] = {&longName[0]};
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, titles, rows, 1, 1), 0);
    // In %lf form 1e300 takes 301 digits, a point and six decimals, 308 characters, which fit
    // here.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%lf", 1e300);
    EXPECT_EQ(readFile(path), "\tWeigths\n" + longName + "\t" + expected + "\n");
}

TEST_F(GeneTableTest, Failures)
{
    double weights[] = {0.5};
    double* columns[] = {weights};
    char* rows[] = {g1};
    EXPECT_EQ(writeGeneTable(path.c_str(), columns, titles, rows, 1, 0), 17);
    EXPECT_EQ(writeGeneTable(path.c_str(), columns, titles, rows, 0, 1), 17);
    EXPECT_EQ(writeGeneTable(nullptr, columns, titles, rows, 1, 1), 17);
    EXPECT_EQ(writeGeneTable(path.c_str(), nullptr, titles, rows, 1, 1), 17);
    EXPECT_EQ(writeGeneTable(path.c_str(), columns, nullptr, rows, 1, 1), 17);
    EXPECT_EQ(writeGeneTable(path.c_str(), columns, titles, nullptr, 1, 1), 17);
    // The refused calls must not have created the file.
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(writeGeneTable(scratch.file("no/such/folder/1g.genes").c_str(), columns, titles,
                             rows, 1, 1),
              16);
    // On Linux this device can be opened, but writing to it fails for lack of space, so the error
    // comes after a successful open.
    EXPECT_EQ(writeGeneTable("/dev/full", columns, titles, rows, 1, 1), 16);
}

// A table far larger than one batch, written under a file-size limit in a
// child process, so that a write stops inside a batch: the code is 16 and
// the file holds whole lines, the first lines of the complete table.
TEST_F(GeneTableTest, AShortWriteInsideABatchLeavesWholeLinesOnly)
{
    const int rowCount = 30000;
    std::vector<std::string> names;
    std::vector<char*> rows;
    std::vector<double> weights;
    for (int i = 0; i < rowCount; ++i)
        names.push_back("gene_" + std::to_string(i) + "_at");
    // Pointers are taken in a second loop, when names has stopped growing and its strings no
    // longer move.
    for (int i = 0; i < rowCount; ++i) {
        rows.push_back(&names[i][0]);
        weights.push_back((i % 7 - 3) * 0.123456789 + i);
    }
    double* columns[] = {weights.data()};
    ASSERT_EQ(writeGeneTable(path.c_str(), columns, titles, rows.data(), 1, rowCount), 0);
    const std::string complete = readFile(path);
    // Keeps the limit of 200001 below inside the table, so that it does cut the writing short.
    ASSERT_GT(complete.size(), 300000u);

    // Inside the first batch, inside a later one, and one byte short of all.
    for (const rlim_t limit : {rlim_t{40000}, rlim_t{200001}, rlim_t(complete.size() - 1)}) {
        const std::string limited = scratch.file("limited.sort");
        // The limit is lowered in the child, leaving the test process alone. SIGXFSZ would end the
        // child by default; ignored, it lets the write fail with an error that the function can
        // report. The function's code becomes the exit status that is compared with 16.
        EXPECT_EXIT(
            {
                signal(SIGXFSZ, SIG_IGN);
                rlimit size;
                size.rlim_cur = size.rlim_max = limit;
                setrlimit(RLIMIT_FSIZE, &size);
                std::_Exit(writeGeneTable(limited.c_str(), columns, titles, rows.data(), 1,
                                          rowCount));
            },
            ::testing::ExitedWithCode(16), "")
            << "limit " << limit;
        const std::string kept = readFile(limited);
        EXPECT_LE(kept.size(), limit);
        // At most the cut line may be missing: a file far shorter than the limit would mean that
        // whole lines of the batch were lost.
        EXPECT_GT(kept.size(), limit - 200);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back(), '\n');
        EXPECT_EQ(complete.compare(0, kept.size(), kept), 0) << "limit " << limit;
    }
}

}  // namespace
