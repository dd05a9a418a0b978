#include "leave_one_out_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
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
    ErrorCode stepScored(int n, const HeldOutScore& score, double*, char** geneOrder) override
    {
        decisionValues.push_back(score.decisionValue);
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

}  // namespace
