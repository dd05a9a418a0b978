// Kestrane's recursion under each kind of schedule: which per-step files a
// run leaves, their layout and modes, and that every step trains on the
// genes that the step before ranked best.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "small_data_set.h"
#include "test_support.h"

using testing_support::kFullProgressBar;
using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::listFiles;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

struct GeneTable {
    std::string header;
    std::vector<std::pair<std::string, double>> rows;
};

GeneTable readGeneTable(const std::string& path)
{
    GeneTable table;
    std::istringstream in(readFile(path));
    std::getline(in, table.header);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        table.rows.emplace_back(line.substr(0, tab), std::strtod(line.c_str() + tab + 1, nullptr));
    }
    return table;
}

std::vector<std::string> namesOf(const GeneTable& table, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count && i < table.rows.size(); ++i)
        names.push_back(table.rows[i].first);
    return names;
}

std::vector<std::string> stepFiles(const std::vector<int>& counts)
{
    std::vector<std::string> names = {"expression.txt", "index.txt"};
    for (int n : counts)
        for (const char* suffix : {"g.genes", "g.model", "g.sort"})
            names.push_back(std::to_string(n) + suffix);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The checks every successful run must pass, for the steps `counts` in
// order: the files and nothing else, the tables' header and modes, the
// scores in descending order, and each step's genes being the best-ranked
// genes of the step before, in ranked order.
void expectRecursion(const ScratchDir& dir, const std::vector<int>& counts,
                     const testing_support::RunResult& result)
{
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, kFullProgressBar);
    EXPECT_FALSE(fileExists(dir.file("Progress.txt")));
    EXPECT_EQ(listFiles(dir.path()), stepFiles(counts));
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::string n = std::to_string(counts[k]);
        SCOPED_TRACE("step " + n);
        const GeneTable genes = readGeneTable(dir.file(n + "g.genes"));
        const GeneTable sorted = readGeneTable(dir.file(n + "g.sort"));
        EXPECT_EQ(genes.header, "\tWeigths");
        EXPECT_EQ(sorted.header, "\tWeigths");
        EXPECT_EQ(fileMode(dir.file(n + "g.genes")), 0600);
        EXPECT_EQ(fileMode(dir.file(n + "g.sort")), 0600);
        EXPECT_EQ(genes.rows.size(), sorted.rows.size());
        for (std::size_t i = 1; i < sorted.rows.size(); ++i)
            EXPECT_GE(sorted.rows[i - 1].second, sorted.rows[i].second);
        if (k > 0 && counts[k] != counts[k - 1]) {
            const GeneTable before = readGeneTable(dir.file(std::to_string(counts[k - 1]) + "g.sort"));
            // Control rows have no lines, so the named genes among the n
            // best are the first named rows of the table before.
            EXPECT_LE(genes.rows.size(), static_cast<std::size_t>(counts[k]));
            EXPECT_EQ(namesOf(genes, genes.rows.size()), namesOf(before, genes.rows.size()));
        }
    }
}

testing_support::RunResult runKestrane(const ScratchDir& dir, std::vector<std::string> options)
{
    std::vector<std::string> words = {"expression.txt", "index.txt"};
    words.insert(words.end(), options.begin(), options.end());
    return runProgram(KESTRANE_BIN, words, dir.path());
}

