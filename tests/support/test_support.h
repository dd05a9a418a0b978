#pragma once

// Small helpers shared by the test files: a scratch folder that is removed
// afterwards, whole-file reads and writes, and running a real program binary
// with its standard output captured.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// What the programs' progress bar shows before its first mark, and the whole
// bar of a run that reached its end.
inline const std::string kProgressBarStart =
    "Progress:\n"
    "    0%   |---------|---------|---------|---------|---------|  100%\n"
    "         ";
inline const std::string kFullProgressBar = kProgressBarStart + std::string(50, '>') + ">\n";

// A fresh folder under $TMPDIR (or /tmp), removed with its contents on
// destruction.  With `enter` the process works inside it until destruction.
class ScratchDir {
public:
    explicit ScratchDir(bool enter = false)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/suite-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = buffer.data();
        if (enter) {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd) == nullptr)
                throw std::runtime_error("getcwd failed");
            previous_ = cwd;
            if (chdir(path_.c_str()) != 0)
                throw std::runtime_error("chdir failed");
        }
    }
    ~ScratchDir()
    {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
            // Nothing sensible to do in a destructor.
        }
        std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// What a program prints when its base words are wrong: message 13, then its
// usage text as kept, byte for byte, in tests/data/<program>/usage.txt.
inline std::string usageAfterMessage13(const std::string& program)
{
    return "\n    Error! Invalid base parameter. Refer to syntax\n\n\n" +
           readFile(std::string(TEST_DATA_DIR) + "/" + program + "/usage.txt");
}

