// Ranking the genes of one training step against that training itself: a
// 127-sample by 12625-gene matrix (the leave-one-out case of a 128-sample
// expression file), trained once, then ranked on fresh copies of the same
// rows and weights.  Prints the times; it never fails on them.

#include "gene_ranking.h"
#include "matrix_copies.h"
#include "training_call.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 127;
constexpr int kGenes = 12625;
constexpr int kRankRounds = 25;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void releaseRows(double** rows, int count)
{
    for (int j = 0; j < count; ++j)
        std::free(rows[j]);
    std::free(rows);
}

}  // namespace

int main()
{
    // Expression-like values; a few hundred genes shift with the class, and
    // a block of all-zero control rows ties at score 0 as in real files.
    std::mt19937 random(20240607);
    std::lognormal_distribution<double> level(6.0, 1.2);
    std::vector<int> labels(kSamples);
    std::vector<std::vector<double>> values(kSamples, std::vector<double>(kGenes));
    std::vector<double*> rows(kSamples);
    for (int j = 0; j < kSamples; ++j) {
        labels[j] = j % 3 == 0 ? 1 : -1;
        for (int i = 0; i < kGenes; ++i) {
            double value = i < 60 ? 0.0 : level(random);
            if (i >= 60 && i < 400 && labels[j] == 1)
                value *= 1.8;
            values[j][i] = value;
        }
        rows[j] = values[j].data();
    }
    std::vector<char*> names(kGenes);
    std::vector<std::string> nameTexts(kGenes);
    for (int i = 0; i < kGenes; ++i) {
        nameTexts[i] = "gene_" + std::to_string(i);
        names[i] = &nameTexts[i][0];
    }

    char modelPath[] = "/tmp/toolkit-rank-bench-XXXXXX";
    const int fd = mkstemp(modelPath);
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    close(fd);

    double* weights = nullptr;
    const Clock::time_point trainStart = Clock::now();
    const ErrorCode trained =
        trainLinearModel(rows.data(), labels.data(), kSamples, kGenes, modelPath, &weights);
    const double trainMs = millisecondsSince(trainStart);
    unlink(modelPath);
    if (trained != 0) {
        std::fprintf(stderr, "training failed with code %d\n", trained);
        return 1;
    }

    std::vector<double> rankMs;
    for (int round = 0; round < kRankRounds; ++round) {
        double** copy = nullptr;
        double* scores = nullptr;
        if (copyFirstGenes(rows.data(), kSamples, kGenes, &copy) != 0 ||
            copyVector(weights, kGenes, &scores) != 0) {
            std::fprintf(stderr, "out of memory\n");
            return 1;
        }
        std::vector<char*> nameCopy = names;
        char** nameArray = nameCopy.data();
        const Clock::time_point rankStart = Clock::now();
        const ErrorCode ranked =
            rankGenes(kGenes, &copy, nullptr, labels.data(), kSamples, &nameArray, &scores);
        rankMs.push_back(millisecondsSince(rankStart));
        releaseRows(copy, kSamples);
        std::free(scores);
        if (ranked != 0) {
            std::fprintf(stderr, "ranking failed with code %d\n", ranked);
            return 1;
        }
    }
    std::free(weights);

    std::sort(rankMs.begin(), rankMs.end());
    const double median = rankMs[rankMs.size() / 2];
    std::printf("ranking %d genes of %d samples against one training on them\n", kGenes, kSamples);
    std::printf("  training:        %10.3f ms\n", trainMs);
    std::printf("  ranking, median: %10.3f ms  (min %.3f, max %.3f, %d rounds)\n", median,
                rankMs.front(), rankMs.back(), kRankRounds);
    std::printf("  ranking / training: %.4f\n", median / trainMs);
    return 0;
}
