// Kestrane on the large set (128 samples by 12625 genes, 67 control rows)
// with the fixed schedule: the whole run of the real program, with its peak
// memory, and the same recursion step by step in this process, timed by
// phase: reading the inputs, copying the step's genes, training, writing
// the model file, writing the gene tables and ranking.
//
//   kestrane_bench [--samples N] [--genes N] [--controls N] [--repeat N] [--keep]
//
// The set is made by the example generator in a scratch folder under
// $TMPDIR (or /tmp), removed afterwards unless --keep is given.  Figures
// are the best of --repeat runs (default 3).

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
#include <memory>
#include <string>
#include <vector>

#include "expression_file.h"
#include "gene_ranking.h"
#include "gene_table.h"
#include "integer_list.h"
#include "kernel.h"
#include "matrix_copies.h"
#include "schedules.h"
#include "standard_svm.h"
#include "trainer_step_buffers.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ChildFigures {
    int status = -1;
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// Runs a program in `folder`, standard output to /dev/null.
ChildFigures runChild(const std::string& folder, const std::vector<std::string>& args)
{
    ChildFigures figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0)
        return figures;
    const auto start = Clock::now();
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
    figures.seconds = secondsSince(start);
    figures.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    figures.peakKilobytes = usage.ru_maxrss;
    return figures;
}

struct Phases {
    double reading = 0.0;
    double copying = 0.0;
    double training = 0.0;
    double modelWriting = 0.0;
    double tableWriting = 0.0;
    double ranking = 0.0;
    double total() const { return reading + copying + training + modelWriting + tableWriting + ranking; }
};

// One training as the selection programs do it, with the training and the
// model file timed apart.
int trainAndSave(double** rows, const int* labels, int sampleCount, int geneCount,
                 const char* modelPath, double** weights, Phases* phases)
{
    std::vector<double> targets(static_cast<std::size_t>(sampleCount));
    for (int k = 0; k < sampleCount; ++k)
        targets[static_cast<std::size_t>(k)] = labels[k] == 1 ? 1.0 : -1.0;
    StandardSVM svm;
    const char* const options[][2] = {
        {"regression_mode", "0"}, {"C", "100"},          {"eps_regression", "0.5"},
        {"unshrink_mode", "0"},   {"n_max_unshrink", "2"}, {"cache_size_meg", "50"},
        {"eps_fin", "0.01"},      {"n_iter_min_to_shrink", "100"},
        {"eps_shrink", "1E-9"},   {"eps_bornes", "1E-12"}, {"sparse_mode", "0"},
    };
    for (const auto& option : options)
        svm.setOption(option[0], option[1]);
    auto kernel = std::make_unique<DotKernel>(&svm);
    auto start = Clock::now();
    int code = svm.train(rows, nullptr, targets.data(), sampleCount, geneCount, 10);
    phases->training += secondsSince(start);
    if (code != 0)
        return code;
    start = Clock::now();
    code = svm.saveModel(modelPath, weights, nullptr);
    phases->modelWriting += secondsSince(start);
    return code;
}

// The recursion of Kestrane's main, run in `folder` (the working directory
// must be it: the per-step files go there).
bool runPhases(const std::string& expressionPath, const std::string& indexPath, Phases* phases)
{
    double** data = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int sampleCount = 0;
    int geneCount = 0;
    int* labels = nullptr;
    int labelCount = 0;
    char title[] = "Weigths";
    char* columnTitle = title;

    auto start = Clock::now();
    bool ok = readExpressionFile(expressionPath.c_str(), &data, &sampleNames, &geneNames,
                                 &sampleCount, &geneCount) == 0 &&
              readIntegerList(indexPath.c_str(), &labels, &labelCount) == 0 &&
              labelCount == sampleCount;
    phases->reading += secondsSince(start);

    int* schedule = nullptr;
    int stepCount = 0;
    ok = ok && buildSchedule(geneCount, Fixed, nullptr, 0.0f, &schedule, &stepCount) == 0;
    for (int step = 0; ok && step < stepCount; ++step) {
        const int n = schedule[step];
        char name[20];
        double** stepRows = nullptr;
        double* weights = nullptr;

        start = Clock::now();
        ok = copyFirstGenes(data, sampleCount, n, &stepRows) == 0;
        phases->copying += secondsSince(start);

        std::snprintf(name, sizeof name, "%dg.model", n);
        ok = ok && trainAndSave(stepRows, labels, sampleCount, n, name, &weights, phases) == 0;

        start = Clock::now();
        std::snprintf(name, sizeof name, "%dg.genes", n);
        ok = ok && writeGeneTable(name, &weights, &columnTitle, geneNames, 1, n) == 0;
        phases->tableWriting += secondsSince(start);

        start = Clock::now();
        ok = ok && rankGenes(n, &data, nullptr, labels, sampleCount, &geneNames, &weights) == 0;
        phases->ranking += secondsSince(start);

        start = Clock::now();
        std::snprintf(name, sizeof name, "%dg.sort", n);
        ok = ok && writeGeneTable(name, &weights, &columnTitle, geneNames, 1, n) == 0;
        phases->tableWriting += secondsSince(start);

        releaseTrainerStepBuffers(sampleCount, &stepRows, &weights);
    }
    std::free(schedule);
    releaseExpressionData(geneCount, sampleCount, &data, &sampleNames, &geneNames, &labels);
    return ok;
}

