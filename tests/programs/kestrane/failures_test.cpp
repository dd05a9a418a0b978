// How Kestrane ends on bad input and on failures inside the recursion: the
// message, the exit status, which files remain and whether "Progress.txt"
// stays behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "small_data_set.h"
#include "test_support.h"

using testing_support::kProgressBarStart;
using testing_support::fileExists;
using testing_support::listFiles;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

const char kMessage18[] = "\n    Error! Cannot open input file.\n";
const char kMessage19[] = "\n    Error! Cannot open output file.\n";
const char kMessage20[] = "\n    Error! The given intput datafile is currupted.\n";
const char kMessage21[] = "\n    Error! The given index file is currupted.\n";
const char kMessage22[] =
    "\n    Error! The traning algorithm cannot converge to a solution. Aborting execution.\n";

std::vector<std::string> withInputs(std::vector<std::string> names)
{
    names.push_back("expression.txt");
    names.push_back("index.txt");
    std::sort(names.begin(), names.end());
    return names;
}

// Standard output of a run that failed inside the loop: the bar, left open
// after some marks, then the message on a line of its own.
void expectOpenBarThenMessage(const std::string& output, const std::string& message)
{
    ASSERT_EQ(output.compare(0, kProgressBarStart.size(), kProgressBarStart), 0) << output;
    ASSERT_GE(output.size(), kProgressBarStart.size() + message.size());
    const std::string marks =
        output.substr(kProgressBarStart.size(), output.size() - kProgressBarStart.size() - message.size());
    EXPECT_EQ(marks.find_first_not_of('>'), std::string::npos) << output;
    EXPECT_LT(marks.size(), 50u);
    EXPECT_EQ(output.substr(output.size() - message.size()), message);
}

// Failures found before the schedule exists: message only, no bar, no file.
TEST(TrainerFailures, InputErrorsEndTheRunBeforeTheBar)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
        const char* expression;  // null: the small data set as written
        const char* index;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"missing expression file", {"absent.txt", "index.txt"}, nullptr, nullptr, 18, kMessage18},
        {"missing index file", {"expression.txt", "absent.txt"}, nullptr, nullptr, 18, kMessage18},
        {"expression header only", {"expression.txt", "index.txt"}, "ID\tA\tB\n", "1\n-1\n", 20,
         kMessage20},
        {"header ends in a tab", {"expression.txt", "index.txt"}, "ID\tA\t\ng1\t1\t2\n", "1\n-1\n",
         20, kMessage20},
        {"row short of values", {"expression.txt", "index.txt"}, "ID\tA\tB\ng1\t1\t2\ng2\t1\n",
         "1\n-1\n", 20, kMessage20},
        {"a value too many, then one short", {"expression.txt", "index.txt"},
         "ID\tA\tB\tC\tD\ng1\t1\t2\t3\t4\ng2\t4\t5\t1\t0\t9\ng3\t1\t1\t2\ng4\t2\t2\t1\t1\n",
         "1\n-1\n1\n-1\n", 20, kMessage20},
        {"header one cell short, as R writes it", {"expression.txt", "index.txt"},
         "A\tB\ng1\t1\t2\ng2\t-1\t3\n", "1\n", 20, kMessage20},
        {"a value that is not a number", {"expression.txt", "index.txt"},
         "ID\tA\tB\ng1\t1\tnan\ng2\t2\t1\n", "1\n-1\n", 20, kMessage20},
        {"an infinite value", {"expression.txt", "index.txt"}, "ID\tA\tB\ng1\t1\t-inf\n",
         "1\n-1\n", 20, kMessage20},
        {"one label too many", {"expression.txt", "index.txt"}, "ID\tA\tB\ng1\t1\t2\n",
         "1\n-1\n1\n", 21, kMessage21},
        {"one label short", {"expression.txt", "index.txt"}, "ID\tA\tB\ng1\t1\t2\n", "1\n", 21,
         kMessage21},
        {"leading blank line in the index", {"expression.txt", "index.txt"}, "ID\tA\tB\ng1\t1\t2\n",
         "\n1\n-1\n", 21, kMessage21},
        {"missing selection file", {"expression.txt", "index.txt", "-user", "absent.txt"}, nullptr,
         nullptr, 18, kMessage18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        small_data_set::write(dir.path());
        if (c.expression != nullptr)
            writeFile(dir.file("expression.txt"), c.expression);
        if (c.index != nullptr)
            writeFile(dir.file("index.txt"), c.index);
        const auto result = runProgram(KESTRANE_BIN, c.words, dir.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.message);
        EXPECT_EQ(listFiles(dir.path()), withInputs({}));
    }
}

