// Osmery refuses a ResultFile that is its model or its expression file, by
// whatever path, before anything is written; the errors of the inputs
// themselves still come first.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

using testing_support::kReplacesNamedFileMessage;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::snapshotFolder;
using testing_support::writeFile;
using testing_support::writeFourSampleSet;

namespace {

const char kMessage18[] = "\n    Error! Cannot open input file.\n";
const char kMessage20[] = "\n    Error! The given intput datafile is currupted.\n";
const char kCannotOpenModel[] = "$ File error. Arg.\n\n";

// The worked linear model over three genes, and the four-sample set of
// three genes: "m.model" and "data.txt", with a hard link and symbolic links
// to each.
void writeInputs(const ScratchDir& dir)
{
    writeFourSampleSet(dir);
    writeFile(dir.file("m.model"),
              readFile(std::string(TEST_DATA_DIR) + "/engine/models/worked_linear.model"));
    ASSERT_EQ(link(dir.file("data.txt").c_str(), dir.file("hard link").c_str()), 0);
    ASSERT_EQ(symlink("m.model", dir.file("model link").c_str()), 0);
    ASSERT_EQ(symlink("data.txt", dir.file("data link").c_str()), 0);
}

TEST(PredictorReplacedFiles, AResultFileThatIsAnInputIsRefusedWith41)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"the expression file", {"m.model", "data.txt", "data.txt"}, 41, kReplacesNamedFileMessage},
        {"the expression file by another path", {"m.model", "data.txt", "./x/../data.txt"}, 41,
         kReplacesNamedFileMessage},
        {"a hard link to the expression file", {"m.model", "data.txt", "hard link"}, 41,
         kReplacesNamedFileMessage},
        {"a link to the expression file", {"m.model", "data.txt", "data link"}, 41,
         kReplacesNamedFileMessage},
        {"the model", {"m.model", "data.txt", "m.model"}, 41, kReplacesNamedFileMessage},
        {"a link to the model", {"m.model", "data.txt", "model link"}, 41,
         kReplacesNamedFileMessage},
        {"the model named by its link", {"model link", "data.txt", "m.model"}, 41,
         kReplacesNamedFileMessage},
        // The inputs' own errors come first, as before.
        {"expression file missing", {"m.model", "absent.txt", "m.model"}, 18, kMessage18},
        {"model missing", {"absent.model", "data.txt", "data.txt"}, 18, kCannotOpenModel},
        {"expression file corrupted", {"m.model", "header.txt", "header.txt"}, 20, kMessage20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeInputs(dir);
        ASSERT_EQ(mkdir(dir.file("x").c_str(), 0700), 0);
        writeFile(dir.file("header.txt"), "ID\tA\tB\tC\tD\n");
        const std::vector<std::string> before = snapshotFolder(dir.path());
        const auto result = runProgram(OSMERY_BIN, c.words, dir.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(snapshotFolder(dir.path()), before);
    }
}

// A ResultFile beside the inputs is written as before.
TEST(PredictorReplacedFiles, AResultFileOfItsOwnIsWritten)
{
    ScratchDir dir;
    writeInputs(dir);
    const auto result = runProgram(OSMERY_BIN, {"model link", "data link", "result.txt"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readFile(dir.file("result.txt")), "P1\t1\nP2\t1\nN1\t-1\nN2\t-1\n");
}

}  // namespace