inline bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Permission bits of a file, e.g. 0600; -1 when it does not exist.
inline int fileMode(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// True when `path` is a named pipe itself (a link is not followed).
inline bool isPipe(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Names of the entries of a folder ("." and ".." left out), sorted.
inline std::vector<std::string> listFiles(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every file under a folder, by its path relative to the folder, with its
// bytes, permission bits and modification time: two snapshots compare equal
// only when nothing was created, deleted, written or touched in between.
// Without `withTimes`, two folders compare equal when they hold the same
// files with the same bytes and modes, as two runs that wrote alike leave.
inline std::vector<std::string> snapshotFolder(const std::string& dir,
                                               const std::string& prefix = "",
                                               bool withTimes = true)
{
    std::vector<std::string> entries;
    for (const std::string& name : listFiles(dir)) {
        const std::string path = dir + "/" + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        std::ostringstream entry;
        entry << prefix << name << " mode " << std::oct << (info.st_mode & 07777) << std::dec;
        if (withTimes)
            entry << " mtime " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
        if (S_ISFIFO(info.st_mode))
            entry << " pipe";
        if (S_ISDIR(info.st_mode)) {
            entries.push_back(entry.str() + " folder");
            for (const std::string& inner : snapshotFolder(path, prefix + name + "/", withTimes))
                entries.push_back(inner);
        } else {
            const std::string bytes = S_ISREG(info.st_mode) ? readFile(path) : "";
            entries.push_back(entry.str() + " bytes " + bytes);
        }
    }
    return entries;
}

// The size of the largest regular file under a folder, its subfolders
// included; 0 when there is none.
inline long long largestFileSize(const std::string& dir)
{
    long long largest = 0;
    for (const std::string& name : listFiles(dir)) {
        const std::string path = dir + "/" + name;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        const long long size = S_ISDIR(info.st_mode) ? largestFileSize(path)
                               : S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size)
                                                       : 0;
        largest = std::max(largest, size);
    }
    return largest;
}

// In a child process: becomes `program` with `args`, working in `cwd`; ends
// the child with 127 when that fails.
[[noreturn]] inline void execInFolder(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& cwd)
{
    if (chdir(cwd.c_str()) == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
    }
    _exit(127);
}

struct RunResult {
    int status = -1;       // exit status, or -1 when the program did not exit normally
    std::string output;    // everything it wrote on standard output
    std::string errors;    // everything it wrote on standard error
};

// How a child is started where a test needs more than runProgram gives:
// standard descriptors closed before the program starts (`<&-`, `>&-`), a
// file-size limit (`ulimit -f`, in bytes), and an alarm that ends a program
// still running after that many seconds, so that a run that would block for
// ever shows as one that did not exit (status -1) instead of holding up the
// tests.  Under a limit, standard output is captured through a pipe, which
// the limit does not cover, so that the messages are seen whatever it is.
struct ChildSetUp {
    std::vector<int> closedDescriptors;
    long long fileSizeLimit = -1;  // none when negative
    unsigned alarmSeconds = 0;     // none when 0
};

// Runs `program` as runProgram does, started as `setUp` says.  What it
// writes on a closed standard output or error is not captured.
inline RunResult runProgramWith(const ChildSetUp& setUp, const std::string& program,
                                const std::vector<std::string>& args,
                                const std::string& cwd = ".");

// Runs `program` with `args` in folder `cwd`, standard input from /dev/null,
// and waits for it.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd = ".")
{
    return runProgramWith(ChildSetUp(), program, args, cwd);
}

inline RunResult runProgramWith(const ChildSetUp& setUp, const std::string& program,
                                const std::vector<std::string>& args, const std::string& cwd)
{
    char outName[] = "/tmp/suite-out-XXXXXX";
    char errName[] = "/tmp/suite-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0)
        throw std::runtime_error("mkstemp failed");
    const bool piped = setUp.fileSizeLimit >= 0;
    int outPipe[2] = {-1, -1};
    if (piped && pipe(outPipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(piped ? outPipe[1] : outFd, 1);
        dup2(errFd, 2);
        if (piped) {
            close(outPipe[0]);
            close(outPipe[1]);
        }
        for (const int fd : setUp.closedDescriptors)
            close(fd);
        if (setUp.fileSizeLimit >= 0) {
            const rlimit limit = {static_cast<rlim_t>(setUp.fileSizeLimit),
                                  static_cast<rlim_t>(setUp.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (setUp.alarmSeconds > 0)
            alarm(setUp.alarmSeconds);
        execInFolder(program, args, cwd);
    }
    std::string pipedOutput;
    if (piped) {
        close(outPipe[1]);
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(outPipe[0], buffer, sizeof buffer);
            if (got > 0)
                pipedOutput.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
        close(outPipe[0]);
    }
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    close(outFd);
    close(errFd);
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = piped ? pipedOutput : readFile(outName);
    result.errors = readFile(errName);
    unlink(outName);
    unlink(errName);
    return result;
}

// Four samples of three genes, two of each class, as "data.txt" and
// "labels.idx" in `dir`: the smallest set a validator runs to the end on.
inline void writeFourSampleSet(const ScratchDir& dir)
{
    writeFile(dir.file("data.txt"),
              "Genes\tP1\tP2\tN1\tN2\n"
              "g1\t2\t1.5\t-1\t-2\n"
              "g2\t1\t0.5\t-0.5\t-1\n"
              "g3\t0.1\t-0.2\t0.3\t0\n");
    writeFile(dir.file("labels.idx"), "1\n1\n-1\n-1\n");
}

// What a training program prints when its working folder is held by another
// run, and when a file on its command line is one the run would replace.
inline const std::string kFolderInUseMessage =
    "\n    Error! Another run is using this working folder.\n";
inline const std::string kReplacesNamedFileMessage =
    "\n    Error! A file named on the command line is one that this run overwrites or deletes.\n";

// Holds an exclusive lock on a folder for as long as it lives, as a run of a
// training program holds its working folder.
class HeldFolderLock {
public:
    explicit HeldFolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot lock " + folder);
    }
    ~HeldFolderLock() { ::close(fd_); }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;

private:
    int fd_;
};

// Starts `program` with `args` in folder `cwd` without waiting for it, its
// standard input and output on /dev/null; returns its process id.
inline pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execInFolder(program, args, cwd);
    }
    return pid;
}

// Runs `body` in a child process with its standard output captured, for
// code that may end the process.  A body that returns instead gives the
// status `statusIfReturns`.
inline RunResult runInChild(const std::function<void()>& body, int statusIfReturns = 0)
{
    char outName[] = "/tmp/suite-child-XXXXXX";
    const int outFd = mkstemp(outName);
    if (outFd < 0)
        throw std::runtime_error("mkstemp failed");
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outFd, STDOUT_FILENO);
        body();
        std::fflush(stdout);
        _exit(statusIfReturns);
    }
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    close(outFd);
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = readFile(outName);
    unlink(outName);
    return result;
}

}  // namespace testing_support
