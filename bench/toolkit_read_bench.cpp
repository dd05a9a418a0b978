// Reading a 128-sample by 12625-gene expression file against the floor of
// any reader: one read() of the file plus one strtod pass over its bytes.
//
//   toolkit_read_bench [folder]
//
// Writes its files into `folder` (default: the working directory): the
// suite's benchmark set from the example generator when it was built, and
// a set of the same shape with six decimals per value (about 15 MB).
// Prints the best of several rounds for each and their ratio.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "expression_file.h"

namespace {

constexpr int kSamples = 128;
constexpr int kGenes = 12625;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file of the benchmark's shape with deterministic values printed with
// six decimals.
void writeSixDecimalSet(const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fputs("Gene", out);
    for (int j = 0; j < kSamples; ++j)
        std::fprintf(out, "\tSample %03d", j + 1);
    std::fputc('\n', out);
    std::uint64_t state = 88172645463325252ULL;
    for (int i = 0; i < kGenes; ++i) {
        std::fprintf(out, i < 67 ? "AFFX-Control-%05d_at" : "G%05d_at", i + 1);
        for (int j = 0; j < kSamples; ++j) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            double value = static_cast<double>(state >> 11) / 9007199254740992.0 * 2000.0 - 200.0;
            std::fprintf(out, "\t%.6f", value);
        }
        std::fputc('\n', out);
    }
    std::fclose(out);
}

// The floor: the file in one read, then strtod from every cell start.
double baselineSeconds(const std::string& path, double* checksum)
{
    Clock::time_point start = Clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::vector<char> bytes(static_cast<std::size_t>(size) + 1);
    if (read(fd, bytes.data(), static_cast<std::size_t>(size)) != size)
        std::exit(1);
    close(fd);
    bytes[static_cast<std::size_t>(size)] = '\0';
    double sum = 0.0;
    const char* p = bytes.data();
    const char* end = p + size;
    while (p < end) {
        char* next;
        double value = std::strtod(p, &next);
        if (next == p) {
            ++p;  // a name, a separator or a line end
        } else {
            sum += value;
            p = next;
        }
    }
    *checksum = sum;
    return secondsSince(start);
}

double readerSeconds(const std::string& path, double* checksum)
{
    Clock::time_point start = Clock::now();
    double** data = nullptr;
    char** sampleNames = nullptr;
    char** geneNames = nullptr;
    int samples = 0;
    int genes = 0;
    ErrorCode code = readExpressionFile(path.c_str(), &data, &sampleNames, &geneNames, &samples, &genes);
    double seconds = secondsSince(start);
    if (code != 0) {
        std::fprintf(stderr, "%s: reader returned %d\n", path.c_str(), code);
        std::exit(1);
    }
    double sum = 0.0;
    for (int j = 0; j < samples; ++j)
        sum += data[j][genes - 1];
    *checksum = sum;
    start = Clock::now();
    releaseExpressionData(genes, samples, &data, &sampleNames, &geneNames, nullptr);
    return seconds + secondsSince(start);
}

void measure(const char* title, const std::string& path)
{
    struct stat info;
    stat(path.c_str(), &info);
    double bestBaseline = 1e9;
    double bestReader = 1e9;
    double checksum = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        bestBaseline = std::min(bestBaseline, baselineSeconds(path, &checksum));
        bestReader = std::min(bestReader, readerSeconds(path, &checksum));
    }
    std::printf("%s (%.1f MB)\n", title, static_cast<double>(info.st_size) / 1e6);
    std::printf("  read() + strtod pass : %8.2f ms\n", bestBaseline * 1e3);
    std::printf("  readExpressionFile   : %8.2f ms (release included)\n", bestReader * 1e3);
    std::printf("  ratio                : %8.2f (target: at most 1.5)\n", bestReader / bestBaseline);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
#ifdef GENERATOR_BIN
    std::string generated = folder + "/read_bench_generated.txt";
    std::string command = std::string(GENERATOR_BIN) + " --samples 128 --genes 12625 --controls 67 '" +
                          generated + "' '" + folder + "/read_bench_generated.idx'";
    if (std::system(command.c_str()) == 0)
        measure("example generator set, 128 x 12625", generated);
    else
        std::fprintf(stderr, "the example generator failed; measuring the own set only\n");
#endif
    std::string own = folder + "/read_bench_six_decimals.txt";
    writeSixDecimalSet(own);
    measure("six-decimal set, 128 x 12625", own);
    return 0;
}
