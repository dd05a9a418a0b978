/*
 * Checks how the list of gene counts for a run is built and how its parameters are judged. The
 * buildSchedule tests go through one helper, which copies the returned array into a vector and
 * frees it, so that they can compare whole schedules along with the error code. The other tests
 * cover countGenesForRatio, which picks the next gene count from a list of scores, and
 * hasNonNumericChar, which screens text by its characters.
 */
#include "schedules.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

struct Built {
    ErrorCode code;
    std::vector<int> steps;
};

Built build(int geneCount, int algorithm, float parameter, const char* selectionFile = nullptr)
{
    int* schedule = nullptr;
    // Starts at -1 so that a call which hands out no schedule must set the count to 0 itself to
    // pass the check below.
    int stepCount = -1;
    Built built;
    built.code = buildSchedule(geneCount, algorithm, selectionFile, parameter, &schedule, &stepCount);
    if (schedule != nullptr)
        built.steps.assign(schedule, schedule + stepCount);
    else
        EXPECT_EQ(0, stepCount);
    // The caller owns the array, even when an error code comes with it; freeing a null pointer
    // does nothing.
    std::free(schedule);
    return built;
}

struct ScheduleCase {
    int geneCount;
    float parameter;
    std::vector<int> steps;
};

// The gene count itself comes first, followed by the list entries strictly below it, so 1000
// appears once for 1000 genes, and 3 genes give just {3}.
TEST(BuildSchedule, FixedKeepsTheListEntriesBelowTheGeneCount)
{
    const std::vector<ScheduleCase> cases = {
        {12625, 0, {12625, 1000, 500, 200, 100, 50, 30, 20, 10, 5}},
        {1001, 0, {1001, 1000, 500, 200, 100, 50, 30, 20, 10, 5}},
        {1000, 0, {1000, 500, 200, 100, 50, 30, 20, 10, 5}},
        {999, 0, {999, 500, 200, 100, 50, 30, 20, 10, 5}},
        {700, 0, {700, 500, 200, 100, 50, 30, 20, 10, 5}},
        {25, 0, {25, 20, 10, 5}},
        {5, 0, {5}},
        {3, 0, {3}},
    };
    for (const ScheduleCase& c : cases) {
        const Built built = build(c.geneCount, Fixed, c.parameter);
        EXPECT_EQ(0, built.code);
        EXPECT_EQ(c.steps, built.steps) << "N = " << c.geneCount;
    }
}

// Each quotient is cut to a whole number before the next division: 100 / 2.5 = 40, then 16, then
// 6.4 becomes 6, and 2.4 becomes 2. The list ends before a quotient below 2, though a starting
// count of 1 is kept. Divisors of 1 or less leave only the gene count.
TEST(BuildSchedule, DivByNDividesInTheDivisorsSinglePrecision)
{
    const std::vector<ScheduleCase> cases = {
        {12625, 2, {12625, 6312, 3156, 1578, 789, 394, 197, 98, 49, 24, 12, 6, 3}},
        {100, 2.5f, {100, 40, 16, 6, 2}},
        {1000, 10, {1000, 100, 10}},
        // 1.1f is slightly above 1.1, so 11 / 1.1f is just under 10.
        {11, 1.1f, {11, 9, 8, 7, 6, 5, 4, 3, 2}},
        {500, 1, {500}},
        {500, 0.5f, {500}},
        {500, 0, {500}},
        {500, -2, {500}},
        {500, 1e-40f, {500}},
        {500, std::numeric_limits<float>::infinity(), {500}},
        {1, 2, {1}},
    };
    for (const ScheduleCase& c : cases) {
        const Built built = build(c.geneCount, DivByN, c.parameter);
        EXPECT_EQ(0, built.code);
        EXPECT_EQ(c.steps, built.steps) << "N = " << c.geneCount << ", d = " << c.parameter;
    }
}

