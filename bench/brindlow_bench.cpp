// One Brindlow permutation on the large set, run as its timed build: where
// the time went, its peak memory against the data it holds, and its cost
// next to one Tolvaric run on the same data (a permutation is a whole
// leave-one-out estimate, so the two should cost about the same; Brindlow
// writes no gene tables).
//
//   brindlow_bench [--samples N] [--genes N] [--controls N] [--keep]
//
// The defaults give the large set: 128 samples by 12625 genes, 67 of them
// control rows.  The set is made by the example generator in a scratch
// folder under $TMPDIR (or /tmp), removed afterwards unless --keep is given.

#include <cstdio>
#include <string>

#include "bench_support.h"

int main(int argc, char** argv)
{
    bench::SetShape shape;
    if (!shape.parse(argc, argv, false)) {
        std::fprintf(stderr,
                     "usage: brindlow_bench [--samples N] [--genes N] [--controls N] [--keep]\n");
        return 2;
    }
    const std::string folder = bench::scratchFolder("brindlow-bench");
    shape.generate(folder);
    std::printf("data set: %s samples x %s genes (%s control rows), fixed schedule\n",
                shape.samples.c_str(), shape.genes.c_str(), shape.controls.c_str());

    const std::string tablePath = folder + "/phases.txt";
    const bench::RunFigures permutation = bench::mustRun(
        folder, {BRINDLOW_TIMED_BIN, "data.txt", "data.idx", "perm.stat", "1", "-seed", "1"},
        tablePath);
    std::printf("brindlow, one permutation: %8.2f s\n", permutation.seconds);
    bench::printPhaseTable(bench::readPhaseTable(tablePath));
    bench::printPeakAgainstData(permutation.peakKilobytes, shape, true);
#ifdef TOLVARIC_BIN
    const bench::RunFigures validation =
        bench::mustRun(folder, {TOLVARIC_BIN, "data.txt", "data.idx", "cv.stat"});
    std::printf("tolvaric, one run:         %8.2f s\n", validation.seconds);
    std::printf("ratio brindlow / tolvaric: %8.3f\n", permutation.seconds / validation.seconds);
#endif

    bench::removeFolder(folder, shape.keep);
    return 0;
}
