// The solver's innermost loop, the gradient update that chooses the next
// pair, in its plain form against the two-wide form the solver runs, on the
// states of real trainings: Brindlow's small steps (127 examples, 5 to 20
// genes, shuffled labels), which take hundreds of thousands of pair steps
// each.  The two forms are timed in turn, round after round, so that a busy
// spell of a shared machine hits both alike; each keeps its best round.
// Also prints each training's pair steps and time per step.  Prints figures
// only; the results of the two forms are compared bit for bit.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench_examples.h"
#include "kernel.h"
#include "pair_choice.h"
#include "standard_svm.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool sameChoice(const PairChoice& a, const PairChoice& b)
{
    return a.i == b.i && a.j == b.j && std::memcmp(&a.max, &b.max, sizeof a.max) == 0
           && std::memcmp(&a.min, &b.min, sizeof a.min) == 0;
}

// One pass of each form, `passes` times per round, over the state a trained
// solver ended in: its labels, statuses and active set, the Q rows of its
// last pair, and small steps of both signs.
template <bool kIndexed>
void benchLoop(StandardSVM& svm, const char* what)
{
    const int n = svm.variable_count;
    const int count = kIndexed ? svm.active_count : n;
    const int* active = svm.active_index;
    std::vector<double> up(static_cast<size_t>(n));
    std::vector<double> down(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        setChoiceFactors(up.data(), down.data(), k, svm.labels[k], svm.status[k]);
    const double* qi = svm.row_i;
    const double* qj = svm.row_j;
    std::vector<double> plainGradient(svm.gradient, svm.gradient + n);
    std::vector<double> wideGradient = plainGradient;
    const int passes = 20000;

    bool identical = true;
    double plain = 1e300;
    double wide = 1e300;
    for (int round = 0; round < 15; ++round) {
        auto start = Clock::now();
        PairChoice a;
        for (int pass = 0; pass < passes; ++pass) {
            const double d = pass % 2 == 0 ? 1e-9 : -1e-9;
            a = updateAndChoosePlain<kIndexed>(count, active, plainGradient.data(), qi, d, qj, -d,
                                               svm.labels, svm.status);
        }
        plain = std::min(plain, secondsSince(start));
        start = Clock::now();
        PairChoice b;
        for (int pass = 0; pass < passes; ++pass) {
            const double d = pass % 2 == 0 ? 1e-9 : -1e-9;
            b = updateAndChooseTwoWide<kIndexed>(count, active, wideGradient.data(), qi, d, qj, -d,
                                                 svm.labels, svm.status, up.data(), down.data());
        }
        wide = std::min(wide, secondsSince(start));
        identical = identical && sameChoice(a, b)
                    && std::memcmp(plainGradient.data(), wideGradient.data(),
                                   plainGradient.size() * sizeof(double)) == 0;
    }
    std::printf("  %-34s %4d variables: plain %6.1f ns/pass, two-wide %6.1f ns/pass, "
                "speed-up %.2fx, results %s\n",
                what, count, plain * 1e9 / passes, wide * 1e9 / passes, plain / wide,
                identical ? "bit-identical" : "DIFFERENT");
}

void benchTraining(int count, int dim, unsigned seed)
{
    bench::Examples e = bench::makeExamples(count, dim, seed, bench::LabelOrder::ShuffledHalves);
    double best = 1e300;
    int steps = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        StandardSVM svm;
        DotKernel kernel(&svm);
        const int result = svm.train(e.rows.data(), nullptr, e.labels.data(), count, dim, 10);
        best = std::min(best, secondsSince(start));
        steps = svm.iteration;
        if (round == 0) {
            std::printf("training, %d examples x %2d genes, shuffled labels: result %d, %d pair "
                        "steps, %d active at the end\n",
                        count, dim, result, steps, svm.active_count);
            benchLoop<false>(svm, "full pass, every variable");
            if (svm.shrunk)
                benchLoop<true>(svm, "shrunk pass, the active list");
        }
    }
    std::printf("  whole training %.3f ms, %.1f ns per pair step\n", best * 1e3,
                best * 1e9 / std::max(steps, 1));
}

}  // namespace

int main()
{
    for (int dim : {5, 10, 20})
        benchTraining(127, dim, 40u + static_cast<unsigned>(dim));
    return 0;
}
