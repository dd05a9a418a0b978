// Kestrane shares its working folder with no other run, and never replaces
// a file that it was given to read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "small_data_set.h"
#include "test_support.h"

using testing_support::HeldFolderLock;
using testing_support::kFolderInUseMessage;
using testing_support::kReplacesNamedFileMessage;
using testing_support::kFullProgressBar;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::snapshotFolder;
using testing_support::writeFile;

namespace {


// A folder holding inputs and the traces of an unfinished run is snapshotted, then locked as a
// running Kestrane would lock it. Each refused run must leave that snapshot unchanged, and once
// the lock is gone the same folder must serve a normal run.
TEST(KestraneWorkingFolder, ASecondRunRefusesAndLeavesTheFirstRunsFilesAlone)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    // What a first run has written so far: its bar mirror and a step.
    writeFile(dir.file("Progress.txt"), "Progress:\n");
    writeFile(dir.file("25g.model"), "model of the first run\n");
    writeFile(dir.file("25g.genes"), "\tWeigths\n");
    const std::vector<std::string> before = snapshotFolder(dir.path());
    {
        // The lock lives only for this block, because the run after it expects status 0 and so
        // needs the folder free again.
        HeldFolderLock firstRun(dir.path());
        // Both schedules start at the set's 25 genes, so either run would write over the 25g files
        // above if it were let through.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"expression.txt", "index.txt"},
              std::vector<std::string>{"expression.txt", "index.txt", "-divbyn", "2"}}) {
            const auto second = runProgram(KESTRANE_BIN, words, dir.path());
            EXPECT_EQ(second.status, 40);
            EXPECT_EQ(second.output, kFolderInUseMessage);
            EXPECT_EQ(snapshotFolder(dir.path()), before);
        }
        // A command line that cannot be read is still told so first.
        const auto usage = runProgram(KESTRANE_BIN, {"expression.txt"}, dir.path());
        EXPECT_EQ(usage.status, 13);
    }
    // Progress.txt and the 25g files still lie here, so this also shows that leftovers alone,
    // without a lock, do not stop a run.
    const auto alone = runProgram(KESTRANE_BIN, {"expression.txt", "index.txt"}, dir.path());
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.output, kFullProgressBar);
}

// Cases are filled in by position, and the new name comes before the old one; swapping the two
// strings would still compile.
struct InputCase {
    const char* what;
    const char* renamedTo;  // the name under which one input is stored
    const char* renamed;    // which input: expression.txt, index.txt or counts.txt
    std::vector<std::string> words;
};

// The gene counts of the selection file are 25, 10 and 5.
TEST(KestraneWorkingFolder, AnInputThatTheRunWouldReplaceIsRefusedAndKept)
{
    // Progress.txt clashes under any schedule, while 10g.model and 5g.sort clash only because 10
    // and 5 are among the counts. The ./ spelling shows that comparing the argument's text with
    // the output name would not be enough.
    const InputCase cases[] = {
        {"expression file named Progress.txt", "Progress.txt", "expression.txt",
         {"Progress.txt", "index.txt"}},
        {"index file reached as ./Progress.txt", "Progress.txt", "index.txt",
         {"expression.txt", "./Progress.txt"}},
        {"index file named after a step's model", "10g.model", "index.txt",
         {"expression.txt", "10g.model", "-user", "counts.txt"}},
        {"selection file named after a step's ranking", "5g.sort", "counts.txt",
         {"expression.txt", "index.txt", "-user", "5g.sort"}},
    };
    for (const InputCase& c : cases) {
        ScratchDir dir;
        small_data_set::write(dir.path());
        writeFile(dir.file("counts.txt"), "10\n25\n5\n");
        // The snapshot has to follow this rename, or the renaming itself would show up as a
        // change.
        ASSERT_EQ(std::rename(dir.file(c.renamed).c_str(), dir.file(c.renamedTo).c_str()), 0);
        const std::vector<std::string> before = snapshotFolder(dir.path());
        const auto result = runProgram(KESTRANE_BIN, c.words, dir.path());
        EXPECT_EQ(result.status, 41) << c.what;
        EXPECT_EQ(result.output, kReplacesNamedFileMessage) << c.what;
        EXPECT_EQ(snapshotFolder(dir.path()), before) << c.what;
    }
}

// The counterpart of the refusals above: with counts 25 and 5 no step writes 10g.genes, so an
// index file of that name must be accepted. A check that refused every name shaped like a step
// file would fail here.
TEST(KestraneWorkingFolder, AStepFileOfACountTheScheduleLacksIsNoClash)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    writeFile(dir.file("counts.txt"), "25\n5\n");
    ASSERT_EQ(std::rename(dir.file("index.txt").c_str(), dir.file("10g.genes").c_str()), 0);
    const std::string labels = readFile(dir.file("10g.genes"));
    const auto result = runProgram(KESTRANE_BIN,
                                   {"expression.txt", "10g.genes", "-user", "counts.txt"},
                                   dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(dir.file("10g.genes")), labels);
    // The last step's ranking shows that the run got to its end, so the labels were not kept
    // merely because it stopped early.
    EXPECT_TRUE(testing_support::fileExists(dir.file("5g.sort")));
}

}  // namespace
