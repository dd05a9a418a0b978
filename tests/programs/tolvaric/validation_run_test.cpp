// End-to-end runs of the tolvaric binary in a scratch folder.

#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using testing_support::kFullProgressBar;
using testing_support::kProgressBarStart;
using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

// Three samples, two genes, run with the user schedule 2, 1.  The positive sample comes first: holding it out
// leaves two negatives, a training with one class, which cannot be solved.
// Every other case trains on one positive and one negative, which the solver
// settles in a single pair step, so the decision values are those of the
// hard-margin line through the two points:
//   held out N1: w = (0.8, 0.4), b = -1     -> N1 scores -1 (right);
//     ranked gA first; on gA alone w = 1, b = 0 -> N1 scores 0.5 (wrong).
//   held out N2: w = (4, 32)/65, b = -7/13 -> N2 scores 5/13 (wrong);
//     ranked gB first; on gB alone w = 0.5, b = -0.5 -> N2 scores 0.5 (wrong).
const char kSmallExpression[] =
    "Genes\tP\tN1\tN2\n"
    "gA\t1\t0.5\t-1\n"
    "gB\t3\t-1\t2\n";
const char kSmallIndex[] = "1\n-1\n-1\n";

// Four separable samples of twelve genes, two of each class.
std::string twelveGeneExpression(const std::vector<std::string>& names)
{
    std::string text = "Genes";
    for (const std::string& name : names)
        text += "\t" + name;
    text += "\n";
    const double base[4] = {1.5, 1.0, -1.0, -1.5};
    for (int i = 0; i < 12; ++i) {
        text += "g" + std::to_string(i + 1);
        for (int j = 0; j < 4; ++j) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "\t%g", base[j] * (1.0 + 0.25 * i) + 0.125 * j * (i % 3));
            text += cell;
        }
        text += "\n";
    }
    return text;
}
const char kTwelveGeneIndex[] = "1\n1\n-1\n-1\n";

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

class TolvaricRun : public ::testing::Test {
protected:
    testing_support::RunResult run(const std::vector<std::string>& args)
    {
        return runProgram(TOLVARIC_BIN, args, dir.path());
    }
    void writeSmallFixture()
    {
        writeFile(dir.file("expr.txt"), kSmallExpression);
        writeFile(dir.file("index.txt"), kSmallIndex);
        writeFile(dir.file("selection.txt"), "1\n2\n");
    }
    void writeTwelveGeneFixture(const std::vector<std::string>& names = {"P1", "P2", "N1", "N2"})
    {
        writeFile(dir.file("expr.txt"), twelveGeneExpression(names));
        writeFile(dir.file("index.txt"), kTwelveGeneIndex);
    }
    ScratchDir dir;
};

TEST_F(TolvaricRun, ErrorLogsAndStatisticsHoldTheExpectedBytes)
{
    writeSmallFixture();
    const auto result = run({"expr.txt", "index.txt", "stats.txt", "-user", "selection.txt"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, kFullProgressBar);
    EXPECT_FALSE(fileExists(dir.file("Progress.txt")));

    EXPECT_EQ(readFile(dir.file("LeaveOut_P/errors.note")),
              "#Genes\t#Err\tFP\tFN\tSVM Value\n"
              "2\tCannot Solve! Aborting this LOO Case.\n");
    EXPECT_EQ(folderEntries(dir.file("LeaveOut_P")), std::vector<std::string>{"errors.note"});

    EXPECT_EQ(readFile(dir.file("LeaveOut_N1/errors.note")),
              "#Genes\t#Err\tFP\tFN\tSVM Value\n"
              "2\t0\t0\t0\t-1.000000\n"
              "1\t1\t1\t0\t0.500000\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N1/2g.genes")), "\tWeigths\ngA\t0.800000\ngB\t0.400000\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N1/2g.sort")), "\tWeigths\ngA\t1.600000\ngB\t0.400000\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N1/1g.genes")), "\tWeigths\ngA\t1.000000\n");

    EXPECT_EQ(readFile(dir.file("LeaveOut_N2/errors.note")),
              "#Genes\t#Err\tFP\tFN\tSVM Value\n"
              "2\t1\t1\t0\t0.384615\n"
              "1\t1\t1\t0\t0.500000\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N2/2g.genes")), "\tWeigths\ngA\t0.061538\ngB\t0.492308\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N2/2g.sort")), "\tWeigths\ngB\t1.969231\ngA\t0.030769\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N2/1g.genes")), "\tWeigths\ngB\t0.500000\n");
    EXPECT_EQ(readFile(dir.file("LeaveOut_N2/1g.sort")), "\tWeigths\ngB\t2.000000\n");

    // Two votes per entry (the first case gave none); the false positives
    // are divided by the two negatives of the index file, not by the votes.
    EXPECT_EQ(readFile(dir.file("stats.txt")),
              "#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n"
              "2 genes\t0.500000\t0.500000\t0.000000\t2\n"
              "1 genes\t1.000000\t1.000000\t0.000000\t2\n");

    EXPECT_EQ(fileMode(dir.file("LeaveOut_N1")), 0700);
    EXPECT_EQ(fileMode(dir.file("LeaveOut_N1/errors.note")), 0600);
    EXPECT_EQ(fileMode(dir.file("LeaveOut_N1/2g.sort")), 0600);
    EXPECT_EQ(fileMode(dir.file("stats.txt")), 0600);
}

