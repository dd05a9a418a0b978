// Tolvaric shares its working folder with no other run, and never writes its
// statistics into a file that the run deletes, nor over a file it reads.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// The statistics are written after the last case: into a case folder that
// the run creates they would replace a case's log or gene table, or fail on
// the folder itself.  Folders are compared as files are, whether or not
// they exist yet; a blank of a sample name is an underscore in its folder's.
TEST(TolvaricWorkingFolder, RefusesAStatisticsFileInACaseFolder)
{
    const struct {
        const char* what;
        const char* statFile;
    } cases[] = {
        {"a case's log", "LeaveOut_P_1/errors.note"},
        {"a gene table, through ./", "./LeaveOut_N2/3g.genes"},
        {"a gene table, through sub/..", "sub/../LeaveOut_N1/3g.sort"},
        {"a case folder itself", "LeaveOut_P2"},
        {"a case folder itself, with a slash", "LeaveOut_P2/"},
        {"a link that points into a case folder", "into.lnk"},
        {"a file in a link to a case folder", "folder.lnk/stats.txt"},
        {"a case folder left by an earlier run", "LeaveOut_N1/stats.txt"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        writeFile(dir.file("data.txt"),
                  "Genes\tP 1\tP2\tN1\tN2\n"
                  "g1\t2\t1.5\t-1\t-2\n"
                  "g2\t1\t0.5\t-0.5\t-1\n"
                  "g3\t0.1\t-0.2\t0.3\t0\n");
        writeFile(dir.file("labels.idx"), "1\n1\n-1\n-1\n");
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
        ASSERT_EQ(symlink("LeaveOut_N1/errors.note", dir.file("into.lnk").c_str()), 0);
        ASSERT_EQ(symlink("LeaveOut_N2", dir.file("folder.lnk").c_str()), 0);
        if (std::string(c.statFile) == "LeaveOut_N1/stats.txt") {
            ASSERT_EQ(mkdir(dir.file("LeaveOut_N1").c_str(), 0700), 0);
        }
        const std::vector<std::string> before = snapshotFolder(dir.path());
        const auto result = runProgram(TOLVARIC_BIN, {"data.txt", "labels.idx", c.statFile},
                                       dir.path());
        EXPECT_EQ(result.status, 41) << c.what;
        EXPECT_EQ(result.output, kReplacesNamedFileMessage) << c.what;
        EXPECT_EQ(snapshotFolder(dir.path()), before) << c.what;
    }
    // A name beside the case folders is no clash.
    ScratchDir dir;
    writeFourSampleSet(dir);
    EXPECT_EQ(runProgram(TOLVARIC_BIN, {"data.txt", "labels.idx", "LeaveOut_P1.txt"}, dir.path())
                  .status,
              0);
}

}  // namespace
