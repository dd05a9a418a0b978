#include "leave_one_out_case.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
using testing_support::runInChild;
using testing_support::ScratchDir;

namespace {

// Five samples of four genes; gene 2 separates the classes best, gene 0
// a little, genes 1 and 3 are noise.
struct SmallSet {
    double values[5][4] = {
        {0.5, 0.1, 3.0, 0.2},
        {0.4, 0.3, 2.5, 0.1},
        {0.6, 0.2, 2.8, 0.4},
        {0.1, 0.2, -2.9, 0.3},
        {0.2, 0.4, -3.1, 0.1},
    };
    double* rows[5] = {values[0], values[1], values[2], values[3], values[4]};
    char names[5][3] = {"s0", "s1", "s2", "s3", "s4"};
    char* sampleNames[5] = {names[0], names[1], names[2], names[3], names[4]};
    char genes[4][3] = {"g0", "g1", "g2", "g3"};
    char* geneNames[4] = {genes[0], genes[1], genes[2], genes[3]};
    int schedule[2] = {4, 2};

    LeaveOneOutData data() { return {rows, sampleNames, geneNames, 5, 4, schedule, 2, nullptr}; }
};

// Records the calls a case makes, in order, and fails the call named in
// `failAt` with 16.
class RecordingReport : public CaseReport {
public:
    std::vector<std::string> calls;
    std::vector<double> decisionValues;
    std::vector<double> weights;  // every scored step's, one after the other
    std::string failAt;

