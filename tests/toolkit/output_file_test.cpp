#include "output_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::fileMode;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

TEST(OutputFile, CreatesOwnerOnlyFilesAndTruncates)
{
    ScratchDir scratch;
    std::string path = scratch.file("errors.note");
    writeFile(path, "old contents, longer than the new ones\n");
    chmod(path.c_str(), 0644);
    int fd = createOutputFile(path.c_str());
    ASSERT_GT(fd, 0);
    EXPECT_EQ(writeFormattedLine(fd, "%d\t%s\n", 7, "x"), 0);
    close(fd);
    EXPECT_EQ(readFile(path), "7\tx\n");

    std::string fresh = scratch.file("fresh");
    fd = createOutputFile(fresh.c_str());
    ASSERT_GT(fd, 0);
    close(fd);
    EXPECT_EQ(fileMode(fresh), 0600);
    EXPECT_EQ(createOutputFile(scratch.file("missing/file").c_str()), -1);
}

// On a sequenced-packet socket every write arrives as one message, which
// shows how many writes a line took.
std::vector<std::string> messagesAfter(int receiver)
{
    std::vector<std::string> messages;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = recv(receiver, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0)
            break;
        messages.emplace_back(buffer.data(), static_cast<std::size_t>(got));
    }
    return messages;
}

TEST(OutputFile, EveryLineIsOneWrite)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    std::string longText(20000, 'g');
    EXPECT_EQ(writeFormattedLine(pair[0], "%s\t%lf\n", "short", 0.5), 0);
    EXPECT_EQ(writeFormattedLine(pair[0], "%s\t%d\n", longText.c_str(), 3), 0);
    LineBuffer line;
    ASSERT_TRUE(line.append("%s", longText.c_str()));
    ASSERT_TRUE(line.append("\t%lf", -1.25));
    ASSERT_TRUE(line.append("\n"));
    EXPECT_EQ(line.writeTo(pair[0]), 0);
    EXPECT_EQ(messagesAfter(pair[1]),
              (std::vector<std::string>{"short\t0.500000\n", longText + "\t3\n",
                                        longText + "\t-1.250000\n"}));
    close(pair[0]);
    close(pair[1]);
}

// Where written bytes may be on their way already, a batch sends every line
// alone; on a file it gathers them.
TEST(OutputFile, BatchesGatherLinesOnFilesOnly)
{
    const std::vector<std::string> lines = {"\tWeigths\n", "g1\t0.500000\n",
                                            std::string(70000, 'g') + "\t1.000000\n", "g3\t2\n"};
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    int sendBuffer = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    {
        LineBatch batch(pair[0]);
        for (const std::string& line : lines) {
            ASSERT_TRUE(batch.line().appendBytes(line.data(), line.size()));
            ASSERT_EQ(batch.endLine(), 0);
        }
        EXPECT_EQ(batch.flush(), 0);
    }
    std::vector<std::string> received;
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = recv(pair[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0)
            break;
        received.emplace_back(buffer.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received, lines);
    close(pair[0]);
    close(pair[1]);

    ScratchDir scratch;
    const std::string path = scratch.file("table");
    int fd = createOutputFile(path.c_str());
    ASSERT_GT(fd, 0);
    std::string expected;
    {
        LineBatch batch(fd);
        for (int round = 0; round < 3; ++round) {
            for (const std::string& line : lines) {
                ASSERT_TRUE(batch.line().appendBytes(line.data(), line.size()));
                ASSERT_EQ(batch.endLine(), 0);
                expected += line;
            }
        }
        EXPECT_EQ(batch.flush(), 0);
    }
    close(fd);
    EXPECT_EQ(readFile(path), expected);
}

// A table that has to stop part-way (memory ran out while a line was being
// built) keeps the whole lines before that line and nothing of it.
TEST(OutputFile, AnAbandonedLineLeavesTheWholeLinesBeforeIt)
{
    ScratchDir scratch;
    const std::string path = scratch.file("table");
    int fd = createOutputFile(path.c_str());
    ASSERT_GT(fd, 0);
    {
        LineBatch batch(fd);
        ASSERT_TRUE(batch.line().appendBytes("a\t1\n", 4));
        ASSERT_EQ(batch.endLine(), 0);
        ASSERT_TRUE(batch.line().appendBytes("b\t2\n", 4));
        ASSERT_EQ(batch.endLine(), 0);
        ASSERT_TRUE(batch.line().appendBytes("c\t", 2));
        EXPECT_EQ(batch.flushWholeLines(), 0);
        EXPECT_EQ(batch.flush(), 0);
    }
    close(fd);
    EXPECT_EQ(readFile(path), "a\t1\nb\t2\n");
}

TEST(OutputFile, ShortWritesGive16)
{
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GT(full, 0);
    EXPECT_EQ(writeFormattedLine(full, "%d\n", 1), 16);
    close(full);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(writeFormattedLine(pipeEnds[0], "%d\n", 1), 16);  // the read end
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
