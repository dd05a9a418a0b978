// Writes a synthetic microarray data set: a kestrane2 expression file and
// the matching index file.  The output depends only on the parameters: the
// random numbers come from a fixed generator of our own and the normal
// deviates are built from uniforms by plain arithmetic, so the same command
// gives the same bytes on every machine.
//
//   generate_expression_data [--samples N] [--positives N] [--genes N]
//                            [--controls N] [--informative N] [--seed N]
//                            ExpressionFile IndexFile
//
// --genes counts every gene row, the "AFFX-" control rows included.  The
// defaults make the example set committed in this folder.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults stand for options not given. Both paths point into argv and are not owned;
// parseSettings sets them and replaces a positives of -1 before the struct is used.
struct Settings {
    long samples = 38;
    long positives = -1;  // -1: two thirds of the samples
    long genes = 1500;
    long controls = 6;
    long informative = 8;
    unsigned long long seed = 2024;
    const char* expressionPath = nullptr;
    const char* indexPath = nullptr;
};

// splitmix64: small, fast and identical everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        // Only the added constant moves the state on, wrapping modulo 2^64. The shifts and
        // multiplications scramble the copy z and never feed back into state_.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1) with 53 random bits.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    double uniform(double low, double high) { return low + (high - low) * uniform(); }

    // Approximately standard normal: the sum of twelve uniforms less six.
    // No library mathematics, so no platform differences.
    double normal()
    {
        // A uniform has mean 1/2 and variance 1/12, so twelve of them sum to mean 6 and variance
        // 1. The result stays between -6 and 6, and each call uses up twelve steps of the
        // generator.
        double sum = 0.0;
        for (int i = 0; i < 12; ++i)
            sum += uniform();
        return sum - 6.0;
    }

    // Uniform integer in [0, bound).
    long below(long bound) { return static_cast<long>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

void printUsage()
{
    std::fprintf(stderr,
                 "usage: generate_expression_data [--samples N] [--positives N] [--genes N]\n"
                 "                                [--controls N] [--informative N] [--seed N]\n"
                 "                                ExpressionFile IndexFile\n"
                 "  --samples N      samples (columns), at least 2 (default 38)\n"
                 "  --positives N    samples of class 1, the rest are -1 (default 2/3 of them)\n"
                 "  --genes N        gene rows, control rows included (default 1500)\n"
                 "  --controls N     \"AFFX-\" control rows among them (default 6)\n"
                 "  --informative N  genes whose level differs between the classes (default 8)\n"
                 "  --seed N         seed of the generator (default 2024)\n");
}

bool parseNumber(const char* text, long minimum, long* value)
{
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // "12x" fails because end stops at the x, an empty text because end never moves, and a number
    // too large for long through errno. *value is left alone in each case.
    if (errno != 0 || end == text || *end != '\0' || parsed < minimum)
        return false;
    *value = parsed;
    return true;
}

// Options and paths may be mixed in any order, and a repeated option overrides the earlier one.
// Checks that compare several settings wait until the loop is over, since any of them may still
// change before that.
bool parseSettings(int argc, char** argv, Settings* settings)
{
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strncmp(word, "--", 2) != 0) {
            paths.push_back(word);
            continue;
        }
        static const char* const known[] = {"--samples", "--positives", "--genes",
                                            "--controls", "--informative", "--seed"};
        // Names are checked before the value is looked at, so the final else of the chain below
        // can only mean --seed.
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || std::strcmp(word, name) == 0;
        if (!isKnown) {
            std::fprintf(stderr, "generate_expression_data: unknown option %s\n", word);
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "generate_expression_data: %s needs a value\n", word);
            return false;
        }
        // Stepping i here keeps the value from being read as a path or an option on the next
        // round.
        const char* value = argv[++i];
        long number = 0;
        bool ok = false;
        if (std::strcmp(word, "--samples") == 0)
            ok = parseNumber(value, 2, &settings->samples);
        else if (std::strcmp(word, "--positives") == 0)
            ok = parseNumber(value, 1, &settings->positives);
        else if (std::strcmp(word, "--genes") == 0)
            ok = parseNumber(value, 1, &settings->genes);
        else if (std::strcmp(word, "--controls") == 0)
            ok = parseNumber(value, 0, &settings->controls);
        else if (std::strcmp(word, "--informative") == 0)
            ok = parseNumber(value, 0, &settings->informative);
        else {
            // parseNumber writes a long while the seed is unsigned, so it goes through number; the
            // minimum of 0 keeps the conversion from wrapping.
            ok = parseNumber(value, 0, &number);
            settings->seed = static_cast<unsigned long long>(number);
        }
        if (!ok) {
            std::fprintf(stderr, "generate_expression_data: bad value for %s: %s\n", word, value);
            return false;
        }
    }
    if (paths.size() != 2) {
        std::fprintf(stderr, "generate_expression_data: give an expression file and an index file\n");
        return false;
    }
    settings->expressionPath = paths[0];
    settings->indexPath = paths[1];
    // The division rounds down, so class 1 gets the remainder: 38 samples give 38 - 12 = 26
    // positives.
    if (settings->positives < 0)
        settings->positives = settings->samples - settings->samples / 3;
    if (settings->positives >= settings->samples) {
        std::fprintf(stderr, "generate_expression_data: both classes need samples\n");
        return false;
    }
    // chooseRowKinds draws until every informative row has found an ordinary one; without this
    // check its loop might never end.
    if (settings->controls + settings->informative > settings->genes) {
        std::fprintf(stderr, "generate_expression_data: more control and informative rows than genes\n");
        return false;
    }
    if (settings->samples > 1000000 || settings->genes > 10000000) {
        std::fprintf(stderr, "generate_expression_data: data set too large\n");
        return false;
    }
    return true;
}

