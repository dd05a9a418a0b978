// Tolvaric on the large set with the fixed schedule, run as its timed
// build: where the time went (kernel rows against copies, ranking, file
// output and the rest), its peak memory against the data it holds, the cost
// of its trainings next to Kestrane's first step on the same data, and
// whether a case costs more the later it runs.  The timed build's scopes
// cost a few milliseconds in a run of seconds.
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
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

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
    bench::SetShape shape;
    if (!shape.parse(argc, argv, false)) {
        std::fprintf(stderr,
                     "usage: tolvaric_bench [--samples N] [--genes N] [--controls N] [--keep]\n");
        return 2;
    }
    const std::string folder = bench::scratchFolder("tolvaric-bench");
    shape.generate(folder);
    std::printf("data set: %s samples x %s genes (%s control rows), fixed schedule\n",
                shape.samples.c_str(), shape.genes.c_str(), shape.controls.c_str());

    {
        std::ofstream selection(folder + "/first_step.txt");
        selection << shape.genes << "\n";
    }
    const bench::RunFigures trainer = bench::mustRun(
        folder, {KESTRANE_BIN, "data.txt", "data.idx", "-user", "first_step.txt"});
    std::printf("kestrane, first step alone:   %9.3f s   peak %7ld kB\n", trainer.seconds,
                trainer.peakKilobytes);

    const std::string tablePath = folder + "/phases.txt";
    const bench::RunFigures validation =
        bench::mustRun(folder, {TOLVARIC_TIMED_BIN, "data.txt", "data.idx", "cv.stat"}, tablePath);
    const int entries = countLines(folder + "/cv.stat") - 1;
    const int cases = static_cast<int>(shape.sampleCount());
    const int trainings = entries * cases;
    std::printf("tolvaric, whole run:          %9.3f s   peak %7ld kB\n", validation.seconds,
                validation.peakKilobytes);
    std::printf("tolvaric, by phase:\n");
    bench::printPhaseTable(bench::readPhaseTable(tablePath));
    bench::printPeakAgainstData(validation.peakKilobytes, shape, true);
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

    bench::removeFolder(folder, shape.keep);
    return 0;
}
