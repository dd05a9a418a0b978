#include "output_probe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::snapshotFolder;

// Every file of the folder with its bytes, mode and time, and every folder
// with its mode.
std::vector<std::string> filesOf(const std::string& dir)
{
    std::vector<std::string> entries = snapshotFolder(dir);
    for (std::string& entry : entries) {
        const std::string folderMark = " folder";
        if (entry.size() > folderMark.size() &&
            entry.compare(entry.size() - folderMark.size(), folderMark.size(), folderMark) == 0)
            entry = entry.substr(0, entry.find(" mtime ")) + folderMark;
    }
    return entries;
}

using testing_support::ScratchDir;
using testing_support::writeFile;

// Inside a scratch folder holding the file "kept", a link "soft" to it, an
// empty folder "sub", the link "dangling" -> "sub/new" (a name that does not
// exist), the link "astray" -> "none/new" (in a folder that does not exist),
// a FIFO "fifo" without a reader, a FIFO "read" with one, and a listening
// socket "socket".  Whatever the probe says, the folder is as it was (but
// for the times of the folders it created a file in and removed it from).
TEST(OutputProbe, TriesTheFileAndLeavesTheFolderAsItWas)
{
    ScratchDir scratch(true);
    writeFile("kept", "an earlier run's statistics\n");
    ASSERT_EQ(symlink("kept", "soft"), 0);
    ASSERT_EQ(mkdir("sub", 0700), 0);
    ASSERT_EQ(symlink("sub/new", "dangling"), 0);
    ASSERT_EQ(symlink("none/new", "astray"), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(mkfifo("read", 0600), 0);
    const int reader = open("read", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    const struct {
        const char* path;
        ErrorCode code;
    } cases[] = {
        {"kept", 0},
        {"./soft", 0},
        {"new", 0},          // created and removed again
        {"sub/new", 0},
        {"dangling", 0},     // sub/new is created and removed; the link stays
        {"/dev/null", 0},
        {"none/new", 19},
        {"astray", 19},
        {"sub", 19},         // a folder
        {".", 19},
        {"new/", 19},
        {"", 19},
        {"fifo", 19},        // refused at once, not waited on
        {"read", 19},
        {"socket", 19},
    };
    const std::vector<std::string> before = filesOf(".");
    for (const auto& c : cases) {
        EXPECT_EQ(probeOutputFile(c.path), c.code) << '"' << c.path << '"';
        EXPECT_EQ(filesOf("."), before) << '"' << c.path << '"';
    }
    EXPECT_EQ(probeOutputFile(nullptr), 19);
    close(reader);
    close(listener);
}

}  // namespace