// Decimal digits of a non-negative value: 9 gives 1, 38 gives 2, 1500 gives 4, and 0 still counts
// as one digit.
int digitsOf(long value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Each gene row is a control row, an ordinary gene or one that carries the
// class signal; the control rows come first.
enum class RowKind { Control, Ordinary, Informative };

std::vector<RowKind> chooseRowKinds(const Settings& s, Random& random)
{
    std::vector<RowKind> kinds(static_cast<std::size_t>(s.genes), RowKind::Ordinary);
    for (long i = 0; i < s.controls; ++i)
        kinds[static_cast<std::size_t>(i)] = RowKind::Control;
    long placed = 0;
    // Draws cover only the rows after the controls: with 1500 genes and 6 controls, rows 6 to
    // 1499. If every row is a control this is 0, but then no informative rows are wanted and below
    // is not called with a zero bound.
    const long ordinary = s.genes - s.controls;
    while (placed < s.informative) {
        std::size_t row = static_cast<std::size_t>(s.controls + random.below(ordinary));
        // A row drawn a second time is not counted, so the informative rows are all different.
        if (kinds[row] == RowKind::Ordinary) {
            kinds[row] = RowKind::Informative;
            ++placed;
        }
    }
    return kinds;
}

// Class 1 for `positives` of the samples, spread over the columns by a
// Fisher-Yates shuffle so that the classes interleave as in real studies.
std::vector<int> chooseLabels(const Settings& s, Random& random)
{
    std::vector<int> labels(static_cast<std::size_t>(s.samples), -1);
    for (long i = 0; i < s.positives; ++i)
        labels[static_cast<std::size_t>(i)] = 1;
    for (long i = s.samples - 1; i > 0; --i) {
        // The bound i + 1 lets a label stay where it is; leaving i out would make some orders
        // impossible.
        long j = random.below(i + 1);
        std::swap(labels[static_cast<std::size_t>(i)], labels[static_cast<std::size_t>(j)]);
    }
    return labels;
}

// Owns one open file. The destructor covers early returns, while close is the way to learn whether
// the writing succeeded. Copying is disabled because two owners would close the same handle twice.
// The path is kept as a pointer for the error message, so it must outlive the object.
class OutputFile {
public:
    explicit OutputFile(const char* path) : file_(std::fopen(path, "wb")), path_(path) {}
    ~OutputFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* get() const { return file_; }
    bool close()
    {
        // ferror reports writes that failed earlier, and fclose those that fail only when the last
        // buffer is flushed.
        bool ok = file_ != nullptr && std::ferror(file_) == 0;
        if (file_ != nullptr && std::fclose(file_) != 0)
            ok = false;
        // Keeps the destructor from closing the handle again.
        file_ = nullptr;
        if (!ok)
            std::fprintf(stderr, "generate_expression_data: cannot write %s\n", path_);
        return ok;
    }

private:
    std::FILE* file_;
    const char* path_;
};

// All draws come from one generator, so their order is part of the output: row kinds, labels, then
// for each row its level, spread, any class shift and one normal per sample. Moving, adding or
// dropping a draw changes everything after it.
bool writeDataSet(const Settings& s)
{
    Random random(s.seed);
    const std::vector<RowKind> kinds = chooseRowKinds(s, random);
    const std::vector<int> labels = chooseLabels(s, random);

    OutputFile expression(s.expressionPath);
    OutputFile index(s.indexPath);
    if (expression.get() == nullptr || index.get() == nullptr) {
        std::fprintf(stderr, "generate_expression_data: cannot create %s\n",
                     expression.get() == nullptr ? s.expressionPath : s.indexPath);
        return false;
    }

    // Zero padding gives all headings the same length: 38 samples run from "Patient 01" to
    // "Patient 38", while 100 samples start at "Patient 001".
    const int width = digitsOf(s.samples) < 2 ? 2 : digitsOf(s.samples);
    std::fputs("Gene", expression.get());
    for (long j = 0; j < s.samples; ++j)
        std::fprintf(expression.get(), "\tPatient %0*ld", width, j + 1);
    std::fputc('\n', expression.get());

    const int geneWidth = digitsOf(s.genes) < 5 ? 5 : digitsOf(s.genes);
    long controlNumber = 0;
    long geneNumber = 0;
    for (long i = 0; i < s.genes; ++i) {
        const RowKind kind = kinds[static_cast<std::size_t>(i)];
        // Log-scale intensities: each gene has its own level and spread.
        const double level = random.uniform(4.0, 12.0);
        const double spread = random.uniform(0.25, 0.9);
        double shift = 0.0;
        if (kind == RowKind::Informative) {
            // The shift is measured in the gene's own spread, so the classes lie 1.5 to 3 standard
            // deviations apart however noisy the gene is. A spread of 0.5 gives a shift between
            // 0.75 and 1.5, upwards or downwards with equal chance.
            const double size = random.uniform(1.5, 3.0) * spread;
            shift = random.below(2) == 0 ? size : -size;
        }
        if (kind == RowKind::Control)
            std::fprintf(expression.get(), "AFFX-Control-%02ld_at", ++controlNumber);
        else
            std::fprintf(expression.get(), "G%0*ld_at", geneWidth, ++geneNumber);
        for (long j = 0; j < s.samples; ++j) {
            double value = level + spread * random.normal();
            if (labels[static_cast<std::size_t>(j)] == 1)
                value += shift;
            std::fprintf(expression.get(), "\t%.3f", value);
        }
        std::fputc('\n', expression.get());
    }

    // One label per line, in the same order as the sample columns of the expression file.
    for (int label : labels)
        std::fprintf(index.get(), "%d\n", label);

    bool ok = expression.close();
    // index.close() stands first so that it runs, and reports its own failure, even when the
    // expression file has already failed.
    return index.close() && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (!parseSettings(argc, argv, &settings)) {
        printUsage();
        return 2;
    }
    // Exit status 1 means the files could not be written, as distinct from 2 for a bad command
    // line.
    return writeDataSet(settings) ? 0 : 1;
}