TEST_F(TolvaricRun, EntriesThatNoCaseReachedHaveNoVotes)
{
    // An index file of one class leaves every case a one-class training.
    writeFile(dir.file("expr.txt"), kSmallExpression);
    writeFile(dir.file("index.txt"), "1\n1\n1\n");
    const auto result = run({"expr.txt", "index.txt", "stats.txt"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, kFullProgressBar);
    // 0/0 for CVErr and for PosErr (no negative label); no vote, so the
    // gene count was never stored.
    EXPECT_EQ(readFile(dir.file("stats.txt")),
              "#Genes\tCVErr\tPosErr\tNegErr\tNbVote\n"
              "0 genes\t-nan\t-nan\t0.000000\t0\n");
}

TEST_F(TolvaricRun, SchedulesNameTheCaseFilesAndStatisticsRows)
{
    struct Case {
        std::vector<std::string> options;
        std::vector<int> counts;
    };
    const std::vector<Case> cases = {
        {{}, {12, 10, 5}},
        {{"-fixed"}, {12, 10, 5}},
        {{"-Fixed"}, {12, 10, 5}},
        {{"-seed", "3"}, {12, 10, 5}},
        {{"-divbyn", "2"}, {12, 6, 3}},
        {{"-divbyn", "2.5"}, {12, 4}},
        {{"-divbyn", "-"}, {12}},
        {{"-user", "selection.txt", "-divbyn", "3"}, {7, 7, 3}},
    };
    for (const Case& c : cases) {
        ScratchDir runDir;
        writeFile(runDir.file("expr.txt"), twelveGeneExpression({"P1", "P2", "N1", "N2"}));
        writeFile(runDir.file("index.txt"), kTwelveGeneIndex);
        writeFile(runDir.file("selection.txt"), "7\n3\n7\n");
        std::vector<std::string> args = {"expr.txt", "index.txt", "stats.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = runProgram(TOLVARIC_BIN, args, runDir.path());
        const std::string label = c.options.empty() ? "(none)" : c.options[0];
        ASSERT_EQ(result.status, 0) << label << result.output;
        EXPECT_EQ(result.output, kFullProgressBar) << label;

        std::vector<int> counts;
        const std::string stats = readFile(runDir.file("stats.txt"));
        for (size_t at = stats.find('\n'); at + 1 < stats.size(); at = stats.find('\n', at + 1)) {
            counts.push_back(std::atoi(stats.c_str() + at + 1));
            EXPECT_NE(stats.find("\t4\n", at), std::string::npos) << label << ": four votes";
        }
        EXPECT_EQ(counts, c.counts) << label;

        // Each case keeps its log and the two tables of every distinct
        // count, and no model file.
        std::vector<std::string> expected = {"errors.note"};
        for (int n : c.counts) {
            expected.push_back(std::to_string(n) + "g.genes");
            expected.push_back(std::to_string(n) + "g.sort");
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (const char* sample : {"P1", "P2", "N1", "N2"})
            EXPECT_EQ(folderEntries(runDir.file(std::string("LeaveOut_") + sample)), expected)
                << label << " " << sample;
        EXPECT_EQ(folderEntries(runDir.path()),
                  (std::vector<std::string>{"LeaveOut_N1", "LeaveOut_N2", "LeaveOut_P1",
                                            "LeaveOut_P2", "expr.txt", "index.txt",
                                            "selection.txt", "stats.txt"}))
            << label;
    }
}

TEST_F(TolvaricRun, BlanksInSampleNamesBecomeUnderscores)
{
    writeTwelveGeneFixture({"tumour 12", " lead", "N1", "a b_c"});
    const auto result = run({"expr.txt", "index.txt", "stats.txt"});
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* folder : {"LeaveOut_tumour_12", "LeaveOut__lead", "LeaveOut_N1", "LeaveOut_a_b_c"}) {
        EXPECT_EQ(fileMode(dir.file(folder)), 0700) << folder;
        EXPECT_TRUE(fileExists(dir.file(std::string(folder) + "/12g.sort"))) << folder;
    }
}

TEST_F(TolvaricRun, CommandLineErrors)
{
    writeSmallFixture();
    const std::string message33 =
        "\n    Error! The proposed learning algorithm is not allowed  in this context.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"expr.txt", "index.txt", "stats.txt", "-user"}, 32, ""},
        {{"expr.txt", "index.txt", "stats.txt", "-divbyn"}, 32, ""},
        {{"expr.txt", "index.txt", "stats.txt", "-divbyn", "abc"}, 32, ""},
        {{"expr.txt", "index.txt", "stats.txt", "-divbyn", "+2"}, 32, ""},
        {{"expr.txt", "index.txt", "stats.txt", "-ratio", "0.5"}, 33, message33},
        {{"expr.txt", "index.txt", "stats.txt", "-ratio"}, 33, message33},
    };
    for (const Case& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[3];
        EXPECT_EQ(result.output, c.output) << c.args[3];
        // Nothing is read or written before the command line is accepted.
        EXPECT_EQ(folderEntries(dir.path()),
                  (std::vector<std::string>{"expr.txt", "index.txt", "selection.txt"}));
    }
}

TEST_F(TolvaricRun, TooFewWordsPrintTheUsage)
{
    const std::string expected = testing_support::usageAfterMessage13("tolvaric");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"expr.txt", "index.txt"}}) {
        const auto result = run(args);
        EXPECT_EQ(result.status, 13);
        EXPECT_EQ(result.output, expected);
    }
}

