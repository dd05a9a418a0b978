// Brindlow shares its working folder with no other run, and never writes its
// statistics into a file that the run deletes, nor over a file it reads.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
using testing_support::HeldFolderLock;
using testing_support::kFolderInUseMessage;
using testing_support::kReplacesNamedFileMessage;
using testing_support::kFullProgressBar;
using testing_support::listFiles;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::snapshotFolder;
using testing_support::startProgram;
using testing_support::writeFile;
using testing_support::writeFourSampleSet;

namespace {

TEST(BrindlowWorkingFolder, ASecondRunRefusesAndLeavesTheFirstRunsFilesAlone)
{
    ScratchDir dir;
    writeFourSampleSet(dir);
    writeFile(dir.file("perms.txt"), "Seed : 7\n\nPermutation : 0\n");
    writeFile(dir.file("permute.model"), "model of the first run\n");
    writeFile(dir.file("Progress.txt"), "Progress:\n");
    const std::vector<std::string> before = snapshotFolder(dir.path());
    {
        HeldFolderLock firstRun(dir.path());
        const auto second = runProgram(
            BRINDLOW_BIN, {"data.txt", "labels.idx", "other.txt", "1", "-seed", "7"}, dir.path());
        EXPECT_EQ(second.status, 40);
        EXPECT_EQ(second.output, kFolderInUseMessage);
        EXPECT_EQ(snapshotFolder(dir.path()), before);
    }
}

// Ends a started run however the test ends.
struct StartedRun {
    pid_t pid;
    ~StartedRun()
    {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

// A real first run: a Brindlow run of many permutations holds the folder
// while the other three programs try it; once it has ended the folder is
// free again.
TEST(BrindlowWorkingFolder, ARunningRunKeepsEveryOtherTrainingRunOut)
{
    ScratchDir dir;
    writeFourSampleSet(dir);
    {
        StartedRun first{startProgram(
            BRINDLOW_BIN, {"data.txt", "labels.idx", "perms.txt", "100000000", "-seed", "3"},
            dir.path())};
        // Its bar mirror shows that it has passed the point where it locks.
        for (int wait = 0; wait < 600 && !fileExists(dir.file("Progress.txt")); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fileExists(dir.file("Progress.txt")));
        const std::vector<std::string> firstRunsFiles = {"Progress.txt", "data.txt",
                                                         "labels.idx", "perms.txt"};
        const std::vector<std::pair<const char*, std::vector<std::string>>> others = {
            {KESTRANE_BIN, {"data.txt", "labels.idx"}},
            {TOLVARIC_BIN, {"data.txt", "labels.idx", "stats.txt"}},
            {BRINDLOW_BIN, {"data.txt", "labels.idx", "perms.txt", "1", "-seed", "3"}},
        };
        for (const auto& other : others) {
            const auto second = runProgram(other.first, other.second, dir.path());
            EXPECT_EQ(second.status, 40) << other.first;
            EXPECT_EQ(second.output, kFolderInUseMessage) << other.first;
            // permute.model comes and goes with each training of the first run.
            std::vector<std::string> names = listFiles(dir.path());
            names.erase(std::remove(names.begin(), names.end(), "permute.model"), names.end());
            EXPECT_EQ(names, firstRunsFiles) << other.first;
        }
    }
    const auto after = runProgram(KESTRANE_BIN, {"data.txt", "labels.idx"}, dir.path());
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.output, kFullProgressBar);
}

struct StatCase {
    const char* what;
    const char* existing;  // a file put in place first under this name ("" for none)
    const char* renamed;   // the index file stored under this name ("" to leave it)
    std::vector<std::string> words;
};

TEST(BrindlowWorkingFolder, RefusesAStatisticsFileOrInputThatTheRunReplaces)
{
    const StatCase cases[] = {
        {"statistics into Progress.txt", "", "", {"data.txt", "labels.idx", "Progress.txt", "1"}},
        {"statistics into permute.model", "", "",
         {"data.txt", "labels.idx", "permute.model", "1"}},
        {"statistics into a leftover ./permute.model", "permute.model", "",
         {"data.txt", "labels.idx", "./permute.model", "1"}},
        {"statistics over the index file", "", "", {"data.txt", "labels.idx", "labels.idx", "1"}},
        {"statistics over the selection file", "counts.sel", "",
         {"data.txt", "labels.idx", "counts.sel", "1", "-user", "counts.sel"}},
        {"index file named Progress.txt", "", "Progress.txt",
         {"data.txt", "Progress.txt", "perms.txt", "1"}},
        {"index file named permute.model", "", "permute.model",
         {"data.txt", "permute.model", "perms.txt", "1"}},
    };
    for (const StatCase& c : cases) {
        ScratchDir dir;
        writeFourSampleSet(dir);
        if (*c.existing != '\0')
            writeFile(dir.file(c.existing), "3\n2\n");
        if (*c.renamed != '\0') {
            ASSERT_EQ(std::rename(dir.file("labels.idx").c_str(), dir.file(c.renamed).c_str()), 0);
        }
        const std::vector<std::string> before = snapshotFolder(dir.path());
        const auto result = runProgram(BRINDLOW_BIN, c.words, dir.path());
        EXPECT_EQ(result.status, 41) << c.what;
        EXPECT_EQ(result.output, kReplacesNamedFileMessage) << c.what;
        EXPECT_EQ(snapshotFolder(dir.path()), before) << c.what;
    }
}

}  // namespace
