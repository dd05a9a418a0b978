#pragma once

// What the program benchmarks share: a scratch folder, running a program in
// it with its peak memory, the large example set, and the phase table that
// the timed builds of the programs print when they end (engine/phase_timer.h).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

struct RunFigures {
    int status = -1;
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// Runs a program in `folder` (the programs write their per-run files into
// the working directory), standard output to /dev/null and standard error
// to `errorPath` when given.
inline RunFigures run(const std::string& folder, const std::vector<std::string>& args,
                      const std::string& errorPath = "")
{
    RunFigures figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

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
    rusage usage{};
    while (wait4(pid, &raw, 0, &usage) < 0) {
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    figures.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    figures.seconds = elapsed.count();
    figures.peakKilobytes = usage.ru_maxrss;
    return figures;
}

inline RunFigures mustRun(const std::string& folder, const std::vector<std::string>& args,
                          const std::string& errorPath = "")
{
    const RunFigures figures = run(folder, args, errorPath);
    if (figures.status != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), figures.status);
        std::exit(1);
    }
    return figures;
}

// A fresh folder under $TMPDIR (or /tmp) named after `prefix`.
inline std::string scratchFolder(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return buffer.data();
}

inline void removeFolder(const std::string& folder, bool keep)
{
    if (keep)
        std::printf("data and results kept in %s\n", folder.c_str());
    else if (std::system(("rm -rf '" + folder + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

// The set's shape, from the command line: --samples, --genes, --controls
// (default: the large set, 128 x 12625 with 67 control rows), and --keep.
struct SetShape {
    std::string samples = "128";
    std::string genes = "12625";
    std::string controls = "67";
    bool keep = false;
    int repeat = 1;

    // false on a word it does not know.
    bool parse(int argc, char** argv, bool takesRepeat)
    {
        for (int i = 1; i < argc; ++i) {
            const std::string word = argv[i];
            if (word == "--keep")
                keep = true;
            else if (i + 1 < argc && word == "--samples")
                samples = argv[++i];
            else if (i + 1 < argc && word == "--genes")
                genes = argv[++i];
            else if (i + 1 < argc && word == "--controls")
                controls = argv[++i];
            else if (takesRepeat && i + 1 < argc && word == "--repeat")
                repeat = std::max(1, std::atoi(argv[++i]));
            else
                return false;
        }
        return true;
    }

    // The set in `folder` as "data.txt" and "data.idx".
    void generate(const std::string& folder) const
    {
        mustRun(folder, {GENERATOR_BIN, "--samples", samples, "--genes", genes, "--controls",
                         controls, "data.txt", "data.idx"});
    }

    long sampleCount() const { return std::atol(samples.c_str()); }
    long geneCount() const { return std::atol(genes.c_str()); }
};

using PhaseTable = std::vector<std::pair<std::string, double>>;

// The table a timed build printed to standard error, "total" last.
inline PhaseTable readPhaseTable(const std::string& path)
{
    PhaseTable table;
    std::ifstream in(path);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "phase table") {
            inTable = true;
            table.clear();
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (inTable && tab != std::string::npos)
            table.emplace_back(line.substr(0, tab), std::atof(line.c_str() + tab + 1));
    }
    return table;
}

inline double phaseSeconds(const PhaseTable& table, const std::string& name)
{
    for (const auto& phase : table)
        if (phase.first == name)
            return phase.second;
    return 0.0;
}

// The table with each phase's share of the total, then the figures the
// selection programs are judged by: kernel rows against everything else.
inline void printPhaseTable(const PhaseTable& table)
{
    const double total = phaseSeconds(table, "total");
    for (const auto& phase : table) {
        if (phase.first == "total")
            continue;
        std::printf("    %-16s %9.3f s  %5.1f %%\n", phase.first.c_str(), phase.second,
                    total > 0 ? 100.0 * phase.second / total : 0.0);
    }
    std::printf("    %-16s %9.3f s\n", "total", total);
    const double kernelRows = phaseSeconds(table, "kernel rows");
    const double rest = total - kernelRows;
    std::printf("    kernel rows / total %.3f; the rest %.3f s, rest / kernel rows %.3f\n",
                total > 0 ? kernelRows / total : 0.0, rest,
                kernelRows > 0 ? rest / kernelRows : 0.0);
}

// Peak memory against what a run holds at its first step.  Kestrane: the
// loaded matrix and the step's copy of it.  A leave-one-out run: the loaded
// matrix, the run's kernel matrix (samples x samples doubles) and the model
// of the first step read back for the scoring, at most one support vector
// per training sample, of every gene; a case's rows are the loaded ones
// until its first ranking.  Each training's row cache, 50 MiB of address
// space that only the rows in use fill, is left out.
inline void printPeakAgainstData(long peakKilobytes, const SetShape& shape, bool leaveOneOut)
{
    const double samples = static_cast<double>(shape.sampleCount());
    const double genes = static_cast<double>(shape.geneCount());
    const double matrix = samples * genes * 8 / 1024;
    if (!leaveOneOut) {
        const double copy = samples * genes * 8 / 1024;
        std::printf("    peak memory %ld KiB; loaded matrix %.0f KiB + one step's copy %.0f KiB "
                    "= %.0f KiB; peak / that %.2f\n",
                    peakKilobytes, matrix, copy, matrix + copy, peakKilobytes / (matrix + copy));
        return;
    }
    const double kernelMatrix = samples * samples * 8 / 1024;
    const double model = (samples - 1) * genes * 8 / 1024;
    const double held = matrix + kernelMatrix + model;
    std::printf("    peak memory %ld KiB; loaded matrix %.0f KiB + kernel matrix %.0f KiB + "
                "first model read back %.0f KiB = %.0f KiB; peak / that %.2f\n",
                peakKilobytes, matrix, kernelMatrix, model, held, peakKilobytes / held);
}

}  // namespace bench
