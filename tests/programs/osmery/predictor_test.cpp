// Osmery end to end: the prediction file, the usage, and every way a run
// ends before writing it, with model files written byte by byte here.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::fileExists;
using testing_support::fileMode;
using testing_support::listFiles;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::usageAfterMessage13;
using testing_support::writeFile;

namespace {

// These texts are compared with the program's whole output, so every space, newline and letter has
// to match what it prints.
const char kMessage18[] = "\n    Error! Cannot open input file.\n";
const char kMessage19[] = "\n    Error! Cannot open output file.\n";
const char kMessage20[] = "\n    Error! The given intput datafile is currupted.\n";

// A model file as the trainer writes it, built field by field.
class ModelBytes {
public:
    // Writes the header and the fixed fields only. The caller must then chain exactly supportCount
    // calls of dense() or sparse(), the kind matching the flag given here, since nothing checks
    // that the vectors agree with the counts.
    ModelBytes(bool sparse, int32_t kernelType, int32_t supportCount, int32_t inputDim, double bias)
    {
        // Four text lines, each ended by a newline, come before the binary part. The
        // support-vector count stands here as text and again below as a binary field.
        bytes_ = "# Zephrane V1.77 [Pravonel]\n# \n# " + std::to_string(supportCount) +
                 " support vectors inside\n# With 0 support vectors at C\n";
        flag(false);
        flag(sparse);
        // From here on the fields follow each other without padding: with the two flag bytes
        // before it, the kernel type sits at offset 2 of the binary part and the bias at offset
        // 14.
        int32(kernelType);
        int32(supportCount);
        int32(inputDim);
        real(bias);
    }
    // Appends one support vector as its coefficient and bare values. No length is stored, so
    // values must hold exactly inputDim numbers or every later field shifts.
    ModelBytes& dense(double coefficient, const std::vector<double>& values)
    {
        real(coefficient);
        for (double v : values)
            real(v);
        return *this;
    }
    // Appends one support vector as its coefficient, a count of entries and then index and value
    // pairs. Indexes start at 0 and absent ones mean zero: {0, 2.0}, {2, 4.0} stands for the dense
    // 2, 0, 4.
    ModelBytes& sparse(double coefficient, const std::vector<std::pair<int32_t, double>>& entries)
    {
        real(coefficient);
        int32(static_cast<int32_t>(entries.size()));
        for (const auto& entry : entries) {
            int32(entry.first);
            real(entry.second);
        }
        return *this;
    }
    // Returns a reference into the builder. For a chained temporary it is valid only to the end of
    // the full expression, so callers copy it or pass it on at once.
    const std::string& bytes() const { return bytes_; }

private:
    void flag(bool value) { bytes_.push_back(value ? '\1' : '\0'); }
    void int32(int32_t value)
    {
        // Least significant byte first whatever the host's order: 3 becomes 03 00 00 00. The
        // unsigned cast keeps the shift well defined for negative values.
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    }
    void real(double value)
    {
        uint64_t bits;
        // Copies the bit pattern instead of converting the number, so 1.0 gives
        // 0x3FF0000000000000, stored as six zero bytes, then F0 and 3F.
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    std::string bytes_;
};

// Three genes over four samples whose names hold blanks.
const char kExpression[] =
    "\tSample one\tSample two\tSample three\tSample four\n"
    "g1\t2.5\t-0.3\t0\t1e308\n"
    "g2\t1\t7\t0\t1\n"
    "g3\t-1\t0.5\t0\t2\n";

// Puts the model and the three-gene table into dir and runs there, which is why the bare file
// names work. The result stays in dir, so the caller must keep it alive to read result.txt.
testing_support::RunResult runOsmery(const ScratchDir& dir, const std::string& model)
{
    writeFile(dir.file("model"), model);
    writeFile(dir.file("expression.txt"), kExpression);
    return runProgram(OSMERY_BIN, {"model", "expression.txt", "result.txt"}, dir.path());
}

// The model reads the first gene only, as 2x - 2x + x: decision values
// 2.5, -0.3, exactly 0 and, where 2x overflows, not a number give the
// classes 1, -1, 0 and 1.
TEST(Predictor, ClassesFollowTheSignOfTheDecisionValue)
{
    ScratchDir dir;
    // For 1e308 the first product is infinite, infinity minus infinity is not a number, and adding
    // 1e308 leaves it so. Such a value is neither above nor below zero, yet the class must be 1
    // and not the 0 of an exact zero.
    const auto result = runOsmery(
        dir,
        ModelBytes(false, 0, 3, 1, 0.0).dense(1.0, {2.0}).dense(-1.0, {2.0}).dense(1.0, {1.0}).bytes());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readFile(dir.file("result.txt")),
              "Sample one\t1\nSample two\t-1\nSample three\t0\nSample four\t1\n");
    EXPECT_EQ(fileMode(dir.file("result.txt")), 0600);
}

// Support vectors stored sparse are evaluated against the dense samples:
// f(x) = 0.5 * (2 x1 + 4 x3) - x2 - 1 = x1 - x2 + 2 x3 - 1.
TEST(Predictor, SparseModelClassifiesLikeItsDenseForm)
{
    const std::string sparse = ModelBytes(true, 0, 2, 3, -1.0)
                                   .sparse(0.5, {{0, 2.0}, {2, 4.0}})
                                   .sparse(-1.0, {{1, 1.0}})
                                   .bytes();
    const std::string dense = ModelBytes(false, 0, 2, 3, -1.0)
                                  .dense(0.5, {2.0, 0.0, 4.0})
                                  .dense(-1.0, {0.0, 1.0, 0.0})
                                  .bytes();
    // Values: 2.5-1-2-1 < 0, -0.3-7+1-1 < 0, exactly -1, 1e308+4-1-1 > 0.
    const char expected[] = "Sample one\t-1\nSample two\t-1\nSample three\t-1\nSample four\t1\n";
    // A fresh folder for each form keeps the second run from passing on the result of the first.
    for (const std::string* model : {&sparse, &dense}) {
        ScratchDir dir;
        const auto result = runOsmery(dir, *model);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(readFile(dir.file("result.txt")), expected);
    }
    // A sample where the sparse entries decide the sign both ways and zero.
    ScratchDir dir;
    // Written by hand because runOsmery() always supplies the usual table.
    writeFile(dir.file("model"), sparse);
    // With the same f(x), A is 1 - 0 + 2 - 1 = 2, B is 0 - 1 + 0 - 1 = -2 and C is 1 - 0 + 0 - 1 =
    // 0.
    writeFile(dir.file("expression.txt"),
              "\tA\tB\tC\ng1\t1\t0\t1\ng2\t0\t1\t0\ng3\t1\t0\t0\n");
    const auto result = runProgram(OSMERY_BIN, {"model", "expression.txt", "result.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(readFile(dir.file("result.txt")), "A\t1\nB\t-1\nC\t0\n");
}

TEST(Predictor, WrongWordCountPrintsUsage)
{
    // Zero, two and four words, around the three the program takes. Each inner list names its type
    // because a bare nested brace list would give the loop no element type to deduce.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, std::vector<std::string>{"model", "expression.txt"},
          std::vector<std::string>{"model", "expression.txt", "result.txt", "extra"}}) {
        ScratchDir dir;
        const auto result = runProgram(OSMERY_BIN, words, dir.path());
        EXPECT_EQ(result.status, 13);
        EXPECT_EQ(result.output, usageAfterMessage13("osmery"));
        EXPECT_TRUE(listFiles(dir.path()).empty());
    }
}

TEST(Predictor, ResultFileThatCannotBeCreated)
{
    ScratchDir dir;
    // Both inputs are valid, so the missing folder of the result path is the only reason to fail.
    writeFile(dir.file("model"), ModelBytes(false, 0, 1, 1, 0.0).dense(1.0, {1.0}).bytes());
    writeFile(dir.file("expression.txt"), kExpression);
    const auto result =
        runProgram(OSMERY_BIN, {"model", "expression.txt", "absent/result.txt"}, dir.path());
    EXPECT_EQ(result.status, 19);
    EXPECT_EQ(result.output, kMessage19);
    // The two inputs are still alone: the run neither creates the folder nor leaves another file
    // behind.
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"expression.txt", "model"}));
}