    ErrorCode note(const std::string& call)
    {
        calls.push_back(call);
        return call == failAt ? kWriteFailed : kSuccess;
    }
    ErrorCode caseBegins(int heldOut) override { return note("begins " + std::to_string(heldOut)); }
    ErrorCode modelPath(int n, const char** path) override
    {
        *path = "case.model";
        return note("model " + std::to_string(n));
    }
    ErrorCode stepScored(int n, const HeldOutScore& score, double* stepWeights,
                         char** geneOrder) override
    {
        decisionValues.push_back(score.decisionValue);
        weights.insert(weights.end(), stepWeights, stepWeights + n);
        return note("scored " + std::to_string(n) + " " + geneOrder[0]);
    }
    ErrorCode stepRanked(int n, double*, char** geneOrder) override
    {
        return note("ranked " + std::to_string(n) + " " + geneOrder[0]);
    }
    ErrorCode cannotSolve(int n) override { return note("cannot solve " + std::to_string(n)); }
    void caseEnds() override { calls.push_back("ends"); }
};

// A case reports every step in order, tallies one vote per entry, removes
// the model file it scored with, and leaves the loaded data in file order.
TEST(LeaveOneOutCase, ReportsEveryStepAndKeepsTheLoadedOrder)
{
    ScratchDir dir(true);
    SmallSet set;
    const int labels[5] = {1, 1, 1, -1, -1};
    GeneCountStats tally[2] = {};
    RecordingReport report;

    ASSERT_EQ(runLeaveOneOutCase(set.data(), labels, 3, tally, report), kSuccess);
    const std::vector<std::string> expected = {"begins 3",     "model 4",  "scored 4 g0",
                                               "ranked 4 g2",  "model 2",  "scored 2 g2",
                                               "ranked 2 g2",  "ends"};
    EXPECT_EQ(report.calls, expected);
    EXPECT_EQ(tally[0].genes, 4);
    EXPECT_EQ(tally[0].votes, 1);
    EXPECT_EQ(tally[1].genes, 2);
    EXPECT_EQ(tally[1].votes, 1);
    EXPECT_EQ(tally[0].falsePositives + tally[0].falseNegatives, 0);
    EXPECT_FALSE(fileExists("case.model"));
    EXPECT_EQ(set.values[3][2], -2.9);
    EXPECT_STREQ(set.geneNames[0], "g0");
}

// A training without a solution (the training labels all alike) ends only
// the case, with no vote; a failure of the program's own writing ends it
// with that code.  The case is over either way.
TEST(LeaveOneOutCase, UnsolvableStepsAndFailedReportsEndTheCase)
{
    ScratchDir dir(true);
    SmallSet set;
    const int alike[5] = {1, 1, 1, 1, -1};
    GeneCountStats tally[2] = {};
    RecordingReport unsolvable;
    EXPECT_EQ(runLeaveOneOutCase(set.data(), alike, 4, tally, unsolvable), kSuccess);
    EXPECT_EQ(unsolvable.calls,
              (std::vector<std::string>{"begins 4", "model 4", "cannot solve 4", "ends"}));
    EXPECT_EQ(tally[0].votes, 0);
    EXPECT_EQ(tally[1].votes, 0);

    const int labels[5] = {1, 1, 1, -1, -1};
    struct Case {
        const char* failAt;
        size_t calls;
    };
    for (const Case& c : {Case{"begins 0", 2}, Case{"scored 4 g0", 4}, Case{"ranked 2 g2", 8}}) {
        RecordingReport failing;
        failing.failAt = c.failAt;
        EXPECT_EQ(runLeaveOneOutCase(set.data(), labels, 0, tally, failing), kWriteFailed)
            << c.failAt;
        EXPECT_EQ(failing.calls.size(), c.calls) << c.failAt;
        EXPECT_EQ(failing.calls.back(), "ends") << c.failAt;
    }
}

// A negative count from a selection file ends the run with 14 at its step,
// as the copy of that many genes always did.
TEST(LeaveOneOutCase, ANegativeCountEndsTheRunAtItsStep)
{
    ScratchDir dir(true);
    SmallSet set;
    set.schedule[1] = -2;
    const int labels[5] = {1, 1, 1, -1, -1};
    GeneCountStats tally[2] = {};
    RecordingReport report;
    EXPECT_EQ(runLeaveOneOutCase(set.data(), labels, 0, tally, report), kOutOfMemory);
    EXPECT_EQ(report.calls, (std::vector<std::string>{"begins 0", "model 4", "scored 4 g0",
                                                      "ranked 4 g2", "model -2", "ends"}));
    EXPECT_EQ(tally[0].votes, 1);
    EXPECT_EQ(tally[1].votes, 0);
}

// The first training of a case reads its kernel values from the run's
// matrix; every case then goes exactly as it goes without it.
TEST(LeaveOneOutCase, TheRunsKernelMatrixChangesNothingACaseFinds)
{
    ScratchDir dir(true);
    SmallSet set;
    LoadedSamples samples;  // a view of the set: emptied again before it goes
    samples.matrix = set.rows;
    samples.sampleNames = set.sampleNames;
    samples.geneNames = set.geneNames;
    samples.sampleCount = 5;
    samples.geneCount = 4;
    LeaveOneOutSetUp cases;
    ASSERT_EQ(cases.prepare(samples, set.schedule, 2), kSuccess);
    ASSERT_NE(cases.data().firstStepKernel, nullptr);
    samples.matrix = nullptr;
    samples.sampleNames = nullptr;
    samples.geneNames = nullptr;

    const int labels[5] = {1, -1, 1, -1, 1};
    for (int heldOut = 0; heldOut < 5; ++heldOut) {
        GeneCountStats plainTally[2] = {};
        GeneCountStats servedTally[2] = {};
        RecordingReport plain;
        RecordingReport served;
        ASSERT_EQ(runLeaveOneOutCase(set.data(), labels, heldOut, plainTally, plain), kSuccess);
        ASSERT_EQ(runLeaveOneOutCase(cases.data(), labels, heldOut, servedTally, served),
                  kSuccess);
        EXPECT_EQ(served.calls, plain.calls) << heldOut;
        EXPECT_EQ(served.decisionValues, plain.decisionValues) << heldOut;
        EXPECT_EQ(servedTally[0].falsePositives, plainTally[0].falsePositives) << heldOut;
        EXPECT_EQ(servedTally[1].falseNegatives, plainTally[1].falseNegatives) << heldOut;
    }
}

// Three thousand samples of two genes, the first of which separates the
// classes: the run's kernel matrix (72 MB) outweighs a training's 50 MB row
// cache, so a limit on the address space can leave room for a training
// alone, or for the matrix alone, but not for both.
struct WideSet {
    static constexpr int kSamples = 3000;
    std::vector<double> values;
    std::vector<double*> rows;
    std::vector<std::string> names;
    std::vector<char*> sampleNames;
    char genes[2][3] = {"g0", "g1"};
    char* geneNames[2] = {genes[0], genes[1]};
    std::vector<int> labels;
    int schedule[2] = {2, 1};

