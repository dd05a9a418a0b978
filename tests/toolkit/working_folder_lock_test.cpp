#include "working_folder_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace {

using testing_support::listFiles;
using testing_support::runInChild;
using testing_support::ScratchDir;
using testing_support::writeFile;

// The lock belongs to the process that takes it, so every attempt runs in a
// child of its own; the child's exit status is lockFolder's result.
int lockInChild(const std::string& path)
{
    return runInChild([&path] { _exit(lockFolder(path.c_str())); }).status;
}

TEST(WorkingFolderLock, AFreeFolderIsLockedWithoutAnyFile)
{
    ScratchDir scratch;
    EXPECT_EQ(lockInChild(scratch.path()), 0);
    EXPECT_TRUE(listFiles(scratch.path()).empty());
}

TEST(WorkingFolderLock, AHeldFolderIsRefusedUntilItsHolderLetsGo)
{
    ScratchDir scratch;
    const int holder = open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lockInChild(scratch.path()), kWorkingFolderInUse);
    // Another spelling of the same folder is the same folder.
    EXPECT_EQ(lockInChild(scratch.path() + "/."), kWorkingFolderInUse);
    close(holder);
    EXPECT_EQ(lockInChild(scratch.path()), 0);
}

TEST(WorkingFolderLock, HeldUntilTheProcessEndsAndOnlyOncePerProcess)
{
    ScratchDir scratch;
    const testing_support::RunResult twice = runInChild([&scratch] {
        const int first = lockFolder(scratch.path().c_str());
        const int second = lockFolder(scratch.path().c_str());
        _exit(first == 0 && second == kWorkingFolderInUse ? 0 : 1);
    });
    EXPECT_EQ(twice.status, 0);
    // The child has ended, and with it its lock.
    EXPECT_EQ(lockInChild(scratch.path()), 0);
}

TEST(WorkingFolderLock, AFolderThatCannotBeOpenedGoesUnguarded)
{
    ScratchDir scratch;
    writeFile(scratch.file("plain"), "x\n");
    for (const std::string& path : {scratch.file("missing"), scratch.file("plain")})
        EXPECT_EQ(lockInChild(path), 0) << path;
}

// With standard input closed, the run's first file must still land on
// descriptor 0 (where the programs count it as not created), as it did
// before the lock existed.
TEST(WorkingFolderLock, LeavesTheStandardDescriptorsFree)
{
    ScratchDir scratch;
    const testing_support::RunResult run = runInChild([&scratch] {
        close(STDIN_FILENO);
        if (lockFolder(scratch.path().c_str()) != 0)
            _exit(90);
        _exit(open("/dev/null", O_RDONLY) == STDIN_FILENO ? 0 : 91);
    });
    EXPECT_EQ(run.status, 0);
}

}  // namespace
