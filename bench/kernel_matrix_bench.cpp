// The kernel matrix against the rows it replaces, on a loaded expression
// file: its computation once against the full Q rows of all samples, then
// the first step of every leave-one-out case (all genes in file order)
// trained with its kernel rows summed and served from the matrix, the two
// in turn case after case so that a busy spell hits both alike.  The model
// files of the two are compared byte for byte, and so are the weights.
//
//   kernel_matrix_bench [--shuffled] [--cases N] [--genes N] EXPRESSION INDEX
//   kernel_matrix_bench [--shuffled] [--cases N] [--genes N]
//
// Without files it generates the large set, 128 x 12625.  --shuffled
// shuffles the labels as a permutation run does; --cases limits the cases;
// --genes trains on the first N genes (a selection file's largest count).

#include "kernel.h"
#include "kernel_matrix.h"
#include "labelled_samples.h"
#include "standard_svm.h"
#include "training_call.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Trained {
    ErrorCode code = -1;
    std::string model;
    std::vector<double> weights;
    double seconds = 0;
};

template <typename Train>
Trained timedTraining(const std::string& path, int genes, Train train)
{
    Trained result;
    double* weights = nullptr;
    const auto start = Clock::now();
    result.code = train(path.c_str(), &weights);
    result.seconds = secondsSince(start);
    result.model = readWhole(path);
    if (weights != nullptr)
        result.weights.assign(weights, weights + genes);
    std::free(weights);
    unlink(path.c_str());
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    bool shuffled = false;
    int caseLimit = -1;
    int geneLimit = -1;
    std::vector<std::string> files;
    for (int a = 1; a < argc; ++a) {
        const std::string word = argv[a];
        if (word == "--shuffled")
            shuffled = true;
        else if (word == "--cases" && a + 1 < argc)
            caseLimit = std::atoi(argv[++a]);
        else if (word == "--genes" && a + 1 < argc)
            geneLimit = std::atoi(argv[++a]);
        else
            files.push_back(word);
    }
    const std::string folder = bench::scratchFolder("kernel-matrix-bench");
    if (files.empty()) {
#ifdef GENERATOR_BIN
        bench::SetShape shape;
        shape.generate(folder);
        files = {folder + "/data.txt", folder + "/data.idx"};
#else
        std::fprintf(stderr, "usage: %s [--shuffled] [--cases N] [--genes N] EXPRESSION INDEX\n",
                     argv[0]);
        return 2;
#endif
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: %s [--shuffled] [--cases N] [--genes N] EXPRESSION INDEX\n",
                     argv[0]);
        return 2;
    }

    LoadedSamples loaded;
    if (readLabelledSamples(files[0].c_str(), files[1].c_str(), &loaded) != 0) {
        std::fprintf(stderr, "cannot read %s and %s\n", files[0].c_str(), files[1].c_str());
        return 1;
    }
    double** rows = loaded.matrix;
    const int samples = loaded.sampleCount;
    const int genes = loaded.geneCount;
    const int* labels = loaded.labels;
    const int n = geneLimit > 0 && geneLimit < genes ? geneLimit : genes;
    std::vector<int> allLabels(labels, labels + samples);
    if (shuffled)
        std::shuffle(allLabels.begin(), allLabels.end(), std::mt19937(12345));
    std::printf("%d samples x %d genes, first step on %d genes%s\n", samples, genes, n,
                shuffled ? ", shuffled labels" : "");

    // The matrix against every full Q row of the loaded samples, which holds
    // each of its values twice over.
    KernelMatrix matrix;
    double matrixSeconds = 1e300;
    double rowSeconds = 1e300;
    std::vector<double> fullRows(static_cast<size_t>(samples) * samples);
    for (int round = 0; round < 5; ++round) {
        releaseKernelMatrix(&matrix);
        auto start = Clock::now();
        if (computeKernelMatrix(rows, samples, n, &matrix) != 0)
            return 1;
        matrixSeconds = std::min(matrixSeconds, secondsSince(start));
        StandardSVM svm;
        svm.dense_rows = rows;
        svm.input_dim = n;
        svm.example_count = samples;
        DotKernel kernel(&svm);
        start = Clock::now();
        for (int i = 0; i < samples; ++i)
            kernel.evalRow(i, nullptr, samples, fullRows.data() + static_cast<size_t>(i) * samples);
        rowSeconds = std::min(rowSeconds, secondsSince(start));
        svm.dense_rows = nullptr;
    }
    const bool sameValues = std::memcmp(fullRows.data(), matrix.values,
                                        fullRows.size() * sizeof(double)) == 0;
    std::printf("kernel matrix %.4f s; all %d full rows summed %.4f s (rows / matrix %.2f); "
                "values %s\n",
                matrixSeconds, samples, rowSeconds, rowSeconds / matrixSeconds,
                sameValues ? "bit-identical" : "DIFFERENT");

    const int cases = caseLimit > 0 && caseLimit < samples ? caseLimit : samples;
    double summedSeconds = 0;
    double servedSeconds = 0;
    int identical = 0;
    int solved = 0;
    const std::string path = folder + "/first.model";
    for (int heldOut = 0; heldOut < cases; ++heldOut) {
        std::vector<double*> caseRows;
        std::vector<int> caseLabels;
        for (int s = 0; s < samples; ++s) {
            if (s == heldOut)
                continue;
            caseRows.push_back(rows[s]);
            caseLabels.push_back(allLabels[s]);
        }
        const int count = samples - 1;
        const Trained summed = timedTraining(path, n, [&](const char* at, double** w) {
            return trainLinearModel(caseRows.data(), caseLabels.data(), count, n, at, w);
        });
        const Trained served = timedTraining(path, n, [&](const char* at, double** w) {
            return trainLinearModelWithMatrix(caseRows.data(), caseLabels.data(), count, n, at, w,
                                              &matrix, heldOut);
        });
        summedSeconds += summed.seconds;
        servedSeconds += served.seconds;
        if (summed.code == 0)
            ++solved;
        if (summed.code == served.code && summed.model == served.model
            && summed.weights == served.weights)
            ++identical;
    }
    std::printf("first step of %d cases (%d solved): rows summed %.3f s, served from the matrix "
                "%.3f s (+ the matrix once %.4f s); speed-up %.2fx; %d of %d models and weights "
                "identical\n",
                cases, solved, summedSeconds, servedSeconds, matrixSeconds,
                summedSeconds / (servedSeconds + matrixSeconds), identical, cases);
    releaseKernelMatrix(&matrix);
    bench::removeFolder(folder, false);
    return identical == cases && sameValues ? 0 : 1;
}
