// Wall-clock cost of one Brindlow permutation next to one Tolvaric run on the
// same data: a permutation is a whole leave-one-out estimate, so the two
// should cost about the same.
//
//   brindlow_bench [--samples N] [--genes N] [--controls N] [--keep]
//
// The defaults give the large set: 128 samples by 12625 genes, 67 of them
// control rows.  The set is made by the example generator in a scratch
// folder under $TMPDIR (or /tmp), removed afterwards unless --keep is given.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs a program in `folder` with its standard output sent to /dev/null;
// returns its exit status, or -1.
int run(const std::string& folder, const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The child starts in the folder: the programs write their per-run files
    // into the working directory.
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0)
        return -1;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (chdir(previous) != 0)
        std::perror("chdir");
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

double timedRun(const std::string& folder, const std::vector<std::string>& args)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = run(folder, args);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (status != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
        std::exit(1);
    }
    return elapsed.count();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string samples = "128";
    std::string genes = "12625";
    std::string controls = "67";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--keep") {
            keep = true;
        } else if (i + 1 < argc && word == "--samples") {
            samples = argv[++i];
        } else if (i + 1 < argc && word == "--genes") {
            genes = argv[++i];
        } else if (i + 1 < argc && word == "--controls") {
            controls = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: brindlow_bench [--samples N] [--genes N] [--controls N] [--keep]\n");
            return 2;
        }
    }

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/brindlow-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = buffer.data();

    if (run(folder, {GENERATOR_BIN, "--samples", samples, "--genes", genes, "--controls", controls,
                     "data.txt", "data.idx"}) != 0) {
        std::fprintf(stderr, "the generator failed\n");
        return 1;
    }
    std::printf("data set: %s samples x %s genes (%s control rows), fixed schedule\n",
                samples.c_str(), genes.c_str(), controls.c_str());

    const double permutation =
        timedRun(folder, {BRINDLOW_BIN, "data.txt", "data.idx", "perm.stat", "1", "-seed", "1"});
    std::printf("brindlow, one permutation: %8.2f s\n", permutation);
#ifdef TOLVARIC_BIN
    const double validation = timedRun(folder, {TOLVARIC_BIN, "data.txt", "data.idx", "cv.stat"});
    std::printf("tolvaric, one run:         %8.2f s\n", validation);
    std::printf("ratio brindlow / tolvaric: %8.3f\n", permutation / validation);
#endif

    if (keep)
        std::printf("data and results kept in %s\n", folder.c_str());
    else if (std::system(("rm -rf '" + folder + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    return 0;
}
