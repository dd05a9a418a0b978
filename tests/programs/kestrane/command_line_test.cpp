// Kestrane's command line: the parser's codes and settings, the usage text,
// and what the real program does with each kind of command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedules.h"
#include "small_data_set.h"
#include "test_support.h"
#include "trainer_command_line.h"

using testing_support::listFiles;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::usageAfterMessage13;

namespace {

const char kMessage5[] = "\n    Error! Gene Exclusion filter : Invalid or Missing parameter.\n";
const char kMessage6[] = "\n    Error! Sample threashold filter : Invalid or Missing parameter.\n";

// One command line and the outputs expected from the parser, including those it leaves behind when
// it returns an error code.
struct ParseCase {
    std::vector<std::string> words;  // after the program name
    int code;
    int algorithm;
    float parameter;
    // Null means that the parser must leave the selection file pointer null.
    const char* selectionFile;
};

// Calls the parser on construction and keeps both its outputs and the words they point into. The
// path pointers refer to storage_, so they may be used only while this object lives.
class ParsedCommandLine {
public:
    explicit ParsedCommandLine(const std::vector<std::string>& words) : storage_(words)
    {
        // The program name takes index 0, as in main, so the first word of a case becomes argument
        // 1. The insertion has to come before any pointer is taken, because it moves the strings.
        storage_.insert(storage_.begin(), "kestrane");
        for (std::string& word : storage_)
            argv_.push_back(&word[0]);
        // The closing null mirrors main's argv and is not counted: two words give a count of 3 and
        // four entries in argv_.
        argv_.push_back(nullptr);
        code = parseTrainerCommandLine(static_cast<int>(storage_.size()), argv_.data(), &inputFile,
                                       &indexFile, &algorithm, &selectionFile, &parameter);
    }
    // Index 0 is the program name, and the index one past the last word gives the closing null.
    char* argument(int i) { return argv_[static_cast<std::size_t>(i)]; }

    // Starts at a value that no case expects, so it cannot pass for a parser result. The outputs
    // below start at the defaults that a case sees when the parser does not set them.
    int code = -1;
    char* inputFile = nullptr;
    char* indexFile = nullptr;
    SelectionAlgorithm algorithm = Fixed;
    char* selectionFile = nullptr;
    float parameter = 0.0f;

private:
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
};

TEST(TrainerCommandLine, CodesAndSettings)
{
    // An unknown first option word, including "-RATIO" in capitals, is accepted and leaves the
    // defaults. A known option sets the algorithm even when its value is missing (5) or refused
    // (6), and the parameter then stays 0. Number checking is particular: "+0.5" and "2,5" are
    // refused, "1e-1" is read as 0.1, and "0.5-1" is accepted but yields 0.5. The parser sets no
    // lower limit, as "-2" passes.
    const ParseCase cases[] = {
        {{}, 13, Fixed, 0.0f, nullptr},
        {{"in.txt"}, 13, Fixed, 0.0f, nullptr},
        {{"in.txt", "idx.txt"}, 0, Fixed, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-fixed", "more", "words"}, 0, Fixed, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-RATIO", "0.5"}, 0, Fixed, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "whatever", "0.5x"}, 0, Fixed, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-ratio"}, 5, Ratio, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", "0.5x"}, 6, Ratio, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", "+0.5"}, 6, Ratio, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", "1e-1"}, 0, Ratio, 0.1f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", "0.5-1"}, 0, Ratio, 0.5f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", "."}, 0, Ratio, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-ratio", ""}, 0, Ratio, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-divbyn"}, 5, DivByN, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-divbyn", "2,5"}, 6, DivByN, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-divbyn", "-2"}, 0, DivByN, -2.0f, nullptr},
        {{"in.txt", "idx.txt", "-divbyn", " 2.5", "extra"}, 0, DivByN, 2.5f, nullptr},
        {{"in.txt", "idx.txt", "-user"}, 5, User, 0.0f, nullptr},
        {{"in.txt", "idx.txt", "-user", "counts.txt"}, 0, User, 0.0f, "counts.txt"},
    };
    for (const ParseCase& c : cases) {
        // The brackets make blanks inside a word visible in a failure report, as in "[ 2.5]".
        std::string label;
        for (const std::string& word : c.words)
            label += "[" + word + "] ";
        SCOPED_TRACE(label);
        ParsedCommandLine parsed(c.words);
        EXPECT_EQ(parsed.code, c.code);
        EXPECT_EQ(parsed.algorithm, c.algorithm);
        // The comparison is exact, so "1e-1" must give the very float that the literal 0.1f does.
        EXPECT_EQ(parsed.parameter, c.parameter);
        if (c.selectionFile == nullptr)
            EXPECT_EQ(parsed.selectionFile, nullptr);
        else
            EXPECT_STREQ(parsed.selectionFile, c.selectionFile);
        // With no words at all argv_ has just two entries, so argument(2) would lie outside it.
        if (c.words.size() >= 2) {
            // The paths are the arguments themselves, not copies.
            EXPECT_EQ(parsed.inputFile, parsed.argument(1));
            EXPECT_EQ(parsed.indexFile, parsed.argument(2));
        }
    }
}

