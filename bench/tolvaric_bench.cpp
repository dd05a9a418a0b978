// Cost of Tolvaric's trainings next to Kestrane's first step on the same
// data, Tolvaric's peak memory, and whether a case costs more the later it
// runs.
//
//   tolvaric_bench [--samples N] [--genes N] [--controls N] [--keep]
//
// The defaults give the large set: 128 samples by 12625 genes, 67 of them
// control rows; with the fixed schedule that is 10 entries x 128 cases =
// 1280 trainings.  Kestrane's first step is timed as a run whose selection
// file holds the gene count alone, so it trains once on every sample and
// every gene.  The duration of each case is read from the times at which
// its "errors.note" was last written.  The set is made by the example
// generator in a scratch folder under $TMPDIR (or /tmp), removed afterwards
// unless --keep is given.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct RunFigures {
    int status = -1;
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// Runs a program in `folder` with its standard output sent to /dev/null.
RunFigures run(const std::string& folder, const std::vector<std::string>& args)
{
    RunFigures figures;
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
        return figures;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (chdir(previous) != 0)
        std::perror("chdir");
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return figures;
    int raw = 0;
    struct rusage usage;
    while (wait4(pid, &raw, 0, &usage) < 0) {
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    figures.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    figures.seconds = elapsed.count();
    figures.peakKilobytes = usage.ru_maxrss;
    return figures;
}

RunFigures mustRun(const std::string& folder, const std::vector<std::string>& args)
{
    const RunFigures figures = run(folder, args);
    if (figures.status != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), figures.status);
        std::exit(1);
    }
    return figures;
}

int countLines(const std::string& path)
{
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

// Last-write times of every case's "errors.note", in order of time.
std::vector<double> caseEndTimes(const std::string& folder)
{
    std::vector<double> times;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return times;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "LeaveOut_", 9) != 0)
            continue;
        struct stat info;
        const std::string log = folder + "/" + entry->d_name + "/errors.note";
        if (stat(log.c_str(), &info) == 0)
            times.push_back(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec * 1e-9);
    }
    closedir(dir);
    std::sort(times.begin(), times.end());
    return times;
}

double mean(const std::vector<double>& values, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += values[i];
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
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
                         "usage: tolvaric_bench [--samples N] [--genes N] [--controls N] [--keep]\n");
            return 2;
        }
    }

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolvaric-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = buffer.data();

    mustRun(folder, {GENERATOR_BIN, "--samples", samples, "--genes", genes, "--controls", controls,
                     "data.txt", "data.idx"});
    std::printf("data set: %s samples x %s genes (%s control rows), fixed schedule\n",
                samples.c_str(), genes.c_str(), controls.c_str());

    {
        std::ofstream selection(folder + "/first_step.txt");
        selection << genes << "\n";
    }
    const RunFigures trainer =
        mustRun(folder, {KESTRANE_BIN, "data.txt", "data.idx", "-user", "first_step.txt"});
    std::printf("kestrane, first step alone:   %9.3f s   peak %7ld kB\n", trainer.seconds,
                trainer.peakKilobytes);

    const RunFigures validation = mustRun(folder, {TOLVARIC_BIN, "data.txt", "data.idx", "cv.stat"});
    const int entries = countLines(folder + "/cv.stat") - 1;
    const int cases = std::atoi(samples.c_str());
    const int trainings = entries * cases;
    std::printf("tolvaric, whole run:          %9.3f s   peak %7ld kB\n", validation.seconds,
                validation.peakKilobytes);
    std::printf("tolvaric, trainings:          %9d (%d entries x %d cases)\n", trainings, entries,
                cases);
    if (trainings > 0)
        std::printf("tolvaric, per training:       %9.4f s\n", validation.seconds / trainings);

    // A case trains on as many genes at its first entry as Kestrane's first
    // step, and on fewer afterwards.
    const std::vector<double> ends = caseEndTimes(folder);
    std::vector<double> durations;
    for (size_t i = 1; i < ends.size(); ++i)
        durations.push_back(ends[i] - ends[i - 1]);
    if (durations.size() >= 4) {
        const size_t quarter = durations.size() / 4;
        const double first = mean(durations, 0, quarter);
        const double last = mean(durations, durations.size() - quarter, durations.size());
        std::printf("tolvaric, per case:           %9.4f s first quarter, %.4f s last quarter"
                    " (ratio %.3f)\n",
                    first, last, first > 0 ? last / first : 0.0);
        std::printf("per case / kestrane first step: %7.3f\n", mean(durations, 0, durations.size()) /
                                                             trainer.seconds);
    }

    if (keep)
        std::printf("data and results kept in %s\n", folder.c_str());
    else if (std::system(("rm -rf '" + folder + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    return 0;
}