TEST(TrainerSchedules, FixedAndDivideByN)
{
    struct Case {
        std::vector<std::string> options;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {{}, {25, 20, 10, 5}},
        {{"-fixed"}, {25, 20, 10, 5}},
        {{"-divbyn", "2"}, {25, 12, 6, 3}},
        {{"-divbyn", "2.5"}, {25, 10, 4}},
        {{"-divbyn", "1"}, {25}},
        {{"-divbyn", "-2"}, {25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options[0] + " " + c.options.back());
        ScratchDir dir;
        small_data_set::write(dir.path());
        expectRecursion(dir, c.counts, runKestrane(dir, c.options));
    }
}

// The first step trains on all genes in file order; control rows count as
// genes but have no line in the tables.
TEST(TrainerSchedules, FirstStepTablesFollowTheFileAndSkipControlRows)
{
    ScratchDir dir;
    small_data_set::Options options;
    options.controls = 3;
    small_data_set::write(dir.path(), options);
    expectRecursion(dir, {25, 20, 10, 5}, runKestrane(dir, {}));
    const GeneTable first = readGeneTable(dir.file("25g.genes"));
    ASSERT_EQ(first.rows.size(), 22u);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(first.rows[static_cast<std::size_t>(i)].first, small_data_set::geneName(i + 3));
}

TEST(TrainerSchedules, SelectionFileIsSortedAndKeepsDuplicates)
{
    ScratchDir dir;
    small_data_set::write(dir.path());
    writeFile(dir.file("counts.txt"), "5\n20\n5\n");
    const auto result = runKestrane(dir, {"-user", "counts.txt"});
    std::vector<std::string> expected = stepFiles({20, 5});
    expected.push_back("counts.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, kFullProgressBar);
    EXPECT_EQ(listFiles(dir.path()), expected);

    // The largest count is taken from the front of the file, in file order.
    const GeneTable first = readGeneTable(dir.file("20g.genes"));
    ASSERT_EQ(first.rows.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(first.rows[static_cast<std::size_t>(i)].first, small_data_set::geneName(i));
    // Both 5-gene steps train on the five best genes of the 20-gene step.
    std::vector<std::string> best = namesOf(readGeneTable(dir.file("20g.sort")), 5);
    std::vector<std::string> last = namesOf(readGeneTable(dir.file("5g.genes")), 5);
    std::sort(best.begin(), best.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, best);
}

TEST(TrainerSchedules, RefusedSchedulesEndBeforeTheBar)
{
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* message;
    };
    const char* const message31 =
        "\n    Error! The proposed gene selection exceeds the available genes.\n";
    const char* const message36 = "\n    Error! The proposed Gene selection ration is invalid.\n";
    const Case cases[] = {
        {{"-user", "counts.txt"}, 31, message31},
        {{"-ratio", "0"}, 36, message36},
        {{"-ratio", "1"}, 36, message36},
        {{"-ratio", "0.99999999"}, 36, message36},
        {{"-ratio", "."}, 36, message36},
        {{"-ratio", "-0.5"}, 36, message36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        ScratchDir dir;
        small_data_set::write(dir.path());
        writeFile(dir.file("counts.txt"), "10\n26\n");
        const auto result = runKestrane(dir, c.options);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.message);
        EXPECT_EQ(listFiles(dir.path()),
                  (std::vector<std::string>{"counts.txt", "expression.txt", "index.txt"}));
    }
}

// The next count of the ratio schedule, recomputed from a written table: the
// smallest count whose leading scores carry more than the ratio of the total.
int nextRatioCount(const GeneTable& sorted, double ratio)
{
    double total = 0.0;
    for (const auto& row : sorted.rows)
        total += std::abs(row.second);
    double sum = 0.0;
    int k = 0;
    const int n = static_cast<int>(sorted.rows.size());
    while (k < n) {
        sum += std::abs(sorted.rows[static_cast<std::size_t>(k)].second);
        ++k;
        if (sum / total > ratio)
            break;
    }
    return k;
}

TEST(TrainerSchedules, RatioStopsWhenTheCountNoLongerShrinks)
{
    for (const char* ratio : {"0.5", "0.9"}) {
        SCOPED_TRACE(ratio);
        ScratchDir dir;
        small_data_set::Options options;
        options.genes = 40;
        small_data_set::write(dir.path(), options);
        const auto result = runKestrane(dir, {"-ratio", ratio});

        std::vector<int> counts = {40};
        while (counts.size() < 41) {
            const int n = counts.back();
            const std::string table = dir.file(std::to_string(n) + "g.sort");
            ASSERT_TRUE(fileExists(table)) << table;
            const int next = nextRatioCount(readGeneTable(table), std::atof(ratio));
            if (next == n)
                break;
            counts.push_back(next);
        }
        EXPECT_GT(counts.size(), 1u);
        expectRecursion(dir, counts, result);
    }
}

}  // namespace