// Labels are checked by the training of the first step, once the bar runs.
TEST(TrainerFailures, LabelOutsideTheTwoClassesFailsTheFirstStep)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    std::string labels = readFile(dir.file("index.txt"));
    labels.replace(0, labels.find('\n'), "2");
    writeFile(dir.file("index.txt"), labels);
    const auto result = runProgram(KESTRANE_BIN, {"expression.txt", "index.txt"}, dir.path());
    EXPECT_EQ(result.status, 21);
    expectOpenBarThenMessage(result.output, kMessage21);
    EXPECT_EQ(listFiles(dir.path()), withInputs({"Progress.txt"}));
}

// A training without a solution (one class only) ends the run with 22: the
// bar stays open, "Progress.txt" keeps the marks drawn, no model is written.
TEST(TrainerFailures, TrainingWithoutSolutionKeepsTheProgressFile)
{
    ScratchDir dir;
    small_data_set::Options options;
    options.allPositive = true;
    small_data_set::write(dir.path(), options);
    const auto result = runProgram(KESTRANE_BIN, {"expression.txt", "index.txt"}, dir.path());
    EXPECT_EQ(result.status, 22);
    expectOpenBarThenMessage(result.output, kMessage22);
    EXPECT_EQ(listFiles(dir.path()), withInputs({"Progress.txt"}));
    // The mirror holds what the bar drew, with no line end after the marks.
    const std::string mirror = readFile(dir.file("Progress.txt"));
    EXPECT_EQ(mirror, result.output.substr(0, result.output.size() - sizeof kMessage22 + 1));
}

// A selection file that ends in a count of 0: the third step has no gene to
// train on and finds no solution; the first two steps' files remain.
TEST(TrainerFailures, NoSolutionInTheThirdStepKeepsEarlierSteps)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    writeFile(dir.file("counts.txt"), "25\n0\n20\n");
    const auto result =
        runProgram(KESTRANE_BIN, {"expression.txt", "index.txt", "-user", "counts.txt"}, dir.path());
    EXPECT_EQ(result.status, 22);
    expectOpenBarThenMessage(result.output, kMessage22);
    EXPECT_EQ(listFiles(dir.path()),
              withInputs({"20g.genes", "20g.model", "20g.sort", "25g.genes", "25g.model",
                          "25g.sort", "Progress.txt", "counts.txt"}));
    const std::string mirror = readFile(dir.file("Progress.txt"));
    EXPECT_EQ(mirror, result.output.substr(0, result.output.size() - sizeof kMessage22 + 1));
}

// A failure in the third step keeps every file of the first two steps.
TEST(TrainerFailures, FailureInTheThirdStepKeepsEarlierSteps)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    ASSERT_EQ(mkdir(dir.file("10g.model").c_str(), 0700), 0);  // the model cannot be created
    const auto result = runProgram(KESTRANE_BIN, {"expression.txt", "index.txt"}, dir.path());
    EXPECT_EQ(result.status, 19);
    expectOpenBarThenMessage(result.output, kMessage19);
    EXPECT_EQ(listFiles(dir.path()),
              withInputs({"10g.model", "20g.genes", "20g.model", "20g.sort", "25g.genes",
                          "25g.model", "25g.sort", "Progress.txt"}));
    EXPECT_TRUE(fileExists(dir.file("Progress.txt")));
}

}  // namespace
