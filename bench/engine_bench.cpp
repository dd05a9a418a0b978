// Engine figures: a linear-kernel Q row computed by the row evaluation
// against one dot product at a time (values compared bit for bit), and the
// row cache's construction and release under the 50 MB budget against the
// rows it serves, with the resident memory it touches.  Prints figures only.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "cache.h"
#include "bench_examples.h"
#include "kernel.h"
#include "standard_svm.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}


void holdExamples(StandardSVM& svm, bench::Examples& e, int count, int dim)
{
    svm.dense_rows = e.rows.data();
    svm.input_dim = dim;
    svm.example_count = count;
    svm.variable_count = count;
    svm.labels = e.labels.data();
}

// Best of `repeats` runs of f, in seconds.
template <typename F>
double best(int repeats, F f)
{
    double fastest = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        f();
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

void benchLinearRow(int count, int dim)
{
    bench::Examples e = bench::makeExamples(count, dim, 1, bench::LabelOrder::Alternating);
    StandardSVM svm;
    holdExamples(svm, e, count, dim);
    DotKernel kernel(&svm);
    std::vector<double> one_at_a_time(static_cast<size_t>(count) * count);
    std::vector<double> in_flight(static_cast<size_t>(count) * count);
    // The two are timed in turn, round after round, so that a busy spell of
    // a shared machine hits both alike; each keeps its best round.
    double single = 1e300;
    double row = 1e300;
    for (int round = 0; round < 31; ++round) {
        single = std::min(single, best(1, [&] {
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < count; ++k)
                    one_at_a_time[static_cast<size_t>(i) * count + k] = kernel.eval(i, k);
        }));
        row = std::min(row, best(1, [&] {
            for (int i = 0; i < count; ++i)
                kernel.evalRow(i, nullptr, count,
                               in_flight.data() + static_cast<size_t>(i) * count);
        }));
    }
    const bool identical =
        std::memcmp(one_at_a_time.data(), in_flight.data(), in_flight.size() * sizeof(double)) == 0;
    std::printf("linear Q rows, %d variables x %5d values: one at a time %8.3f ms, "
                "row evaluation %8.3f ms, speed-up %.2fx, values %s\n",
                count, dim, single * 1e3, row * 1e3, single / row,
                identical ? "bit-identical" : "DIFFERENT");
}

void benchCache(int count, int dim)
{
    bench::Examples e = bench::makeExamples(count, dim, 2, bench::LabelOrder::Alternating);
    StandardSVM svm;
    holdExamples(svm, e, count, dim);
    DotKernel kernel(&svm);

    const double build_release = best(20, [&] { CacheClassification cache(&svm, 50); });

    long before = 0, built = 0, filled = 0;
    int lines = 0;
    const double serve = best(5, [&] {
        before = residentKilobytes();
        CacheClassification cache(&svm, 50);
        built = residentKilobytes();
        lines = cache.n_lines;
        for (int i = 0; i < count; ++i)
            cache.getRow(i);
        filled = residentKilobytes();
    });
    std::printf("row cache, %d variables x %5d values, 50 MB (%d lines): build+release %7.3f ms, "
                "building and serving all %d rows %8.3f ms (build+release is %.2f%%); "
                "resident +%ld kB after build, +%ld kB after %d rows (rows hold %zu kB)\n",
                count, dim, lines, build_release * 1e3, count, serve * 1e3,
                100.0 * build_release / serve, built - before, filled - before, count,
                static_cast<size_t>(count) * count * sizeof(double) / 1024);
}

void benchTraining(int count, int dim)
{
    bench::Examples e = bench::makeExamples(count, dim, 3, bench::LabelOrder::Alternating);
    // Labels with a signal in the first genes, so that training converges
    // as on expression data.
    for (int i = 0; i < count; ++i)
        for (int d = 0; d < 5 && d < dim; ++d)
            e.rows[i][d] += e.labels[i] * 1.5;
    const auto start = Clock::now();
    StandardSVM svm;
    DotKernel kernel(&svm);
    const int result = svm.train(e.rows.data(), nullptr, e.labels.data(), count, dim, 10);
    const double seconds = secondsSince(start);
    std::printf("training, %d examples x %5d values: result %d, %d pair steps, %.3f ms\n", count,
                dim, result, svm.iteration, seconds * 1e3);
}

}  // namespace

int main()
{
    for (int dim : {5, 100, 1000, 12625})
        benchLinearRow(127, dim);
    for (int dim : {5, 100, 1000, 12625})
        benchCache(127, dim);
    for (int dim : {5, 1000, 12625})
        benchTraining(127, dim);
    return 0;
}
