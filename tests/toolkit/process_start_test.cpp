#include "process_start.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::runInChild;
using testing_support::ScratchDir;

bool isDevNull(int fd)
{
    struct stat descriptor;
    struct stat null;
    return ::fstat(fd, &descriptor) == 0 && ::stat("/dev/null", &null) == 0 &&
           S_ISCHR(descriptor.st_mode) && descriptor.st_rdev == null.st_rdev;
}

bool sameFileAs(int fd, const struct stat& before)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_dev == before.st_dev && now.st_ino == before.st_ino;
}

// In a child that starts with the given standard descriptors closed and the
// others on a file of their own: each closed one ends on /dev/null, each
// open one is left where it was, and no other descriptor is taken.
TEST(ProcessStart, PutsDevNullOnEveryClosedStandardDescriptor)
{
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        SCOPED_TRACE(testing::PrintToString(closed));
        ScratchDir scratch;
        const std::string own = scratch.file("own");
        const auto outcome = runInChild(
            [&] {
                // Bit fd set: descriptor fd is as it should be; bit 3: the
                // lowest free descriptor is the one it was before.
                const int file = ::open(own.c_str(), O_RDWR | O_CREAT, 0600);
                struct stat ownInfo;
                ::fstat(file, &ownInfo);
                for (int fd = 0; fd <= 2; ++fd)
                    ::dup2(file, fd);
                ::close(file);
                const int lowestFree = ::open("/dev/null", O_RDONLY);
                ::close(lowestFree);
                for (const int fd : closed)
                    ::close(fd);
                prepareProcessStart();
                int result = 0;
                for (int fd = 0; fd <= 2; ++fd) {
                    const bool wasClosed =
                        std::find(closed.begin(), closed.end(), fd) != closed.end();
                    if (wasClosed ? isDevNull(fd) : sameFileAs(fd, ownInfo))
                        result |= 1 << fd;
                }
                if (::open("/dev/null", O_RDONLY) == lowestFree)
                    result |= 1 << 3;
                _exit(result);
            },
            -1);
        EXPECT_EQ(outcome.status, 0xF);
    }
}

// Under a file-size limit, a write that would go beyond it fails with EFBIG
// instead of ending the process, once the part that fits has been taken.
TEST(ProcessStart, AWriteBeyondTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    ScratchDir scratch;
    const std::string path = scratch.file("limited");
    const auto outcome = runInChild(
        [&] {
            prepareProcessStart();
            const rlimit limit = {10, 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const char bytes[16] = "0123456789abcde";
            const ssize_t first = ::write(fd, bytes, 15);   // takes the 10 that fit
            const ssize_t second = ::write(fd, bytes, 15);  // finds no room at all
            const bool failed = second < 0 && errno == EFBIG;
            _exit(first == 10 && failed ? 1 : 2);
        },
        3);
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