TEST(TrainerCommandLine, MissingBaseArgumentsPrintMessageAndUsage)
{
    // Covers both ways of falling short of the two required paths. The folder starts empty and
    // must still be empty after the run.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, std::vector<std::string>{"in.txt"}}) {
        ScratchDir dir;
        const auto result = runProgram(KESTRANE_BIN, words, dir.path());
        EXPECT_EQ(result.status, 13);
        EXPECT_EQ(result.output, usageAfterMessage13("kestrane"));
        EXPECT_TRUE(listFiles(dir.path()).empty());
    }
}

// The inputs are put in place first, so the option is the only thing wrong. Finding exactly those
// two files afterwards shows that the run ended before it wrote a model, a gene list or
// Progress.txt.
TEST(TrainerCommandLine, OptionErrorsEndTheRunBeforeAnyFile)
{
    struct Case {
        std::vector<std::string> option;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"-ratio"}, 5, kMessage5},
        {{"-divbyn"}, 5, kMessage5},
        {{"-user"}, 5, kMessage5},
        {{"-ratio", "0.5x"}, 6, kMessage6},
        {{"-divbyn", "0x10"}, 6, kMessage6},
    };
    for (const Case& c : cases) {
        // Some cases have a single word, so the second is read only if it exists.
        SCOPED_TRACE(c.option[0] + " " + (c.option.size() > 1 ? c.option[1] : ""));
        ScratchDir dir;
        small_data_set::write(dir.path());
        std::vector<std::string> words = {"expression.txt", "index.txt"};
        words.insert(words.end(), c.option.begin(), c.option.end());
        const auto result = runProgram(KESTRANE_BIN, words, dir.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.message);
        EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"expression.txt", "index.txt"}));
    }
}

// Words that are not options, and words after "-fixed", leave the default
// fixed schedule: 25 genes give the steps 25, 20, 10 and 5.
TEST(TrainerCommandLine, IgnoredWordsLeaveTheFixedSchedule)
{
    // Four steps with three files each, plus the two inputs, make 14 names. They stand in
    // character order, which puts "5g" after "25g", because the lists are compared element by
    // element. Progress.txt is not among them, so a successful run must not leave it behind.
    const std::vector<std::string> expected = {
        "10g.genes", "10g.model", "10g.sort", "20g.genes", "20g.model", "20g.sort",
        "25g.genes", "25g.model", "25g.sort", "5g.genes",  "5g.model",  "5g.sort",
        "expression.txt", "index.txt"};
    // "-ratio9" shows that an option must match as a whole word, not by its beginning. The "-user"
    // after it has no file name, yet causes no error, because only the first word after the two
    // paths selects the schedule.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"-RATIO", "0.5"}, std::vector<std::string>{"-fixed", "-ratio", "x"},
          std::vector<std::string>{"-ratio9", "-user"}}) {
        SCOPED_TRACE(extra[0]);
        ScratchDir dir;
        small_data_set::write(dir.path());
        std::vector<std::string> words = {"expression.txt", "index.txt"};
        words.insert(words.end(), extra.begin(), extra.end());
        const auto result = runProgram(KESTRANE_BIN, words, dir.path());
        // The program's output is added to the report, since its message tells why a run failed.
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(listFiles(dir.path()), expected);
    }
}

}  // namespace