    WideSet() : values(2 * kSamples), rows(kSamples), names(kSamples), sampleNames(kSamples)
    {
        for (int i = 0; i < kSamples; ++i) {
            const int label = i % 3 == 0 ? -1 : 1;
            labels.push_back(label);
            values[2 * i] = label * (1.0 + 0.01 * (i % 17));
            values[2 * i + 1] = 0.05 * ((7 * i) % 13) - 0.3;
            rows[i] = &values[2 * i];
            names[i] = "s" + std::to_string(i);
            sampleNames[i] = &names[i][0];
        }
    }
    LeaveOneOutData plainData()
    {
        return {rows.data(), sampleNames.data(), geneNames, kSamples, 2, schedule, 2, nullptr};
    }
};

// The loaded samples a set-up reads, as a view of a test's set: emptied
// again before the holder would release them.
struct SamplesView {
    LoadedSamples samples;
    explicit SamplesView(WideSet& set)
    {
        samples.matrix = set.rows.data();
        samples.sampleNames = set.sampleNames.data();
        samples.geneNames = set.geneNames;
        samples.sampleCount = WideSet::kSamples;
        samples.geneCount = 2;
    }
    ~SamplesView()
    {
        samples.matrix = nullptr;
        samples.sampleNames = nullptr;
        samples.geneNames = nullptr;
    }
};

// Everything that a program writes of a case comes from what its report
// is handed and from the tally: all of it, the doubles exactly, for a few
// cases of the wide set.
std::string transcriptOfCases(const LeaveOneOutData& data, const int* labels)
{
    std::string text;
    char number[64];
    for (const int heldOut : {0, 1500, WideSet::kSamples - 1}) {
        GeneCountStats tally[2] = {};
        RecordingReport report;
        const ErrorCode code = runLeaveOneOutCase(data, labels, heldOut, tally, report);
        text += "case " + std::to_string(heldOut) + " gives " + std::to_string(code) + "\n";
        for (const std::string& call : report.calls)
            text += call + "\n";
        for (const double value : report.decisionValues) {
            std::snprintf(number, sizeof number, "%a\n", value);
            text += number;
        }
        for (const double weight : report.weights) {
            std::snprintf(number, sizeof number, "%a ", weight);
            text += number;
        }
        for (const GeneCountStats& entry : tally)
            text += "\n" + std::to_string(entry.genes) + " " + std::to_string(entry.votes) + " " +
                    std::to_string(entry.falsePositives) + " " +
                    std::to_string(entry.falseNegatives);
        text += "\n";
    }
    return text;
}

std::size_t addressSpaceInUse()
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%lu", &pages) != 1)
        pages = 0;
    std::fclose(statm);
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A run without room for its kernel matrix goes on without it: the set-up
// makes none, or a training that finds no room beside it lets it go for the
// rest of the run and is tried again.  Either way every case finds what it
// finds without the matrix, to the last bit.
TEST(LeaveOneOutCase, WithoutRoomForTheKernelMatrixARunFindsTheSame)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process where calloc gives null";
    if (addressSpaceInUse() == 0)
        GTEST_SKIP() << "no /proc/self/statm to measure the address space from";
    ScratchDir dir(true);
    WideSet set;
    const std::string plain = transcriptOfCases(set.plainData(), set.labels.data());
    ASSERT_EQ(plain.find("gives 14"), std::string::npos) << plain;

    const std::size_t matrixBytes = sizeof(double) * WideSet::kSamples * WideSet::kSamples;
    const std::size_t mebibyte = 1 << 20;
    struct Case {
        const char* what;
        std::size_t room;  // beyond what the process holds when the set-up begins
        const char* matrixMade;
    };
    const Case cases[] = {
        {"room for a training, not for the matrix", 60 * mebibyte, "none"},
        {"room for the matrix, not for a training beside it", matrixBytes + 20 * mebibyte,
         "held"},
    };
    for (const Case& c : cases) {
        const testing_support::RunResult limited = runInChild([&] {
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = addressSpaceInUse() + c.room;
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return;
            SamplesView view(set);
            LeaveOneOutSetUp setUp;
            if (setUp.prepare(view.samples, set.schedule, 2) != kSuccess)
                return;
            const KernelMatrix* matrix = setUp.data().firstStepKernel;
            const bool held = matrix != nullptr && matrix->values != nullptr;
            std::printf("matrix %s\n", held ? "held" : "none");
            std::fputs(transcriptOfCases(setUp.data(), set.labels.data()).c_str(), stdout);
            std::printf("matrix %s\n", matrix != nullptr && matrix->values != nullptr
                                            ? "still held" : "gone");
        });
        EXPECT_EQ(limited.output,
                  std::string("matrix ") + c.matrixMade + "\n" + plain + "matrix gone\n")
            << c.what;
    }
}

}  // namespace
