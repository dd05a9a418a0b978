// The programs read and print numbers the same way whatever locale the
// environment names: a run under a comma-decimal locale writes the same
// bytes as one under the "C" locale.  Numbers on the command line ("-ratio
// 0.3", "-divbyn 2.5"), in the expression file and in every output file are
// all involved.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

using testing_support::listFiles;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;

namespace {

const std::string kExpression = std::string(EXAMPLES_DIR) + "/expression.txt";
const std::string kIndex = std::string(EXAMPLES_DIR) + "/index.txt";

// The first installed locale that writes a decimal comma, or "".
std::string commaDecimalLocale()
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",") {
            found = name;
            break;
        }
    }
    std::setlocale(LC_ALL, previous.c_str());
    return found;
}

// LC_ALL set to a value for the lifetime of the object (the programs run as
// children and inherit it), then put back as it was.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const std::string& locale)
    {
        if (const char* value = std::getenv("LC_ALL")) {
            hadValue_ = true;
            previous_ = value;
        }
        setenv("LC_ALL", locale.c_str(), 1);
    }
    ~LocaleEnvironment()
    {
        if (hadValue_)
            setenv("LC_ALL", previous_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    bool hadValue_ = false;
    std::string previous_;
};

struct ProgramRun {
    const char* name;
    std::string program;
    std::vector<std::string> args;
};

// Everything a run leaves: its standard output, exit status and every file
// of its working folder and of the folders in it (Tolvaric's case folders).
struct Outcome {
    testing_support::RunResult result;
    std::vector<std::pair<std::string, std::string>> files;
};

void collect(const std::string& dir, const std::string& prefix, Outcome& outcome)
{
    for (const std::string& name : listFiles(dir)) {
        const std::string path = dir + "/" + name;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            collect(path, prefix + name + "/", outcome);
        else
            outcome.files.emplace_back(prefix + name, readFile(path));
    }
}

Outcome runUnder(const std::string& locale, const ProgramRun& run)
{
    ScratchDir dir;
    Outcome outcome;
    {
        LocaleEnvironment environment(locale);
        outcome.result = runProgram(run.program, run.args, dir.path());
    }
    collect(dir.path(), "", outcome);
    return outcome;
}

class LocaleIndependence : public ::testing::Test {
protected:
    void SetUp() override
    {
        locale_ = commaDecimalLocale();
        if (locale_.empty())
            GTEST_SKIP() << "no comma-decimal locale (de_DE.UTF-8 or fr_FR.UTF-8) is installed; "
                            "generate one with locale-gen or localedef to run this test";
    }

    void expectSameOutput(const std::vector<ProgramRun>& runs)
    {
        for (const ProgramRun& run : runs) {
            SCOPED_TRACE(run.name);
            const Outcome plain = runUnder("C", run);
            const Outcome comma = runUnder(locale_, run);
            ASSERT_EQ(plain.result.status, 0) << plain.result.output;
            EXPECT_EQ(comma.result.status, 0);
            EXPECT_EQ(comma.result.output, plain.result.output);
            ASSERT_FALSE(plain.files.empty());
            ASSERT_EQ(comma.files.size(), plain.files.size());
            for (std::size_t k = 0; k < plain.files.size(); ++k) {
                EXPECT_EQ(comma.files[k].first, plain.files[k].first);
                EXPECT_TRUE(comma.files[k].second == plain.files[k].second)
                    << plain.files[k].first << " differs under " << locale_;
            }
        }
    }

    std::string locale_;
};

TEST_F(LocaleIndependence, KestraneWritesTheSameFilesUnderACommaDecimalLocale)
{
    expectSameOutput({
        {"fixed", KESTRANE_BIN, {kExpression, kIndex}},
        {"ratio 0.3", KESTRANE_BIN, {kExpression, kIndex, "-ratio", "0.3"}},
        {"divbyn 2.5", KESTRANE_BIN, {kExpression, kIndex, "-divbyn", "2.5"}},
    });
}

TEST_F(LocaleIndependence, ValidationAndPredictionWriteTheSameFilesUnderACommaDecimalLocale)
{
    // A model to predict with, written under the "C" locale.
    ScratchDir models;
    ASSERT_EQ(runProgram(KESTRANE_BIN, {kExpression, kIndex, "-divbyn", "10"}, models.path()).status,
              0);
    expectSameOutput({
        {"tolvaric divbyn 4.5", TOLVARIC_BIN, {kExpression, kIndex, "stats.txt", "-divbyn", "4.5"}},
        {"brindlow divbyn 4.5", BRINDLOW_BIN,
         {kExpression, kIndex, "perms.txt", "1", "-seed", "17", "-divbyn", "4.5"}},
        {"osmery", OSMERY_BIN, {models.file("150g.model"), kExpression, "result.txt"}},
    });
}

}  // namespace
