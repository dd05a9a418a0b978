/*
 * Scores single samples against a tiny model file whose decision value can be worked out by hand.
 * The model is built as a byte string, written to a scratch folder and read back by
 * scoreHeldOutSample through its path. One test compares the flags and the value with a table of
 * expected results; the other damages the same bytes, or names a file that is not there, and
 * expects the process to exit with a particular code.
 */
#include "held_out_scoring.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

// Writes the low byte first whatever the host's byte order, so 2 becomes 02 00 00 00. The shifts
// work on an unsigned copy, which keeps them well defined for negative values.
void appendInt32(std::string* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(static_cast<char>((bits >> shift) & 0xff));
}

void appendDouble(std::string* bytes, double value)
{
    // The bit pattern is copied, not converted: -1.0 is BFF0000000000000 in hex and goes out as
    // six zero bytes, then F0 and BF.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8)
        bytes->push_back(static_cast<char>((bits >> shift) & 0xff));
}

// A linear model with the single support vector (1, 2), coefficient 1 and
// bias -1: its decision value at x is x0 + 2 x1 - 1.
std::string linearModelFile()
{
    std::string bytes = "# model\n#\n# 1 support vectors\n# 0 at C\n";
    // Zero bytes are pushed one at a time because a string built from a literal would end at the
    // first of them.
    bytes.push_back('\0');  // classification
    bytes.push_back('\0');  // dense
    appendInt32(&bytes, 0);  // dot kernel
    appendInt32(&bytes, 1);  // support vectors
    appendInt32(&bytes, 2);  // input size
    // The order is bias, coefficient, then the two components of the support vector.
    appendDouble(&bytes, -1.0);
    appendDouble(&bytes, 1.0);
    appendDouble(&bytes, 1.0);
    appendDouble(&bytes, 2.0);
    return bytes;
}

// The flags start at -1, which no case expects, so one that the scorer left unset would fail the
// comparison.
struct Scored {
    int falsePositive = -1;
    int falseNegative = -1;
    int error = -1;
    double value = 0.0;
};

Scored score(const std::string& model, double x0, double x1, int label)
{
    double sample[2] = {x0, x1};
    Scored s;
    EXPECT_EQ(scoreHeldOutSample(model.c_str(), sample, label, &s.falsePositive, &s.falseNegative,
                                 &s.error, &s.value),
              0);
    return s;
}

TEST(HeldOutScoring, FlagsFollowTheSignOfValueTimesLabel)
{
    ScratchDir dir;
    const std::string model = dir.file("1g.model");
    writeFile(model, linearModelFile());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x0, x1;
        int label;
        int error, falsePositive, falseNegative;
    };
    // By hand, (2, 1) gives 2 + 2 - 1 = 3 and (1, 0) gives 1 + 0 - 1 = 0. In these rows an error
    // counts as a false positive when the label is negative and as a false negative otherwise,
    // label 0 included.
    const Case cases[] = {
        {2, 1, 1, 0, 0, 0},    // +3, right side
        {2, 1, -1, 1, 1, 0},   // +3, wrong side
        {-3, 0, -1, 0, 0, 0},  // -4, right side
        {-3, 0, 1, 1, 0, 1},   // -4, wrong side
        {1, 0, 1, 1, 0, 1},    // exactly 0 is an error for either label
        {1, 0, -1, 1, 1, 0},
        {nan, 0, 1, 1, 0, 1},  // so is a value that is not a number
        {nan, 0, -1, 1, 1, 0},
        {2, 1, 0, 1, 0, 1},    // a label of 0 is never right
        {-3, 0, 0, 1, 0, 1},
        {2, 1, 7, 0, 0, 0},    // any positive label is class 1
    };
    for (const Case& c : cases) {
        const Scored s = score(model, c.x0, c.x1, c.label);
        SCOPED_TRACE(::testing::Message() << "x = (" << c.x0 << ", " << c.x1 << "), label " << c.label);
        EXPECT_EQ(s.error, c.error);
        EXPECT_EQ(s.falsePositive, c.falsePositive);
        EXPECT_EQ(s.falseNegative, c.falseNegative);
        // NaN is unequal even to itself, so it needs its own check; the other values are small
        // whole numbers and compare exactly.
        if (std::isnan(c.x0))
            EXPECT_TRUE(std::isnan(s.value));
        else
            EXPECT_EQ(s.value, c.x0 + 2 * c.x1 - 1);
    }
    // Nothing survives from one scoring to the next.
    const Scored again = score(model, 2, 1, 1);
    EXPECT_EQ(again.value, 3.0);
    EXPECT_EQ(again.error, 0);
}

TEST(HeldOutScoringDeathTest, UnreadableModelFilesEndTheProcess)
{
    ScratchDir dir;
    std::string unknownKernel = linearModelFile();
    // The search finds the start of the last text line; 9 skips that line and 2 the two
    // single-byte fields, which lands on the low byte of the kernel number.
    const size_t kernelAt = unknownKernel.find("# 0 at C\n") + 9 + 2;
    unknownKernel[kernelAt] = 7;
    writeFile(dir.file("kernel.model"), unknownKernel);
    const std::string whole = linearModelFile();
    // Cutting 4 bytes leaves half of the last double, so everything before the final component is
    // still complete.
    writeFile(dir.file("short.model"), whole.substr(0, whole.size() - 4));

    const std::pair<std::string, int> cases[] = {
        {dir.file("missing/1g.model"), 18},
        {dir.file("short.model"), 20},
        {dir.file("kernel.model"), 24},
    };
    for (const auto& c : cases) {
        double sample[2] = {0.0, 0.0};
        int fp = 0, fn = 0, error = 0;
        double value = 0.0;
        // The call runs in a child process, so its exit does not end the test program.
        EXPECT_EXIT(scoreHeldOutSample(c.first.c_str(), sample, 1, &fp, &fn, &error, &value),
                    ::testing::ExitedWithCode(c.second), "")
            << c.first;
    }
}

}  // namespace