TEST_F(TolvaricRun, ExistingCaseFolderStopsTheRunBeforeAnyTraining)
{
    writeSmallFixture();
    ASSERT_EQ(mkdir(dir.file("LeaveOut_P").c_str(), 0700), 0);
    const auto result = run({"expr.txt", "index.txt", "stats.txt"});
    EXPECT_EQ(result.status, 25);
    EXPECT_EQ(result.output, kProgressBarStart + "\n    Error! Cannot create the output folder.\n");
    EXPECT_EQ(readFile(dir.file("Progress.txt")), kProgressBarStart);
    EXPECT_EQ(folderEntries(dir.file("LeaveOut_P")), std::vector<std::string>{});
    EXPECT_FALSE(fileExists(dir.file("LeaveOut_N1")));
    EXPECT_FALSE(fileExists(dir.file("stats.txt")));
}

TEST_F(TolvaricRun, UnsolvableCaseStillAdvancesTheBarByEveryEntry)
{
    // The first case stops at its first of two entries; the second case
    // cannot make its folder.  By then the bar has counted two steps of six,
    // eight marks each.
    writeSmallFixture();
    ASSERT_EQ(mkdir(dir.file("LeaveOut_N1").c_str(), 0700), 0);
    const auto result = run({"expr.txt", "index.txt", "stats.txt", "-user", "selection.txt"});
    EXPECT_EQ(result.status, 25);
    const std::string bar = kProgressBarStart + std::string(16, '>');
    EXPECT_EQ(result.output, bar + "\n    Error! Cannot create the output folder.\n");
    EXPECT_EQ(readFile(dir.file("Progress.txt")), bar);
    EXPECT_EQ(readFile(dir.file("LeaveOut_P/errors.note")),
              "#Genes\t#Err\tFP\tFN\tSVM Value\n"
              "2\tCannot Solve! Aborting this LOO Case.\n");
}

