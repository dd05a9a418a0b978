// Kestrane on the large set (128 samples by 12625 genes, 67 control rows)
// with the fixed schedule: the whole run of the real program with its peak
// memory, then a run of its timed build, which tells where the time went:
// kernel rows, training, reading, copying, ranking, model files and gene
// tables.
//
//   kestrane_bench [--samples N] [--genes N] [--controls N] [--repeat N] [--keep]
//
// The set is made by the example generator in a scratch folder under
// $TMPDIR (or /tmp), removed afterwards unless --keep is given.  The whole
// run is the best of --repeat runs (default 3).

#include <cstdio>
#include <string>

#include "bench_support.h"

int main(int argc, char** argv)
{
    bench::SetShape shape;
    shape.repeat = 3;
    if (!shape.parse(argc, argv, true)) {
        std::fprintf(stderr, "usage: kestrane_bench [--samples N] [--genes N] [--controls N] "
                             "[--repeat N] [--keep]\n");
        return 2;
    }
    const std::string folder = bench::scratchFolder("kestrane-bench");
    shape.generate(folder);
    std::printf("Kestrane, fixed schedule, %s samples x %s genes (%s control rows)\n",
                shape.samples.c_str(), shape.genes.c_str(), shape.controls.c_str());

    bench::RunFigures whole;
    whole.seconds = 1e300;
    for (int r = 0; r < shape.repeat; ++r) {
        const bench::RunFigures run =
            bench::mustRun(folder, {KESTRANE_BIN, "data.txt", "data.idx"});
        if (run.seconds < whole.seconds)
            whole = run;
    }
    std::printf("  whole run of the program, best of %d: %.3f s\n", shape.repeat, whole.seconds);
    bench::printPeakAgainstData(whole.peakKilobytes, shape, false);

    const std::string tablePath = folder + "/phases.txt";
    const bench::RunFigures timed =
        bench::mustRun(folder, {KESTRANE_TIMED_BIN, "data.txt", "data.idx"}, tablePath);
    std::printf("  timed build, by phase (run %.3f s):\n", timed.seconds);
    bench::printPhaseTable(bench::readPhaseTable(tablePath));

    bench::removeFolder(folder, shape.keep);
    return 0;
}
