// The prediction file on a disk that fills up: whole lines only.

#include "prediction_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::ScratchDir;

namespace {

// Three lines of 10, 9 and 12 bytes.
char kNameA[] = "sample a";
char kNameB[] = "sample b";
char kNameC[] = "sample cc";
char* const kNames[] = {kNameA, kNameB, kNameC};
const int kClasses[] = {1, -1, 0};
const char kWhole[] = "sample a\t1\nsample b\t-1\nsample cc\t0\n";

// Writes the file in a child whose files may not grow beyond `limit` bytes,
// as on a disk with that much room left: a write beyond it is taken only in
// part.  Returns the child's result.
int writeWithRoomFor(const std::string& path, rlim_t limit)
{
    return runInChild([&] {
               std::signal(SIGXFSZ, SIG_IGN);
               const rlimit room = {limit, limit};
               if (setrlimit(RLIMIT_FSIZE, &room) != 0)
                   _exit(99);
               _exit(writePredictionFile(path.c_str(), kNames, kClasses, 3));
           })
        .status;
}

TEST(PredictionFile, WritesOneLinePerSample)
{
    ScratchDir dir;
    const std::string path = dir.file("result.txt");
    EXPECT_EQ(writePredictionFile(path.c_str(), kNames, kClasses, 3), 0);
    EXPECT_EQ(readFile(path), kWhole);
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(writePredictionFile(path.c_str(), kNames, kClasses, 0), 0);
    EXPECT_EQ(readFile(path), "");
}

TEST(PredictionFile, AFullDiskLeavesWholeLinesOnly)
{
    const struct {
        rlim_t room;
        const char* kept;
    } cases[] = {
        {0, ""},
        {4, ""},                                  // inside the first line
        {11, "sample a\t1\n"},                    // right after it
        {15, "sample a\t1\n"},                    // inside the second
        {sizeof kWhole - 2, "sample a\t1\nsample b\t-1\n"},  // one byte short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        ScratchDir dir;
        const std::string path = dir.file("result.txt");
        EXPECT_EQ(writeWithRoomFor(path, c.room), 16);
        EXPECT_EQ(readFile(path), c.kept);
    }
    ScratchDir dir;
    EXPECT_EQ(writeWithRoomFor(dir.file("result.txt"), sizeof kWhole - 1), 0);
    EXPECT_EQ(readFile(dir.file("result.txt")), kWhole);
    // A device that takes nothing.
    EXPECT_EQ(writePredictionFile("/dev/full", kNames, kClasses, 3), 16);
}

TEST(PredictionFile, FileThatCannotBeCreated)
{
    ScratchDir dir;
    const std::string path = dir.file("absent/result.txt");
    EXPECT_EQ(writePredictionFile(path.c_str(), kNames, kClasses, 3), 19);
    EXPECT_FALSE(fileExists(path));
}

}  // namespace
