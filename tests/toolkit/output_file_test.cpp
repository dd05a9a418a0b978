/*
 * Checks how output files are opened and how lines reach them. Opening is tried on files, links,
 * pipes, sockets and devices, in a child process where it might block. Writing is observed through
 * sequenced-packet sockets, which keep each write apart, and through files, where the final bytes
 * count. A line is built in full before it is sent, and a batch must be flushed before its
 * descriptor is closed.
 */
#include "output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::fileMode;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::ScratchDir;
using testing_support::writeFile;

TEST(OutputFile, CreatesOwnerOnlyFilesAndTruncates)
{
    ScratchDir scratch;
    std::string path = scratch.file("errors.note");
    // The old text is longer than the 4 bytes written below, so a missing truncation would leave
    // part of it behind.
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
    // A missing folder is reported as -1, not by creating the folder.
    EXPECT_EQ(createOutputFile(scratch.file("missing/file").c_str()), -1);
}

// What createOutputFile makes of `path` (a name in a fresh folder, or an
// absolute path) after `prepare` has put something there, found in a child
// whose alarm ends an open that blocks: "refused", "blocked", or what the
// descriptor and the file then are.
std::string createOutcome(const std::function<void(const ScratchDir&)>& prepare,
                          const std::string& path)
{
    ScratchDir scratch;
    prepare(scratch);
    // An absolute path is used as it stands, which lets the device cases share this helper with
    // names in the scratch folder.
    const std::string target = path[0] == '/' ? path : scratch.file(path);
    const auto outcome = runInChild([&] {
        // If the open hangs, SIGALRM ends the child after ten seconds by its default action. The
        // parent reports any non-zero status as "blocked", so the test itself cannot hang.
        alarm(10);
        const int fd = createOutputFile(target.c_str());
        if (fd <= 0) {
            std::printf("refused");
            return;
        }
        // Reads the flag back from the descriptor, since one left non-blocking could make later
        // writes fail instead of wait.
        std::printf("%s", (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0 ? "non-blocking" : "blocking");
        if (writeFormattedLine(fd, "line\n") != 0)
            std::printf(", not written");
        struct stat info;
        // The mode is printed for regular files alone, so a device's outcome ends after the
        // blocking part. The mask 07777 drops the file type bits and keeps the permissions.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            std::printf(", file of mode %o", static_cast<unsigned>(info.st_mode & 07777));
        close(fd);
    });
    if (outcome.status != 0)
        return "blocked";
    return outcome.output;
}

// Returns void because a fatal gtest assertion needs it. A failure leaves this helper but does not
// stop its caller.
void makePipe(const ScratchDir& scratch, const std::string& name)
{
    ASSERT_EQ(mkfifo(scratch.file(name).c_str(), 0600), 0);
}

// A pipe or a socket under the name is refused at once, whether or not
// anything reads it; what the lines can go to is opened as before, with its
// mode, and its descriptor blocks as a plain open's does.
TEST(OutputFile, RefusesPipesAndSocketsAtOnce)
{
    // Both descriptors live outside the lambdas so that the reader or listener stays open while
    // createOutcome tries the name.
    int reader = -1;
    int listener = -1;
    struct Case {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;
        const char* path;
        const char* outcome;
    };
    const Case cases[] = {
        {"pipe without a reader", [](const ScratchDir& s) { makePipe(s, "out"); }, "out",
         "refused"},
        {"pipe with a reader",
         [&reader](const ScratchDir& s) {
             makePipe(s, "out");
             // Without O_NONBLOCK, opening a pipe for reading would wait for a writer that never
             // comes.
             reader = open(s.file("out").c_str(), O_RDONLY | O_NONBLOCK);
         },
         "out", "refused"},
        {"link to a pipe",
         [](const ScratchDir& s) {
             makePipe(s, "pipe");
             // The link's target is relative and so resolves within the scratch folder that holds
             // the link.
             ASSERT_EQ(symlink("pipe", s.file("out").c_str()), 0);
         },
         "out", "refused"},
        {"socket",
         [&listener](const ScratchDir& s) {
             listener = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             const std::string path = s.file("out");
             // sun_path is a fixed-size array, and the strict comparison leaves room for the
             // terminating null copied below.
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
             ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ASSERT_EQ(listen(listener, 1), 0);
         },
         "out", "refused"},
        {"new file", [](const ScratchDir&) {}, "out", "blocking, file of mode 600"},
        {"existing file, its mode kept",
         [](const ScratchDir& s) {
             writeFile(s.file("out"), "old lines\n");
             // 0640 differs from the 0600 a new file gets, so the outcome shows that opening an
             // existing file leaves its mode alone.
             chmod(s.file("out").c_str(), 0640);
         },
         "out", "blocking, file of mode 640"},
        {"link to a file",
         [](const ScratchDir& s) {
             writeFile(s.file("target"), "old lines\n");
             chmod(s.file("target").c_str(), 0600);
             ASSERT_EQ(symlink("target", s.file("out").c_str()), 0);
         },
         "out", "blocking, file of mode 600"},
        {"/dev/null", [](const ScratchDir&) {}, "/dev/null", "blocking"},
        {"/dev/full", [](const ScratchDir&) {}, "/dev/full", "blocking, not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path[0] == '/' && !testing_support::fileExists(c.path))
            continue;  // a system without that device
        EXPECT_EQ(createOutcome(c.prepare, c.path), c.outcome);
        if (reader >= 0)
            close(reader);
        if (listener >= 0)
            close(listener);
        // Resetting both stops the next round from closing a number that may by then belong to
        // another descriptor.
        reader = listener = -1;
    }
}

// On a sequenced-packet socket every write arrives as one message, which
// shows how many writes a line took.
std::vector<std::string> messagesAfter(int receiver)
{
    std::vector<std::string> messages;
    // A packet longer than the buffer would be cut off, so the size must stay above the longest
    // line sent, here a little over 20000 bytes.
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // MSG_DONTWAIT makes recv fail once the queue is empty, which ends the loop instead of
        // waiting for more.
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
    // Long enough to show that a line's size does not cause it to be split into several writes.
    std::string longText(20000, 'g');
    EXPECT_EQ(writeFormattedLine(pair[0], "%s\t%lf\n", "short", 0.5), 0);
    EXPECT_EQ(writeFormattedLine(pair[0], "%s\t%d\n", longText.c_str(), 3), 0);
    // Three appends and one writeTo must arrive as a single message, just like the lines formatted
    // in one call.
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
    // Nothing is received until the whole batch is sent, so about 70 KB must fit in the socket's
    // queue or the sending side would block. This asks for 1 MB.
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
    // Holds 131072 bytes, more than the longest line's 70010, so no message is cut short.
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = recv(pair[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0)
            break;
        received.emplace_back(buffer.data(), static_cast<std::size_t>(got));
    }
    // Equal vectors mean four messages with one line each: none joined, none split.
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
        // Three rounds write 12 lines, about 210 KB in total, with small lines on both sides of
        // each large one, so lost, repeated or reordered bytes would show in the final comparison.
        for (int round = 0; round < 3; ++round) {
            for (const std::string& line : lines) {
                ASSERT_TRUE(batch.line().appendBytes(line.data(), line.size()));
                ASSERT_EQ(batch.endLine(), 0);
                expected += line;
            }
        }
        // Gathered lines may still be in memory here, so they are flushed and the result checked
        // before the file is closed and read.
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
        // No endLine follows, so this line is still open when the batch is told to stop.
        ASSERT_TRUE(batch.line().appendBytes("c\t", 2));
        // Writes the two ended lines and drops the open one. The plain flush after it must succeed
        // and add nothing, or "c\t" would turn up in the file.
        EXPECT_EQ(batch.flushWholeLines(), 0);
        EXPECT_EQ(batch.flush(), 0);
    }
    close(fd);
    EXPECT_EQ(readFile(path), "a\t1\nb\t2\n");
}

TEST(OutputFile, ShortWritesGive16)
{
    // On Linux this device opens normally and then fails each write with no space left, so the
    // code comes from the write itself.
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GT(full, 0);
    EXPECT_EQ(writeFormattedLine(full, "%d\n", 1), 16);
    close(full);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A second kind of failure, a descriptor not open for writing, must give the same 16 as a full
    // device.
    EXPECT_EQ(writeFormattedLine(pipeEnds[0], "%d\n", 1), 16);  // the read end
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