// 200 genes need 201 slots, and only the first is compared here. The ratio must lie strictly
// between 0 and 1, otherwise code 36 comes back; NaN is refused too.
TEST(BuildSchedule, RatioReservesOneSlotPerPossibleStep)
{
    const Built built = build(200, Ratio, 0.5f);
    EXPECT_EQ(0, built.code);
    ASSERT_EQ(201u, built.steps.size());
    EXPECT_EQ(200, built.steps[0]);

    // 0.99999999 reads as exactly 1 in single precision.
    for (float ratio : {0.0f, 1.0f, 0.99999999f, -0.5f, 2.0f,
                        std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(36, build(200, Ratio, ratio).code) << ratio;
}

// Duplicates are kept, and an entry equal to the gene count is allowed: 50 passes for 50 genes but
// gives code 31 for 40. A missing file (18) and a null path (17) have different codes.
TEST(BuildSchedule, UserSortsTheSelectionFileDescending)
{
    ScratchDir dir;
    const std::string path = dir.file("selection.txt");
    writeFile(path, "10\n50\n20\n50\n");

    Built built = build(50, User, 0, path.c_str());
    EXPECT_EQ(0, built.code);
    EXPECT_EQ((std::vector<int>{50, 50, 20, 10}), built.steps);

    // The sorted list stays handed out with the refusal.
    built = build(40, User, 0, path.c_str());
    EXPECT_EQ(31, built.code);
    EXPECT_EQ((std::vector<int>{50, 50, 20, 10}), built.steps);

    EXPECT_EQ(18, build(50, User, 0, dir.file("missing.txt").c_str()).code);
    EXPECT_EQ(17, build(50, User, 0, nullptr).code);
}

// Code 0 alone does not promise a schedule, so a caller has to look at the array or the count as
// well.
TEST(BuildSchedule, UnknownAlgorithmGivesNoSchedule)
{
    const Built built = build(100, 7, 0);
    EXPECT_EQ(0, built.code);
    EXPECT_TRUE(built.steps.empty());
}

struct RatioCase {
    std::vector<double> scores;
    double ratio;
    int next;
};

// Shares are taken of the sum of absolute values, so -3 adds 3 to the total. When that total is
// zero, infinite or NaN, the full count is expected.
TEST(CountGenesForRatio, TakesTheLeadingScoresThatCarryMoreThanTheRatio)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<RatioCase> cases = {
        {{4, 3, 2, 1}, 0.5, 2},  // 0.4 is not above 0.5, 0.7 is
        // A ratio typed as 0.7 arrives as the single-precision 0.699999988.
        {{4, 3, 2, 1}, static_cast<double>(0.7f), 2},
        {{4, 3, 2, 1}, 0.7, 3},
        {{4, 2, 1, -3}, 0.5, 2},  // total 10, then 0.4 and 0.6
        {{1, 1}, 0.5, 2},         // exactly 0.5 is not enough
        {{0, 0, 0}, 0.5, 3},
        {{4, nan, 1}, 0.5, 3},
        {{inf, 1, 1}, 0.5, 3},
        {{9}, 0.99, 1},
    };
    for (const RatioCase& c : cases) {
        std::vector<double> scores = c.scores;
        int next = -1;
        EXPECT_EQ(0, countGenesForRatio(scores.data(), static_cast<int>(scores.size()), &next,
                                        c.ratio));
        EXPECT_EQ(c.next, next) << ::testing::PrintToString(c.scores) << " r = " << c.ratio;
    }
}

// A result of 0 does not mean the text is a number: the empty string, "E" and "1-2" pass, while
// "+2" and a tab are rejected.
TEST(HasNonNumericChar, ChecksCharactersOnly)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"2.5", 0}, {"1e-3", 0}, {" 3", 0}, {"", 0}, {"1-2", 0}, {"E", 0}, {"0.25E-1", 0},
        {"+2", 1},  {"2,5", 1},  {"0x10", 1}, {"\t3", 1}, {"3\t", 1}, {"nan", 1}, {"1f", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, hasNonNumericChar(c.first)) << '"' << c.first << '"';
}

}  // namespace
