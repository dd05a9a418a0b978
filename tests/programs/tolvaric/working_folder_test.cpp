// Tolvaric shares its working folder with no other run, and never writes its
// statistics into a file that the run deletes, nor over a file it reads.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::HeldFolderLock;
using testing_support::kFolderInUseMessage;
using testing_support::kReplacesNamedFileMessage;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::snapshotFolder;
using testing_support::writeFile;
using testing_support::writeFourSampleSet;

namespace {

TEST(TolvaricWorkingFolder, ASecondRunRefusesAndLeavesTheFirstRunsFilesAlone)
{
    ScratchDir dir;
    writeFourSampleSet(dir);
    ASSERT_EQ(mkdir(dir.file("LeaveOut_P1").c_str(), 0700), 0);
    writeFile(dir.file("LeaveOut_P1/errors.note"), "#Genes\t#Err\tFP\tFN\tSVM Value\n");
    writeFile(dir.file("Progress.txt"), "Progress:\n");
    const std::vector<std::string> before = snapshotFolder(dir.path());
    {
        HeldFolderLock firstRun(dir.path());
        const auto second = runProgram(TOLVARIC_BIN, {"data.txt", "labels.idx", "stats.txt"},
                                       dir.path());
        EXPECT_EQ(second.status, 40);
        EXPECT_EQ(second.output, kFolderInUseMessage);
        EXPECT_EQ(snapshotFolder(dir.path()), before);
    }
}

struct StatCase {
    const char* what;
    const char* existing;  // a file put in place first under this name ("" for none)
    std::vector<std::string> words;
};

TEST(TolvaricWorkingFolder, RefusesAStatisticsFileOrInputThatTheRunReplaces)
{
    const StatCase cases[] = {
        {"statistics into Progress.txt", "", {"data.txt", "labels.idx", "Progress.txt"}},
        {"statistics into ./Progress.txt", "", {"data.txt", "labels.idx", "./Progress.txt"}},
        {"statistics into a leftover Progress.txt", "Progress.txt",
         {"data.txt", "labels.idx", "Progress.txt"}},
        {"statistics over the expression file", "", {"data.txt", "labels.idx", "./data.txt"}},
        {"statistics over the selection file", "counts.sel",
         {"data.txt", "labels.idx", "counts.sel", "-user", "counts.sel"}},
        {"index file named Progress.txt", "", {"data.txt", "Progress.txt", "stats.txt"}},
    };
    for (const StatCase& c : cases) {
        ScratchDir dir;
        writeFourSampleSet(dir);
        if (*c.existing != '\0')
            writeFile(dir.file(c.existing), "3\n2\n");
        if (c.words[1] == "Progress.txt") {
            ASSERT_EQ(std::rename(dir.file("labels.idx").c_str(), dir.file("Progress.txt").c_str()),
                      0);
        }
        const std::vector<std::string> before = snapshotFolder(dir.path());
        const auto result = runProgram(TOLVARIC_BIN, c.words, dir.path());
        EXPECT_EQ(result.status, 41) << c.what;
        EXPECT_EQ(result.output, kReplacesNamedFileMessage) << c.what;
        EXPECT_EQ(snapshotFolder(dir.path()), before) << c.what;
    }
}

}  // namespace