// A disk with room for 20 bytes of the 55 the result needs: the run ends 16
// and the file holds the whole first line only.
TEST(Predictor, FullDiskLeavesWholeLines)
{
    ScratchDir dir;
    writeFile(dir.file("model"), ModelBytes(false, 0, 1, 1, 0.0).dense(1.0, {1.0}).bytes());
    writeFile(dir.file("expression.txt"), kExpression);
    const std::string model = dir.file("model");
    const std::string expression = dir.file("expression.txt");
    const std::string result = dir.file("result.txt");
    const auto outcome = runInChild([&] {
        // The message goes elsewhere: the limit holds for every file.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        // By default this signal would kill the process at the limit. Ignored, it lets the write
        // come back short or failed, and both the ignored signal and the limit survive the exec.
        std::signal(SIGXFSZ, SIG_IGN);
        // The first line ends at byte 13 and the second would end at byte 27, so 20 falls inside
        // the second.
        const rlimit room = {20, 20};
        setrlimit(RLIMIT_FSIZE, &room);
        execl(OSMERY_BIN, OSMERY_BIN, model.c_str(), expression.c_str(), result.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the exec fails; 127 then cannot be mistaken for the expected 16.
        _exit(127);
    });
    EXPECT_EQ(outcome.status, 16);
    EXPECT_EQ(readFile(result), "Sample one\t1\n");
    // This device opens normally but refuses each write for lack of space, so the same status is
    // reached without any limit.
    EXPECT_EQ(runProgram(OSMERY_BIN, {"model", "expression.txt", "/dev/full"}, dir.path()).status,
              16);
}

// Every one of these ends the run before the result file is created.
TEST(Predictor, FailuresBeforeTheResultFile)
{
    const std::string good = ModelBytes(false, 0, 1, 1, 0.0).dense(1.0, {1.0}).bytes();
    const std::string wide = ModelBytes(false, 0, 1, 4, 0.0).dense(1.0, {1.0, 1.0, 1.0, 1.0}).bytes();
    const std::string badKernel = ModelBytes(false, 7, 1, 1, 0.0).dense(1.0, {1.0}).bytes();
    // Cuts into the last value, leaving 5 of its 8 bytes, while the header and all counts stay
    // intact.
    const std::string truncated = good.substr(0, good.size() - 3);
    struct Case {
        const char* what;
        const std::string* model;  // null: no model file at all
        // An empty string means that no expression file is written at all.
        const char* expression;    // null: the usual three genes
        int status;
        const char* output;  // null: a "$ " message of the engine
    };
    // The header-only row has no model either and still expects 20, which pins that the expression
    // file is checked before the model is opened. A missing expression file and a missing model
    // share status 18 and differ only in their message. In the uneven table, g2 has one cell too
    // many and g3 one too few.
    const Case cases[] = {
        {"expression file missing", &good, "", 18, kMessage18},
        {"expression header only", nullptr, "\tA\tB\n", 20, kMessage20},
        {"rows that do not line up", &good,
         "ID\tA\tB\tC\tD\ng1\t1\t2\t3\t4\ng2\t4\t5\t1\t0\t9\ng3\t1\t1\t2\ng4\t2\t2\t1\t1\n", 20,
         kMessage20},
        {"a value that is not a number", &good, "\tA\tB\ng1\t1\tnan\n", 20, kMessage20},
        {"a value beyond the range of a double", &good, "\tA\tB\ng1\t1e309\t1\n", 20, kMessage20},
        {"a blank first line: no samples", &good, "\ng1\t1\ng2\t2\n", 20, kMessage20},
        {"model wider than the rows", &wide, nullptr, 20, kMessage20},
        {"model missing", nullptr, nullptr, 18, "$ File error. Arg.\n\n"},
        {"unknown kernel type", &badKernel, nullptr, 24,
         "$ C'est quoi ce foutu kernel, bordel d'ostie ?!?\n\n"},
        {"truncated model", &truncated, nullptr, 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.model != nullptr)
            writeFile(dir.file("model"), *c.model);
        // The null test must come before the pointer is read.
        if (c.expression == nullptr)
            writeFile(dir.file("expression.txt"), kExpression);
        else if (*c.expression != '\0')
            writeFile(dir.file("expression.txt"), c.expression);
        const auto result =
            runProgram(OSMERY_BIN, {"model", "expression.txt", "result.txt"}, dir.path());
        EXPECT_EQ(result.status, c.status);
        if (c.output != nullptr)
            EXPECT_EQ(result.output, c.output);
        else
            EXPECT_EQ(result.output.compare(0, 2, "$ "), 0) << result.output;
        EXPECT_FALSE(fileExists(dir.file("result.txt")));
    }
}

}  // namespace
