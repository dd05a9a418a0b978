// On 32-bit builds a plain stat fails on files whose inode number or size
// does not fit 32 bits; this unit compares inodes, so it asks for the wide form.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "same_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Where a file that does not exist yet would be created: its folder and its
// name in that folder.
struct FutureEntry {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
};

}  // namespace

bool followDanglingLinks(std::string* path)
{
    // As many links as the system itself follows before it gives up.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(path->c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(info.st_mode))
            return true;
        std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
        const ssize_t length = ::readlink(path->c_str(), &target[0], target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return false;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return false;
        if (target[0] != '/') {
            const std::size_t slash = path->rfind('/');
            if (slash != std::string::npos)
                target = path->substr(0, slash + 1) + target;
        }
        *path = target;
    }
    return false;
}

namespace {

bool futureEntry(const char* path, FutureEntry* entry)
{
    std::string resolved = path;
    if (resolved.empty() || !followDanglingLinks(&resolved))
        return false;
    const std::size_t slash = resolved.rfind('/');
    std::string folder = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
    entry->name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    // "a/" or "a/." names no file that opening for writing could create.
    if (entry->name.empty() || entry->name == "." || entry->name == "..")
        return false;
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    return true;
}

}  // namespace

bool fileExists(const char* path)
{
    struct stat info;
    return path != nullptr && ::stat(path, &info) == 0;
}

bool sameFile(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    struct stat first;
    struct stat second;
    const bool firstExists = ::stat(a, &first) == 0;
    const bool secondExists = ::stat(b, &second) == 0;
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    FutureEntry firstEntry;
    FutureEntry secondEntry;
    return futureEntry(a, &firstEntry) && futureEntry(b, &secondEntry) &&
           firstEntry.device == secondEntry.device && firstEntry.inode == secondEntry.inode &&
           firstEntry.name == secondEntry.name;
}