void keepBest(Phases* best, const Phases& run)
{
    best->reading = std::min(best->reading, run.reading);
    best->copying = std::min(best->copying, run.copying);
    best->training = std::min(best->training, run.training);
    best->modelWriting = std::min(best->modelWriting, run.modelWriting);
    best->tableWriting = std::min(best->tableWriting, run.tableWriting);
    best->ranking = std::min(best->ranking, run.ranking);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string samples = "128";
    std::string genes = "12625";
    std::string controls = "67";
    int repeat = 3;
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
        } else if (i + 1 < argc && word == "--repeat") {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: kestrane_bench [--samples N] [--genes N] [--controls N] "
                         "[--repeat N] [--keep]\n");
            return 2;
        }
    }

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrane-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = buffer.data();
    const std::string expression = folder + "/expression.txt";
    const std::string index = folder + "/index.txt";
    const ChildFigures generated =
        runChild(folder, {GENERATOR_BIN, "--samples", samples, "--genes", genes, "--controls",
                          controls, expression, index});
    if (generated.status != 0) {
        std::fprintf(stderr, "the generator failed\n");
        return 1;
    }
    std::printf("Kestrane, fixed schedule, %s samples x %s genes (%s control rows), best of %d\n",
                samples.c_str(), genes.c_str(), controls.c_str(), repeat);

    ChildFigures whole;
    whole.seconds = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const ChildFigures run = runChild(folder, {KESTRANE_BIN, expression, index});
        if (run.status != 0) {
            std::fprintf(stderr, "kestrane ended with status %d\n", run.status);
            return 1;
        }
        if (run.seconds < whole.seconds)
            whole = run;
    }
    std::printf("  whole run of the program   %8.3f s   peak memory %ld KiB\n", whole.seconds,
                whole.peakKilobytes);

    Phases best;
    best.reading = best.copying = best.training = best.modelWriting = best.tableWriting =
        best.ranking = 1e300;
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0)
        return 1;
    for (int r = 0; r < repeat; ++r) {
        Phases run;
        if (!runPhases(expression, index, &run)) {
            std::fprintf(stderr, "the in-process recursion failed\n");
            return 1;
        }
        keepBest(&best, run);
    }
    if (chdir(previous) != 0)
        std::perror("chdir");
    const double total = best.total();
    const struct {
        const char* name;
        double seconds;
    } rows[] = {
        {"reading the inputs", best.reading},   {"copying step genes", best.copying},
        {"training", best.training},            {"writing model files", best.modelWriting},
        {"writing gene tables", best.tableWriting}, {"ranking", best.ranking},
    };
    std::printf("  in-process, by phase:\n");
    for (const auto& row : rows)
        std::printf("    %-24s %8.3f s  %5.1f %%\n", row.name, row.seconds,
                    total > 0 ? 100.0 * row.seconds / total : 0.0);
    std::printf("    %-24s %8.3f s\n", "sum", total);

    if (!keep) {
        const std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    } else {
        std::printf("  data and per-step files kept in %s\n", folder.c_str());
    }
    return 0;
}
