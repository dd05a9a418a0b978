/*
 * Runs the Brindlow program as a child process and judges it by its exit status, its output and
 * the files it leaves. The tests write a small generated data set into a scratch folder, start the
 * program there, and compare the statistics file as whole text or take it apart with parseTables.
 * Failing runs are checked for their code and message and for leftovers. Where a second program,
 * Tolvaric, is available, one test repeats the shuffles in this process and compares the two
 * programs' error counts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "label_permutation.h"
#include "test_support.h"

namespace {

using testing_support::kFullProgressBar;
using testing_support::RunResult;
using testing_support::ScratchDir;
using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::writeFile;

const int kSamples = 10;
const int kGenes = 30;
// Five samples of each class. A label list needs kSamples entries, because expressionText reads
// one per column.
const std::vector<int> kMixedLabels{1, -1, 1, 1, -1, -1, 1, -1, 1, -1};
const std::vector<int> kOneClass(kSamples, 1);

// A small deterministic set: noise from a linear congruential stream, and a
// class shift on the first three genes.
std::string expressionText(const std::vector<int>& labels)
{
    std::ostringstream text;
    text << "Gene";
    for (int s = 0; s < kSamples; ++s)
        text << "\tS" << s;
    text << "\n";
    // Unsigned 32-bit arithmetic wraps by definition, so the sequence is the same on each
    // platform.
    uint32_t state = 12345;
    for (int g = 0; g < kGenes; ++g) {
        text << "G" << g;
        for (int s = 0; s < kSamples; ++s) {
            state = state * 1103515245u + 12345u;
            // The low bits of such a stream repeat after few steps, so eight are dropped; the
            // remainder gives 0.00 to 9.99.
            double value = static_cast<double>((state >> 8) % 1000) / 100.0;
            // A sample labelled 1 gets 3.00 to 12.99 in genes 0 to 2, which gives the training a
            // difference between the classes to find.
            if (g < 3 && labels[s] == 1)
                value += 3.0;
            char cell[32];
            std::snprintf(cell, sizeof cell, "\t%.2f", value);
            text << cell;
        }
        text << "\n";
    }
    return text.str();
}

std::string indexText(const std::vector<int>& labels)
{
    std::string text;
    for (int label : labels)
        text += std::to_string(label) + "\n";
    return text;
}

// Writes in.txt and in.idx into the folder.
void writeInputs(const ScratchDir& dir, const std::vector<int>& labels)
{
    writeFile(dir.file("in.txt"), expressionText(labels));
    writeFile(dir.file("in.idx"), indexText(labels));
}

// Runs in the scratch folder, so relative names in args resolve there.
RunResult brindlow(const ScratchDir& dir, const std::vector<std::string>& args)
{
    return runProgram(BRINDLOW_BIN, args, dir.path());
}

// parseTables spells out the same two lines, so a layout change must reach both.
const std::string kTableHead =
    "\tCross Validation Errors\n"
    "\t\t#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n";

// One schedule step. The three rates share the divisor votes, and cvErr is the sum of the other
// two.
struct TableRow {
    int genes;
    double cvErr, posErr, negErr;
    int votes;
};

// The tables of a statistics file, one vector of rows per permutation; fails
// the test on any line that is out of layout.
std::vector<std::vector<TableRow>> parseTables(const std::string& stats, int stepCount)
{
    std::vector<std::vector<TableRow>> tables;
    std::istringstream in(stats);
    std::string line;
    std::getline(in, line);
    unsigned seed = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "Seed : %u", &seed), 1) << line;
    // sscanf is lenient about blanks, so the line is rebuilt from the number and compared in full.
    EXPECT_EQ(line, "Seed : " + std::to_string(seed));
    // The loop condition takes the empty line that opens a table, so the loop stops at the end of
    // the file. A table with more rows than expected fails here, as its next row stands where the
    // empty line is due.
    for (int p = 0; std::getline(in, line); ++p) {
        EXPECT_EQ(line, "");
        std::getline(in, line);
        EXPECT_EQ(line, "Permutation : " + std::to_string(p));
        std::getline(in, line);
        EXPECT_EQ(line, "\tCross Validation Errors");
        std::getline(in, line);
        EXPECT_EQ(line, "\t\t#Genes\tCVErr\tPosErr\tNegErr\tNbVote");
        tables.emplace_back();
        for (int j = 0; j < stepCount; ++j) {
            std::getline(in, line);
            TableRow row{};
            if (std::sscanf(line.c_str(), "\t\t%d genes\t%lf\t%lf\t%lf\t%d", &row.genes,
                            &row.cvErr, &row.posErr, &row.negErr, &row.votes) != 5) {
                // Reading on could take each following line for the wrong one, so the tables found
                // so far are returned.
                ADD_FAILURE() << "row out of layout: " << line;
                return tables;
            }
            tables.back().push_back(row);
            // The three rates are counts over the votes, printed with six
            // decimals: printing them again from the counts gives the line.
            const long fp = std::lround(row.posErr * row.votes);
            // Rounding undoes the cut to six decimals: 3 errors in 10 votes print as 0.300000 and
            // give 3 again, and 1 in 3 prints as 0.333333, which times 3 is 0.999999 and gives 1.
            const long fn = std::lround(row.negErr * row.votes);
            char expected[128];
            std::snprintf(expected, sizeof expected, "\t\t%d genes\t%lf\t%lf\t%lf\t%d", row.genes,
                          static_cast<double>(fp + fn) / row.votes,
                          static_cast<double>(fp) / row.votes, static_cast<double>(fn) / row.votes,
                          row.votes);
            EXPECT_EQ(line, expected);
        }
    }
    return tables;
}

// Without a line feed, npos + 1 wraps to 0 and the whole text comes back.
std::string stripSeedLine(const std::string& stats) { return stats.substr(stats.find('\n') + 1); }

// With one class only, every training fails to converge, so every case ends
// at its first entry without a trace and every row is empty.
TEST(BrindlowRun, WritesEmptyTablesWhenNoTrainingConverges)
{
    ScratchDir dir;
    writeInputs(dir, kOneClass);
    auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "007", "-seed", "42"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, kFullProgressBar);

    // Each rate is 0 over 0 votes, printed as -nan; the sign depends on the platform's arithmetic
    // and printf. The seven tables also show that "007" is read as 7.
    std::string expected = "Seed : 42\n";
    for (int p = 0; p < 7; ++p) {
        expected += "\nPermutation : " + std::to_string(p) + "\n" + kTableHead;
        for (int j = 0; j < 4; ++j)  // 30, 20, 10, 5 genes
            expected += "\t\t0 genes\t-nan\t-nan\t-nan\t0\n";
    }
    EXPECT_EQ(readFile(dir.file("out.stat")), expected);
    EXPECT_EQ(fileMode(dir.file("out.stat")), 0600);
    EXPECT_FALSE(fileExists(dir.file("permute.model")));
    EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
}

TEST(BrindlowRun, ZeroPermutationsWriteTheSeedLineAndAFullBar)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    // The largest 32-bit seed would print as -1 if it were handled as signed.
    auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "0", "-seed", "4294967295"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kFullProgressBar);
    EXPECT_EQ(readFile(dir.file("out.stat")), "Seed : 4294967295\n");
    EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
}

TEST(BrindlowRun, ScoresEverySampleOfEveryPermutation)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "3", "-divbyn", "2", "-seed", "11"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, kFullProgressBar);
    const std::string stats = readFile(dir.file("out.stat"));
    EXPECT_EQ(stats.rfind("Seed : 11\n", 0), 0u);
    const auto tables = parseTables(stats, 4);
    ASSERT_EQ(tables.size(), 3u);
    // Each step halves the one before and rounds down: 30, 15, 7 (from 7.5), 3 (from 3.5).
    const int schedule[] = {30, 15, 7, 3};
    for (const auto& table : tables) {
        ASSERT_EQ(table.size(), 4u);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(table[j].genes, schedule[j]);
            // Each sample is left out once and votes at each step, hence ten votes per row.
            EXPECT_EQ(table[j].votes, kSamples);
        }
    }
    EXPECT_FALSE(fileExists(dir.file("permute.model")));
    EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
}

TEST(BrindlowRun, RepeatsARunFromItsSeed)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    auto statsOf = [&](const std::string& seed) {
        auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "4", "-seed", seed, "-divbyn", "3"});
        EXPECT_EQ(run.status, 0);
        return readFile(dir.file("out.stat"));
    };
    const std::string first = statsOf("1");
    EXPECT_EQ(statsOf("1"), first);
    const std::string other = statsOf("2");
    EXPECT_EQ(other.rfind("Seed : 2\n", 0), 0u);
    // The seed lines differ in any case; without them the comparison shows that the seed changed
    // the tables themselves.
    EXPECT_NE(stripSeedLine(other), stripSeedLine(first));
}

TEST(BrindlowRun, TakesTheSeedFromTheClockByDefault)
{
    ScratchDir dir;
    writeInputs(dir, kOneClass);
    // The clock is read on both sides of the run, so a seed taken from it must lie between the two
    // readings, ends included.
    const std::time_t before = std::time(nullptr);
    auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "1"});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(run.status, 0);
    const std::string stats = readFile(dir.file("out.stat"));
    unsigned long seed = 0;
    ASSERT_EQ(std::sscanf(stats.c_str(), "Seed : %lu\n", &seed), 1);
    EXPECT_GE(seed, static_cast<unsigned long>(before));
    EXPECT_LE(seed, static_cast<unsigned long>(after));
}

// Which options choose which schedule shows in the gene counts of the rows.
TEST(BrindlowRun, BuildsTheScheduleOfTheLastAlgorithmOption)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    // The file rises from 6 to 12 while the rows are expected as 12, 6: the schedule runs from
    // many genes to few.
    writeFile(dir.file("a.txt"), "6\n12\n");
    // The last algorithm option decides, and so does the last divisor: 2 and then 3 gives 30, 10,
    // 3. A divisor of -3 leaves the single step with the full 30 genes.
    const struct {
        std::vector<std::string> options;
        std::vector<int> genes;
    } cases[] = {
        {{}, {30, 20, 10, 5}},
        {{"-user", "a.txt"}, {12, 6}},
        {{"-user", "a.txt", "-fixed"}, {30, 20, 10, 5}},
        {{"-fixed", "-user", "a.txt"}, {12, 6}},
        {{"-divbyn", "2", "-fixed", "-divbyn", "3"}, {30, 10, 3}},
        {{"-divbyn", "-3"}, {30}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"in.txt", "in.idx", "out.stat", "1", "-seed", "3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto run = brindlow(dir, args);
        ASSERT_EQ(run.status, 0) << ::testing::PrintToString(c.options) << run.output;
        const auto tables =
            parseTables(readFile(dir.file("out.stat")), static_cast<int>(c.genes.size()));
        ASSERT_EQ(tables.size(), 1u);
        std::vector<int> genes;
        for (const TableRow& row : tables[0])
            genes.push_back(row.genes);
        EXPECT_EQ(genes, c.genes) << ::testing::PrintToString(c.options);
    }
}

TEST(BrindlowRun, StopsWithTheCodeOfAFailedStage)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    writeFile(dir.file("short.idx"), "1\n-1\n");
    // The data has 30 genes, so 31 is the smallest step that exceeds them.
    writeFile(dir.file("big.txt"), "31\n5\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
        const char* stats;  // the statistics file left behind, or null
    } cases[] = {
        {{"none.txt", "in.idx", "out.stat", "1"}, 18, "\n    Error! Cannot open input file.\n",
         nullptr},
        {{"in.txt", "short.idx", "out.stat", "1"}, 21,
         "\n    Error! The given index file is currupted.\n", nullptr},
        // Before the generator is seeded and before the bar begins.
        {{"in.txt", "in.idx", "none/out.stat", "1"}, 19, "\n    Error! Cannot open output file.\n",
         nullptr},
        // After the file was tried, before it is created.
        {{"in.txt", "in.idx", "out.stat", "1", "-seed", "5", "-user", "big.txt"}, 31,
         "\n    Error! The proposed gene selection exceeds the available genes.\n", nullptr},
        {{"in.txt", "in.idx", "out.stat", "1", "-seed", "5", "-user", "none.txt"}, 18,
         "\n    Error! Cannot open input file.\n", nullptr},
    };
    for (const auto& c : cases) {
        // A file left by an earlier case would otherwise be taken for this run's. It may well be
        // absent, so the result is ignored.
        unlink(dir.file("out.stat").c_str());
        auto run = brindlow(dir, c.args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.output, c.message) << ::testing::PrintToString(c.args);
        if (c.stats == nullptr)
            EXPECT_FALSE(fileExists(dir.file("out.stat")));
        else
            EXPECT_EQ(readFile(dir.file("out.stat")), c.stats);
        EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
    }
}

// A run that fails before its first permutation leaves the statistics file
// of an earlier run as it was, and none of its own; one that cannot create
// it fails as before, at the same point.
TEST(BrindlowRun, LeavesTheStatisticsFileAloneUntilTheFirstPermutation)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    writeFile(dir.file("big.sel"), "31\n5\n");
    const std::string opened = "\n    Error! Cannot open input file.\n";
    const std::string exceeds =
        "\n    Error! The proposed gene selection exceeds the available genes.\n";
    const std::string notCreated = "\n    Error! Cannot open output file.\n";
    const struct {
        const char* statFile;
        std::vector<std::string> options;
        int status;
        const std::string& message;
    } cases[] = {
        {"perms.txt", {"-user", "missing.sel"}, 18, opened},
        {"perms.txt", {"-user", "big.sel"}, 31, exceeds},
        {"new.txt", {"-user", "missing.sel"}, 18, opened},
        {"new.txt", {"-user", "big.sel"}, 31, exceeds},
        // Found where the file was created before: ahead of the schedule.
        {"none/new.txt", {"-user", "missing.sel"}, 19, notCreated},
        {"sub", {"-user", "missing.sel"}, 19, notCreated},
    };
    // A folder under the name given for the statistics file cannot be opened for writing, so that
    // case ends with 19.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    for (const auto& c : cases) {
        // Written again before each case, so that a changed file from one case cannot carry over
        // into the next snapshot.
        writeFile(dir.file("perms.txt"), "precious\n");
        const std::vector<std::string> before = testing_support::snapshotFolder(dir.path());
        std::vector<std::string> args{"in.txt", "in.idx", c.statFile, "10", "-seed", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto run = brindlow(dir, args);
        const std::string label = ::testing::PrintToString(args);
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(run.output, c.message) << label;
        // Comparing the folder before and after also catches a new.txt or a working file left by
        // the run, not just a changed perms.txt.
        EXPECT_EQ(testing_support::snapshotFolder(dir.path()), before) << label;
    }
}

// The statistics lines are checked: a file that takes no bytes ends the run
// rather than losing the results in silence.
TEST(BrindlowRun, EndsWith16WhenTheStatisticsCannotBeWritten)
{
    // On Linux /dev/full opens normally and then fails writes with "no space left", which reaches
    // the write check without filling a disk.
    if (!fileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    auto run = brindlow(dir, {"in.txt", "in.idx", "/dev/full", "2", "-seed", "1"});
    EXPECT_EQ(run.status, 16);
    EXPECT_EQ(run.output, "\n    Error! Cannot write into a file.\n");
}

#ifdef TOLVARIC_BIN
// A permutation is the leave-one-out estimate on shuffled labels: with the
// labels of the p-th shuffle after the seed (each a shuffle of the labels as
// read), Tolvaric counts the same votes and errors at every entry.
TEST(BrindlowRun, EachPermutationIsTheLeaveOneOutEstimateOfItsShuffle)
{
    ScratchDir dir;
    writeInputs(dir, kMixedLabels);
    const unsigned seed = 77;
    auto run = brindlow(dir, {"in.txt", "in.idx", "out.stat", "2", "-seed", "77", "-divbyn", "2"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto tables = parseTables(readFile(dir.file("out.stat")), 4);
    ASSERT_EQ(tables.size(), 2u);

    // Must equal the -seed of the run above. Both shuffles come from this one seeding, ten draws
    // each, so the second starts at the 11th draw and nothing in between may call rand.
    std::srand(seed);
    for (int p = 0; p < 2; ++p) {
        int* shuffled = nullptr;
        ASSERT_EQ(permuteLabels(kMixedLabels.data(), kSamples, &shuffled), 0);
        const std::vector<int> labels(shuffled, shuffled + kSamples);
        std::free(shuffled);
        int positives = 0;
        for (int label : labels)
            positives += label == 1;

        ScratchDir caseDir;
        writeFile(caseDir.file("in.txt"), readFile(dir.file("in.txt")));
        writeFile(caseDir.file("in.idx"), indexText(labels));
        auto check = runProgram(TOLVARIC_BIN, {"in.txt", "in.idx", "cv.stat", "-divbyn", "2"},
                                caseDir.path());
        ASSERT_EQ(check.status, 0) << check.output;
        std::istringstream cv(readFile(caseDir.file("cv.stat")));
        std::string line;
        // The first line is a heading; the rows follow in schedule order.
        std::getline(cv, line);
        for (const TableRow& row : tables[p]) {
            int genes = 0, votes = 0;
            double cvErr = 0, posErr = 0, negErr = 0;
            ASSERT_TRUE(std::getline(cv, line));
            ASSERT_EQ(std::sscanf(line.c_str(), "%d genes\t%lf\t%lf\t%lf\t%d", &genes, &cvErr,
                                  &posErr, &negErr, &votes),
                      5)
                << line;
            EXPECT_EQ(row.genes, genes);
            EXPECT_EQ(row.votes, votes);
            // The programs divide differently: Brindlow by the votes, Tolvaric by the size of the
            // class in which that error can occur. With 2 false positives, 10 votes and 5
            // negatives, 0.2 x 10 and 0.4 x 5 both give 2, so counts are compared and not rates.
            EXPECT_EQ(std::lround(row.posErr * row.votes),
                      std::lround(posErr * (kSamples - positives)))
                << "permutation " << p << ", " << genes << " genes";
            EXPECT_EQ(std::lround(row.negErr * row.votes), std::lround(negErr * positives))
                << "permutation " << p << ", " << genes << " genes";
        }
    }
}
#endif

}  // namespace
