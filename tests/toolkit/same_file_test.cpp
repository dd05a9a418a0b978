#include "same_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

struct Case {
    const char* a;
    const char* b;
    bool same;
};

// Inside a scratch folder holding the file "a", its hard link "hard", a
// link "soft" to it, an empty folder "sub", the links "dangling" -> "new"
// and "sub/up" -> "../new" (both pointing at a name that does not exist),
// and "sub/near" -> "new" (sub/new, not new).
TEST(SameFile, ComparesFilesHoweverThePathIsWritten)
{
    ScratchDir scratch(true);
    writeFile("a", "data\n");
    writeFile("b", "data\n");
    ASSERT_EQ(link("a", "hard"), 0);
    ASSERT_EQ(symlink("a", "soft"), 0);
    ASSERT_EQ(mkdir("sub", 0700), 0);
    ASSERT_EQ(symlink("new", "dangling"), 0);
    ASSERT_EQ(symlink("../new", "sub/up"), 0);
    ASSERT_EQ(symlink("new", "sub/near"), 0);
    const std::string absoluteA = scratch.file("a");
    const std::string absoluteNew = scratch.file("new");

    const Case cases[] = {
        // Existing files: one device and inode.
        {"a", "a", true},
        {"a", "./a", true},
        {"a", "sub/../a", true},
        {"a", absoluteA.c_str(), true},
        {"a", "hard", true},
        {"soft", "a", true},
        {"a", "b", false},  // same bytes, another file
        {"sub", "sub/.", true},
        // Neither exists: the same name in the same folder.
        {"new", "new", true},
        {"new", "./new", true},
        {"new", "sub/../new", true},
        {"new", absoluteNew.c_str(), true},
        {"new", "other", false},
        {"new", "sub/new", false},
        {"dangling", "new", true},
        {"sub/up", "new", true},
        {"sub/near", "new", false},
        {"sub/near", "sub/new", true},
        // One exists, the other does not.
        {"a", "new", false},
        {"new", "a", false},
        // Paths that could not be created at all.
        {"nofolder/new", "nofolder/new", false},
        {"a/new", "a/new", false},
        {"new/", "new/", false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_FALSE(sameFile(nullptr, "a"));
    EXPECT_FALSE(sameFile("a", nullptr));
}

TEST(SameFile, LinksThatLoopNameNoFile)
{
    ScratchDir scratch(true);
    ASSERT_EQ(symlink("loop2", "loop1"), 0);
    ASSERT_EQ(symlink("loop1", "loop2"), 0);
    EXPECT_FALSE(sameFile("loop1", "loop1"));
    EXPECT_FALSE(sameFile("loop1", "loop2"));
}

TEST(SameFile, FileExistsFollowsLinks)
{
    ScratchDir scratch(true);
    writeFile("a", "x");
    ASSERT_EQ(symlink("a", "soft"), 0);
    ASSERT_EQ(symlink("none", "dangling"), 0);
    EXPECT_TRUE(fileExists("a"));
    EXPECT_TRUE(fileExists("soft"));
    EXPECT_FALSE(fileExists("dangling"));
    EXPECT_FALSE(fileExists("none"));
    EXPECT_FALSE(fileExists(nullptr));
}

}  // namespace