TEST_F(TolvaricRun, CaseFolderNamesThatCannotBeMadeEndTheRun)
{
    // A '/' would reach outside the working directory; two names that map
    // to the same folder collide at the later case.
    struct Case {
        const char* header;
        const char* firstFolder;
    };
    for (const Case& c : {Case{"Genes\tP\tsub/N1\tN2\n", "LeaveOut_P"},
                          Case{"Genes\tP\tN 1\tN_1\n", "LeaveOut_N_1"}}) {
        ScratchDir runDir;
        ASSERT_EQ(mkdir(runDir.file("sub").c_str(), 0700), 0);
        std::string expression = kSmallExpression;
        expression.replace(0, expression.find('\n') + 1, c.header);
        writeFile(runDir.file("expr.txt"), expression);
        writeFile(runDir.file("index.txt"), kSmallIndex);
        const auto result = runProgram(TOLVARIC_BIN, {"expr.txt", "index.txt", "stats.txt"},
                                       runDir.path());
        EXPECT_EQ(result.status, 25) << c.header;
        EXPECT_NE(result.output.find("\n    Error! Cannot create the output folder.\n"),
                  std::string::npos);
        EXPECT_TRUE(fileExists(runDir.file(std::string(c.firstFolder) + "/errors.note")));
        EXPECT_EQ(folderEntries(runDir.file("sub")), std::vector<std::string>{});
        EXPECT_FALSE(fileExists(runDir.file("LeaveOut_sub")));
        EXPECT_FALSE(fileExists(runDir.file("stats.txt")));
        EXPECT_TRUE(fileExists(runDir.file("Progress.txt")));
    }
}

TEST_F(TolvaricRun, StatisticsFileThatCannotBeWritten)
{
    writeSmallFixture();
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("missing/stats.txt", dir.file("astray").c_str()), 0);
    // Found before the first case: no case folder, no progress, no file
    // left behind, and what is there stays as it was.
    for (const char* statFile : {"missing/stats.txt", "sub", ".", "sub/", "fifo", "astray"}) {
        const std::vector<std::string> before = testing_support::snapshotFolder(dir.path());
        const auto result = run({"expr.txt", "index.txt", statFile, "-user", "selection.txt"});
        EXPECT_EQ(result.status, 19) << statFile;
        EXPECT_EQ(result.output, "\n    Error! Cannot open output file.\n") << statFile;
        EXPECT_EQ(testing_support::snapshotFolder(dir.path()), before) << statFile;
    }

    // Created but not writable: the lost table is an error, not a success.
    ScratchDir second;
    writeFile(second.file("expr.txt"), kSmallExpression);
    writeFile(second.file("index.txt"), kSmallIndex);
    const auto result =
        runProgram(TOLVARIC_BIN, {"expr.txt", "index.txt", "/dev/full"}, second.path());
    EXPECT_EQ(result.status, 16);
    EXPECT_NE(result.output.find("\n    Error! Cannot write into a file.\n"), std::string::npos);
}

TEST_F(TolvaricRun, InputErrorsEndTheRunBeforeAnyCase)
{
    writeSmallFixture();
    writeFile(dir.file("short_index.txt"), "1\n-1\n");
    writeFile(dir.file("big_selection.txt"), "3\n1\n");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {{"none.txt", "index.txt", "stats.txt"}, 18},
        {{"expr.txt", "none.txt", "stats.txt"}, 18},
        {{"expr.txt", "short_index.txt", "stats.txt"}, 21},
        {{"expr.txt", "index.txt", "stats.txt", "-user", "none.txt"}, 18},
        {{"expr.txt", "index.txt", "stats.txt", "-user", "big_selection.txt"}, 31},
    };
    for (const Case& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_FALSE(fileExists(dir.file("LeaveOut_P")));
        EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
    }
}

}  // namespace
