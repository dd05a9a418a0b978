/*
 * Checks how models are written to and read back from their binary file format, against fixed
 * bytes, saved sample files and trained solvers. The hand-built fixture fills a solver directly,
 * without training, so that the expected file can be spelled out byte by byte. Writer tests
 * compare saved bytes, status codes and linear weights; round-trip tests load a saved file and
 * compare vectors and decision values. Reader tests feed cut, altered or unsuitable input both to
 * the in-memory parser and to the disk reader, which must agree. Since loadModel ends the process
 * on a file that it refuses, those cases run in a child process whose exit status and output are
 * compared.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel.h"
#include "model_file.h"
#include "standard_svm.h"
#include "test_support.h"
#include "user_kernel.h"

namespace {

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runInChild;
using testing_support::ScratchDir;
using testing_support::writeFile;

// The status of a child whose body returned instead of ending the process.
constexpr int kReturned = 99;

// The trailing slash is part of the value, so that file names are appended directly. Wrapping the
// macro in std::string makes the first + a string concatenation rather than an addition of two
// literals.
const std::string kModels = std::string(TEST_DATA_DIR) + "/engine/models/";

// The figures in the text follow the fixture: 2 is its support count and 1 its bound support
// count. The lines take 28 + 3 + 27 + 30 = 88 bytes, and tests cut the header off by this size, so
// a change here moves the start of the body.
const std::string kWorkedHeader =
    "# Zephrane V1.77 [Pravonel]\n"
    "# \n"
    "# 2 support vectors inside\n"
    "# With 1 support vectors at C\n";

// Bytes from a text of hexadecimal pairs; blanks and commas are ignored.
std::string bytes(const std::string& hex)
{
    // A std::string carries its own length, so the many 00 bytes are kept; a C string would end at
    // the first one.
    std::string out;
    // Digits are collected across separators and across joined literals: "e0 bf" followed by "00
    // 00" becomes "bf00" in the middle and still splits into bf and 00. A single digit left at the
    // end is dropped.
    std::string pair;
    for (char c : hex) {
        if (c == ' ' || c == ',')
            continue;
        pair += c;
        if (pair.size() == 2) {
            // For example "bf" gives 191, which the cast stores as that one byte, whether or not
            // char is signed. A pair that does not start like a number makes std::stoi throw.
            out += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    return out;
}

// The body of the worked linear model after its kernel type: counts, bias
// and the two dense records.
const std::string kWorkedCountsAndRecords = bytes(
    "02 00 00 00  03 00 00 00  00 00 00 00 00 00 e0 bf"
    "00 00 00 00 00 00 e8 3f"
    "00 00 00 00 00 00 f0 3f, 00 00 00 00 00 00 00 40, 00 00 00 00 00 00 f0 bf"
    "00 00 00 00 00 00 e8 bf"
    "00 00 00 00 00 00 e0 3f, 00 00 00 00 00 00 00 00, 00 00 00 00 00 00 10 40");

// A model as a training leaves it: the solver holds support vectors over
// rows and a kernel that belong to the caller (this object).
struct HandModel {
    // Declared first and therefore destroyed last, after the rows and the kernel are gone. Kernels
    // are built with the address of this member, so a HandModel has to stay where it is once it
    // has one.
    StandardSVM svm;
    // Owns the numbers; dense_rows below only points into these vectors, so neither may be resized
    // after setDense.
    std::vector<std::vector<double>> dense;
    std::vector<double*> dense_rows;
    std::vector<std::vector<SparseEntry>> sparse;  // each ended by index -1
    std::vector<SparseEntry*> sparse_rows;
    std::unique_ptr<Kernel> kernel;

    // Meant for one call per object, because dense_rows is appended to and not cleared. The rows
    // need equal lengths, as the dimension is taken from the first one alone; an empty set gives
    // dimension 0.
    void setDense(std::vector<std::vector<double>> rows)
    {
        // The rows are moved into their final place before their addresses are taken, so the
        // pointers refer to storage that lives as long as this object.
        dense = std::move(rows);
        for (auto& row : dense)
            dense_rows.push_back(row.data());
        // Taken only after the loop, since push_back can reallocate the pointer array and leave an
        // earlier data() dangling.
        svm.dense_rows = dense_rows.data();
        svm.example_count = static_cast<int>(dense.size());
        svm.input_dim = dense.empty() ? 0 : static_cast<int>(dense[0].size());
    }

    // The dimension is passed in because sparse rows do not show it: a row whose last index is 10
    // needs at least 11, and an empty row says nothing.
    void setSparse(std::vector<std::vector<SparseEntry>> rows, int input_dim)
    {
        sparse = std::move(rows);
        for (auto& row : sparse) {
            // The end marker goes in before data() is taken, as push_back may move the row.
            // Callers therefore pass rows without a marker, and an empty row becomes the marker
            // alone.
            row.push_back(SparseEntry{-1, 0.0});
            sparse_rows.push_back(row.data());
        }
        svm.sparse_mode = true;
        svm.sparse_rows = sparse_rows.data();
        svm.example_count = static_cast<int>(sparse.size());
        svm.input_dim = input_dim;
    }

    // Call after setDense or setSparse, because the variable count is copied from the example
    // count that they set. Both lists must have the same length: the loop runs over index and
    // reads coef at the same position.
    void setSupport(const std::vector<int>& index, const std::vector<double>& coef, int bound,
                    double bias)
    {
        svm.support_count = static_cast<int>(index.size());
        // Plain new[] arrays handed to the solver; this fixture does not delete them.
        svm.support_index = new int[index.size()];
        svm.support_coef = new double[coef.size()];
        for (std::size_t s = 0; s < index.size(); ++s) {
            svm.support_index[s] = index[s];
            svm.support_coef[s] = coef[s];
        }
        // Affects only the "support vectors at C" header line in the files compared here; the
        // binary body has no field for it.
        svm.bound_support_count = bound;
        svm.bias = bias;
        svm.variable_count = svm.example_count;
        svm.model_ready = true;
    }

    // Takes ownership of the kernel and deletes one set earlier. Parameters should be in place
    // beforehand, since prepare() runs here; makeKernel sets them before it returns.
    void setKernel(Kernel* made)
    {
        kernel.reset(made);
        kernel->prepare();
    }
};

// The worked linear model: two support vectors over three genes.
void makeWorkedModel(HandModel& model)
{
    // Values such as 0.75 and -0.5 are exact in binary, so the tests can compare bytes and sums
    // for equality instead of allowing a tolerance.
    model.setDense({{1.0, 2.0, -1.0}, {0.5, 0.0, 4.0}});
    model.setSupport({0, 1}, {0.75, -0.75}, 1, -0.5);
}

// Returns a kernel that the caller must own, normally by passing it straight to setKernel. The
// dot, Gaussian and user kernels keep the parameters that their constructors give them, and a type
// without a case of its own yields a dot kernel.
Kernel* makeKernel(int type, SVM* svm)
{
    switch (type) {
    case kPolynomialKernel: {
        auto* kernel = new PolynomialKernel(svm);
        // The arguments stand in the order in which the file stores them: the degree as a 4-byte
        // integer, then the two doubles.
        kernel->setParameters(3, 0.5, 2.0);
        return kernel;
    }
    case kGaussianKernel:
        return new GaussianKernel(svm);
    case kSigmoidKernel: {
        auto* kernel = new SigmoidKernel(svm);
        kernel->setParameters(0.25, -1.0);
        return kernel;
    }
    case kUserKernel:
        return new UserKernel(svm);
    default:
        return new DotKernel(svm);
    }
}

// Parses from memory, with no file or process exit involved, so a refusal comes back as a result
// that can be compared. The size is passed separately because the content holds zero bytes.
ModelReadResult parse(const std::string& file, ModelFileContents* model)
{
    return parseModelFile(reinterpret_cast<const unsigned char*>(file.data()), file.size(), model);
}

// Restores the file-creation mask on scope exit.
struct UmaskScope {
    // umask() returns the mask it replaces, so one call both sets the new mask and saves the old
    // one.
    explicit UmaskScope(mode_t mask) : previous(umask(mask)) {}
    ~UmaskScope() { umask(previous); }
    mode_t previous;
};

TEST(ModelFileWriter, WritesTheWorkedLinearModelByteForByte)
{
    ScratchDir dir;
    // With this mask a file created with mode 0666 ends up as 0666 & ~022 = 0644, whatever mask
    // the test run inherited.
    UmaskScope mask(022);
    HandModel model;
    makeWorkedModel(model);
    model.setKernel(new DotKernel(&model.svm));

    double* weights = nullptr;
    double bias = 0.0;
    const std::string path = dir.file("worked.model");
    ASSERT_EQ(model.svm.saveModel(path, &weights, &bias), 0);

    const std::string file = readFile(path);
    EXPECT_EQ(kWorkedHeader.size(), 88u);
    // The six zero bytes are the regression flag, the sparse flag and a 4-byte kernel type of 0. A
    // dot kernel has no parameter block, so the counts follow at once.
    EXPECT_EQ(file, kWorkedHeader + bytes("00 00 00 00 00 00") + kWorkedCountsAndRecords);
    // The body is 6 bytes of flags and type, 4 + 4 + 8 for the counts and bias, and two records of
    // 8 + 3 * 8 = 32 bytes: 6 + 16 + 64 = 86.
    EXPECT_EQ(file.size(), 88u + 86u);
    EXPECT_EQ(file, readFile(kModels + "worked_linear.model"));
    // Default permissions for new files, not the suite's owner-only 0600.
    EXPECT_EQ(testing_support::fileMode(path), 0644);

    ASSERT_NE(weights, nullptr);
    // Each weight is the sum of coefficient times vector component: 0.75 * 1 - 0.75 * 0.5 = 0.375,
    // then 0.75 * 2 - 0.75 * 0 = 1.5, then 0.75 * -1 - 0.75 * 4 = -3.75.
    EXPECT_EQ(weights[0], 0.375);
    EXPECT_EQ(weights[1], 1.5);
    EXPECT_EQ(weights[2], -3.75);
    EXPECT_EQ(bias, -0.5);
    // saveModel allocates the weights and the caller releases them, with free() and not delete[].
    std::free(weights);
}

TEST(ModelFileWriter, WritesEachKernelsParameterBlock)
{
    const struct {
        int type;
        std::string block;
    } cases[] = {
        {kPolynomialKernel,
         "03 00 00 00, 00 00 00 00 00 00 e0 3f, 00 00 00 00 00 00 00 40"},  // 3, 0.5, 2.0
        {kGaussianKernel, "00 00 00 00 00 00 24 40"},                         // std 10.0
        {kSigmoidKernel, "00 00 00 00 00 00 d0 3f, 00 00 00 00 00 00 f0 bf"},  // 0.25, -1.0
        {kUserKernel, "31 30 0a"},                                             // "10\n"
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        HandModel model;
        makeWorkedModel(model);
        model.setKernel(makeKernel(c.type, &model.svm));
        const std::string path = dir.file("kernel.model");
        ASSERT_EQ(model.svm.saveModel(path, nullptr, nullptr), 0);
        // The type is a little-endian 4-byte integer, so a small value sits in its first byte and
        // three zeros follow. The two bytes before it are the regression and sparse flags, both
        // off here.
        const std::string type = bytes("00 00") + static_cast<char>(c.type) + bytes("00 00 00");
        // The parameter block lies between the type and the counts and differs in length by
        // kernel: 20 bytes for the polynomial, 8 for the Gaussian, 16 for the sigmoid and 3
        // characters of text for the user kernel.
        EXPECT_EQ(readFile(path), kWorkedHeader + type + bytes(c.block) + kWorkedCountsAndRecords);
    }
}

TEST(ModelFileWriter, WritesSparseRecordsWithoutTheirEnd)
{
    ScratchDir dir;
    HandModel model;
    // The second vector has no entries, which covers a record with a zero count. The highest index
    // is 10, so the dimension is 11.
    model.setSparse({{{3, 1.0}, {10, -2.0}}, {}}, 11);
    model.setSupport({0, 1}, {0.5, -0.25}, 0, 1.0);
    model.setKernel(new DotKernel(&model.svm));

    double* weights = nullptr;
    const std::string path = dir.file("sparse.model");
    ASSERT_EQ(model.svm.saveModel(path, &weights, nullptr), 0);

    const std::string header =
        "# Zephrane V1.77 [Pravonel]\n# \n# 2 support vectors inside\n# With 0 support vectors at C\n";
    const std::string record = bytes(
        "00 00 00 00 00 00 e0 3f, 02 00 00 00, 03 00 00 00, 00 00 00 00 00 00 f0 3f,"
        "0a 00 00 00, 00 00 00 00 00 00 00 c0");
    // 8 bytes of coefficient, 4 of entry count and two entries of 4 + 8 bytes make 36. The count
    // replaces the -1 end marker, which is not written; an empty vector thus takes 12 bytes.
    EXPECT_EQ(record.size(), 36u);
    const std::string empty_record = bytes("00 00 00 00 00 00 d0 bf, 00 00 00 00");
    EXPECT_EQ(readFile(path), header + bytes("00 01 00 00 00 00, 02 00 00 00, 0b 00 00 00,"
                                             "00 00 00 00 00 00 f0 3f") +
                                  record + empty_record);

    ASSERT_NE(weights, nullptr);
    // The weights come back dense, one for each dimension: 0.5 * 1 at index 3, 0.5 * -2 at index
    // 10 and zero elsewhere. The empty vector adds nothing.
    const std::vector<double> expected = {0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, -1.0};
    EXPECT_EQ(std::vector<double>(weights, weights + 11), expected);
    std::free(weights);
}

TEST(ModelFileWriter, MapsRegressionVariablesToTheirExamples)
{
    ScratchDir dir;
    HandModel model;
    model.setDense({{1.0, 2.0}, {3.0, 4.0}});
    // With regression on, each example has two variables, so an index may reach twice the example
    // count. With two examples, variable 2 belongs to example 2 - 2 = 0.
    model.svm.regression_mode = true;
    // Variable 1 is example 1, variable 2 (second half) is example 0.
    model.setSupport({1, 2}, {-0.5, 0.25}, 0, 0.0);
    model.setKernel(new DotKernel(&model.svm));

    double* weights = nullptr;
    const std::string path = dir.file("regression.model");
    ASSERT_EQ(model.svm.saveModel(path, &weights, nullptr), 0);
    const std::string file = readFile(path);
    // Cuts off the header by counting from the end: two flags, type, support count, dimension,
    // bias, and two records of 8 + 2 * 8 = 24 bytes, 70 in total.
    const std::string body = file.substr(file.size() - (2 + 4 + 4 + 4 + 8 + 2 * 24));
    // Records follow the order of the support list, not of the examples: example 1 with (3, 4)
    // comes first, then example 0 with (1, 2).
    EXPECT_EQ(body, bytes("01 00 00 00 00 00, 02 00 00 00, 02 00 00 00, 00 00 00 00 00 00 00 00,"
                          "00 00 00 00 00 00 e0 bf, 00 00 00 00 00 00 08 40, 00 00 00 00 00 00 10 40,"
                          "00 00 00 00 00 00 d0 3f, 00 00 00 00 00 00 f0 3f, 00 00 00 00 00 00 00 40"));
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights[0], -1.25);  // 3 * -0.5 + 1 * 0.25
    EXPECT_EQ(weights[1], -1.5);   // 4 * -0.5 + 2 * 0.25
    std::free(weights);
}

TEST(ModelFileWriter, ReportsEachFailure)
{
    ScratchDir dir;
    const std::string missing_folder = dir.file("no/such/folder/x.model");

    // No model: 23 whether or not the path can be opened; the file is made empty.
    {
        StandardSVM empty;
        // Status 23 comes with a file that exists but is empty: the path is opened, yet nothing is
        // written, not even the header. In a missing folder the status is the same and no file
        // appears.
        EXPECT_EQ(empty.saveModel(dir.file("empty.model"), nullptr, nullptr), 23);
        EXPECT_EQ(readFile(dir.file("empty.model")), "");
        EXPECT_EQ(empty.saveModel(missing_folder, nullptr, nullptr), 23);
        EXPECT_FALSE(testing_support::fileExists(missing_folder));
    }
    // A path that cannot be created.
    {
        HandModel model;
        makeWorkedModel(model);
        model.setKernel(new DotKernel(&model.svm));
        double* weights = nullptr;
        // The same path gave 23 above without a model; with one, the failed open is what gets
        // reported. The weights pointer must be left as it was.
        EXPECT_EQ(model.svm.saveModel(missing_folder, &weights, nullptr), 19);
        EXPECT_EQ(weights, nullptr);
    }
    // An unknown kernel type: the file stops after the type.
    {
        HandModel model;
        makeWorkedModel(model);
        model.setKernel(new DotKernel(&model.svm));
        // Overwritten after construction, so the object still behaves as a dot kernel and only the
        // stored type is unknown. The writer finds this out after it has put down header, flags
        // and type, which is why those bytes remain.
        model.kernel->kernel_type = 7;
        EXPECT_EQ(model.svm.saveModel(dir.file("unknown.model"), nullptr, nullptr), 24);
        EXPECT_EQ(readFile(dir.file("unknown.model")), kWorkedHeader + bytes("00 00 07 00 00 00"));
    }
    // A full disk: 16, and no weights for a model that was not saved.
    {
        HandModel model;
        makeWorkedModel(model);
        model.setKernel(new DotKernel(&model.svm));
        double* weights = nullptr;
        // On Linux this device can be opened, but writes to it fail for lack of space, so the
        // failure shows up only once data is written out.
        EXPECT_EQ(model.svm.saveModel("/dev/full", &weights, nullptr), 16);
        EXPECT_EQ(weights, nullptr);
    }
}

// A named pipe or socket under the model's name is refused at once, as a
// file that cannot be opened, whether or not anything reads it; a link to a
// file and a device take the model as before.  Each save runs in a child
// whose alarm ends an open that blocks (status -1).
TEST(ModelFileWriter, RefusesPipesAndSocketsAtOnce)
{
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("read pipe").c_str(), 0600), 0);
    // O_NONBLOCK lets this end open without a writer. With a reader present, even a non-blocking
    // open for writing would succeed, so this pipe shows that the refusal depends on the file's
    // type and not on a failed open.
    const int reader = open(dir.file("read pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The link target is relative, so it is resolved from the folder that holds the link and not
    // from the working directory.
    ASSERT_EQ(symlink("pipe", dir.file("link to pipe").c_str()), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // sun_path is a small fixed array; the strict comparison leaves room for the terminating zero
    // that the copy below includes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding alone creates the socket's name in the file system; no listen() is needed for the
    // path to be there.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    writeFile(dir.file("target"), "old model");
    ASSERT_EQ(symlink("target", dir.file("link to file").c_str()), 0);

    const struct {
        std::string path;
        bool withModel;
        int status;
    } cases[] = {
        {dir.file("pipe"), true, 19},
        {dir.file("read pipe"), true, 19},
        {dir.file("link to pipe"), true, 19},
        {socketPath, true, 19},
        {dir.file("pipe"), false, 23},  // no model: 23 comes first, as ever
        {dir.file("link to file"), true, 0},
        {"/dev/null", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RunResult outcome = runInChild([&] {
            // The default action of SIGALRM ends the child, so a save that hangs becomes a failed
            // case after ten seconds instead of stopping the suite.
            alarm(10);
            HandModel model;
            if (c.withModel) {
                makeWorkedModel(model);
                model.setKernel(new DotKernel(&model.svm));
            }
            double* weights = nullptr;
            const int result = model.svm.saveModel(c.path, &weights, nullptr);
            // Carries the save status out as the exit status. A failed save that still handed out
            // weights is turned into 99, which matches no expected status. _exit also skips the
            // destructors and exit handlers of the copied test process.
            _exit(result != 0 && weights != nullptr ? 99 : result);
        });
        EXPECT_EQ(outcome.status, c.status);
    }
    // The save went through the link to its target, and the old text is gone without any remainder
    // after the new model.
    EXPECT_EQ(readFile(dir.file("target")), readFile(kModels + "worked_linear.model"));
    close(reader);
    close(listener);
}

// Decision values of a few probes, dense or sparse as the model is.
std::vector<double> probeDense(StandardSVM& svm)
{
    // The probes have three components, so the model must have an input dimension of 3. The second
    // probe equals the first vector of the worked model.
    std::vector<std::vector<double>> probes = {
        {0.0, 0.0, 0.0}, {1.0, 2.0, -1.0}, {-0.3, 4.5, 2.25}, {10.0, -7.0, 0.125}};
    std::vector<double> values;
    for (auto& x : probes)
        values.push_back(svm.decisionValue(x.data()));
    return values;
}

std::vector<double> probeSparse(StandardSVM& svm)
{
    // Each probe carries its own -1 end marker, as the solver finds the end of a sparse vector by
    // it. The first one is an empty vector; the highest index, 10, calls for a model of dimension
    // 11.
    std::vector<std::vector<SparseEntry>> probes = {
        {{-1, 0.0}}, {{3, 1.0}, {-1, 0.0}}, {{0, 2.0}, {3, -0.5}, {10, 1.5}, {-1, 0.0}}};
    std::vector<double> values;
    for (auto& x : probes)
        values.push_back(svm.decisionValueSparse(x.data()));
    return values;
}

// Saves and loads a model for each kernel type, then saves the loaded one again. This relies on
// the type constants being consecutive from the dot kernel to the user kernel.
TEST(ModelFileRoundTrip, EveryKernelGivesTheSameDecisionValues)
{
    ScratchDir dir;
    for (int type = kDotKernel; type <= kUserKernel; ++type) {
        SCOPED_TRACE(type);
        HandModel model;
        model.setDense({{1.0, 2.0, -1.0}, {0.5, 0.0, 4.0}, {-2.0, 1.5, 0.25}});
        model.setSupport({0, 1, 2}, {0.75, -0.75, 0.5}, 1, -0.5);
        model.setKernel(makeKernel(type, &model.svm));
        const std::string path = dir.file("model");
        ASSERT_EQ(model.svm.saveModel(path, nullptr, nullptr), 0);

        StandardSVM loaded;
        loaded.loadModel(path);
        ASSERT_TRUE(loaded.model_ready);
        ASSERT_NE(loaded.kernel, nullptr);
        EXPECT_EQ(loaded.kernel->kernel_type, type);
        EXPECT_EQ(loaded.support_count, 3);
        EXPECT_EQ(loaded.example_count, 3);
        EXPECT_EQ(loaded.variable_count, 3);
        EXPECT_EQ(loaded.input_dim, 3);
        EXPECT_EQ(loaded.bias, -0.5);
        // The count was 1 when saved, but it stands only in the header text, which the reader
        // skips as a comment, so it comes back as 0.
        EXPECT_EQ(loaded.bound_support_count, 0);
        for (int s = 0; s < 3; ++s) {
            // The file stores vectors without their original positions, so the loader numbers them
            // from 0 and its examples are exactly the support vectors.
            EXPECT_EQ(loaded.support_index[s], s);
            EXPECT_EQ(std::vector<double>(loaded.dense_rows[s], loaded.dense_rows[s] + 3), model.dense[s]);
        }
        const std::vector<double> before = probeDense(model.svm);
        const std::vector<double> after = probeDense(loaded);
        for (std::size_t p = 0; p < before.size(); ++p) {
            // Only the Gaussian std (stored for gamma) may move by rounding.
            if (type == kGaussianKernel)
                EXPECT_NEAR(after[p], before[p], 1e-12 * (1.0 + std::fabs(before[p])));
            else
                EXPECT_EQ(after[p], before[p]);
        }

        // Saved again, the file is the same but for the count at C, which
        // the reader does not restore.
        ASSERT_EQ(loaded.saveModel(dir.file("again"), nullptr, nullptr), 0);
        // Rather than ignoring the header, the expected text gets just this one line changed, so
        // any other difference between the two files still fails. The replaced lines have the same
        // length.
        std::string expected = readFile(path);
        const std::string bound_line = "# With 1 support vectors at C\n";
        expected.replace(expected.find(bound_line), bound_line.size(), "# With 0 support vectors at C\n");
        EXPECT_EQ(readFile(dir.file("again")), expected);
    }
}

TEST(ModelFileRoundTrip, SparseModelsKeepTheirVectors)
{
    ScratchDir dir;
    for (int type : {int(kDotKernel), int(kGaussianKernel)}) {
        SCOPED_TRACE(type);
        HandModel model;
        model.setSparse({{{0, 1.0}, {3, 2.0}}, {}, {{3, -1.0}, {10, 0.5}}}, 11);
        model.setSupport({0, 1, 2}, {0.5, -0.25, -0.25}, 0, 0.125);
        model.setKernel(makeKernel(type, &model.svm));
        const std::string path = dir.file("sparse.model");
        ASSERT_EQ(model.svm.saveModel(path, nullptr, nullptr), 0);

        StandardSVM loaded;
        loaded.loadModel(path);
        ASSERT_TRUE(loaded.sparse_mode);
        ASSERT_EQ(loaded.support_count, 3);
        for (int s = 0; s < 3; ++s) {
            const std::vector<SparseEntry>& want = model.sparse[s];
            const SparseEntry* got = loaded.sparse_rows[s];
            // sparseLength leaves out the end marker, while the fixture's row includes it, hence
            // the + 1. ASSERT stops here on a mismatch, before the loop could read beyond the
            // loaded row.
            ASSERT_EQ(sparseLength(got) + 1, static_cast<int>(want.size()));
            for (std::size_t e = 0; e + 1 < want.size(); ++e) {
                // Copies: a packed field cannot be bound to a reference.
                const int got_index = got[e].index, want_index = want[e].index;
                const double got_value = got[e].value, want_value = want[e].value;
                EXPECT_EQ(got_index, want_index);
                EXPECT_EQ(got_value, want_value);
            }
        }
        const int empty_end = loaded.sparse_rows[1][0].index;
        EXPECT_EQ(empty_end, -1);  // the empty vector
        EXPECT_EQ(probeSparse(loaded), probeSparse(model.svm));
    }
}

TEST(ModelFileRoundTrip, TrainedLinearModelScoresAsItsTrainer)
{
    // Two noisy clouds in five dimensions, labels by the sign of a plane.
    std::vector<std::vector<double>> rows;
    std::vector<double> labels;
    // A fixed seed gives the same rows and labels on every run, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps around by definition, which this generator relies on. The next
        // line drops the low 8 bits and maps the remainder 0..2000 onto -1.0..1.0 in steps of
        // 0.001; a remainder of 1500 gives 0.5.
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0;
    };
    for (int k = 0; k < 40; ++k) {
        std::vector<double> row(5);
        for (double& v : row)
            v = next();
        labels.push_back(row[0] + 0.5 * row[1] - row[3] > 0.1 ? 1.0 : -1.0);
        rows.push_back(row);
    }
    HandModel model;
    model.setDense(rows);
    model.svm.setOption("C", "10");
    // Set directly instead of through setKernel, so the fixture does not call prepare() before the
    // training.
    model.kernel.reset(new DotKernel(&model.svm));
    ASSERT_EQ(model.svm.train(model.dense_rows.data(), nullptr, labels.data(), 40, 5, 10), 0);

    ScratchDir dir;
    double* weights = nullptr;
    double bias = 0.0;
    ASSERT_EQ(model.svm.saveModel(dir.file("trained.model"), &weights, &bias), 0);
    StandardSVM loaded;
    loaded.loadModel(dir.file("trained.model"));
    for (auto& row : rows) {
        const double trained = model.svm.decisionValue(row.data());
        // Exact equality is expected, since coefficients, vectors and bias are stored as full
        // doubles and a dot kernel has no parameter that could be rounded.
        EXPECT_EQ(loaded.decisionValue(row.data()), trained);
        double linear = 0.0;
        for (int d = 0; d < 5; ++d)
            linear += weights[d] * row[d];
        // For a linear kernel the sum over support vectors can be folded into one weight vector.
        // The result agrees only up to rounding, because the additions happen in another order;
        // the tolerance grows with the size of the value.
        EXPECT_NEAR(linear + bias, trained, 1e-9 * (1.0 + std::fabs(trained)));
    }
    std::free(weights);
}

TEST(ModelFileRoundTrip, ASecondLoadReplacesTheFirstModel)
{
    StandardSVM svm;
    svm.loadModel(kModels + "worked_linear.model");
    ScratchDir dir;
    HandModel gaussian;
    // Differs from the first model in kernel, dimension, support count and bias, so that anything
    // left over from the first load would show.
    gaussian.setDense({{1.0, 1.0}});
    gaussian.setSupport({0}, {2.0}, 0, 0.0);
    gaussian.setKernel(makeKernel(kGaussianKernel, &gaussian.svm));
    ASSERT_EQ(gaussian.svm.saveModel(dir.file("g.model"), nullptr, nullptr), 0);

    svm.loadModel(dir.file("g.model"));
    EXPECT_EQ(svm.kernel->kernel_type, kGaussianKernel);
    EXPECT_EQ(svm.support_count, 1);
    double x[2] = {1.0, 1.0};
    // The probe equals the only support vector, so the Gaussian kernel is 1 and the value is 2.0 *
    // 1 + 0.0. A bias of -0.5 kept from the first model would give 1.5.
    EXPECT_EQ(svm.decisionValue(x), 2.0);
}

TEST(ModelFileReader, TakesAnyHeaderLinesAsComments)
{
    const std::string worked = readFile(kModels + "worked_linear.model");
    // Starts at the flag bytes. As the first of them is 0 and not '#', the body alone is a valid
    // file with no header at all.
    const std::string body = worked.substr(kWorkedHeader.size());
    ModelFileContents reference;
    ASSERT_EQ(parse(worked, &reference), ModelReadResult::Loaded);
    EXPECT_EQ(reference.support_count, 2);
    EXPECT_EQ(reference.input_dim, 3);
    EXPECT_EQ(reference.bias, -0.5);
    EXPECT_EQ(reference.coefficients, (std::vector<double>{0.75, -0.75}));
    EXPECT_EQ(reference.dense_rows[1], (std::vector<double>{0.5, 0.0, 4.0}));

    const std::string variants[] = {
        body,
        "# another banner\n" + body,
        "#\n#\n#\n#\n#\n#\n#\n" + body,
        "#" + std::string(998, 'x') + "\n" + body,  // the longest line taken
    };
    for (const std::string& file : variants) {
        ModelFileContents model;
        ASSERT_EQ(parse(file, &model), ModelReadResult::Loaded);
        // Comparing with the parsed original shows that neither the number nor the wording of
        // header lines reaches the model, including the support counts that the original header
        // mentions.
        EXPECT_EQ(model.coefficients, reference.coefficients);
        EXPECT_EQ(model.dense_rows, reference.dense_rows);
        EXPECT_EQ(model.bias, reference.bias);
    }
}

TEST(ModelFileReader, RefusesEveryTruncation)
{
    ScratchDir dir;
    // The files together cover the layouts whose length is found differently: no parameter block,
    // a fixed block, text that ends at a line feed, and sparse records with their own entry
    // counts.
    std::vector<std::string> files = {readFile(kModels + "worked_linear.model")};
    for (int type : {int(kPolynomialKernel), int(kUserKernel)}) {
        HandModel model;
        makeWorkedModel(model);
        model.setKernel(makeKernel(type, &model.svm));
        ASSERT_EQ(model.svm.saveModel(dir.file("m"), nullptr, nullptr), 0);
        files.push_back(readFile(dir.file("m")));
    }
    {
        HandModel model;
        model.setSparse({{{3, 1.0}, {10, -2.0}}, {}}, 11);
        model.setSupport({0, 1}, {0.5, -0.25}, 0, 1.0);
        model.setKernel(new DotKernel(&model.svm));
        ASSERT_EQ(model.svm.saveModel(dir.file("m"), nullptr, nullptr), 0);
        files.push_back(readFile(dir.file("m")));
    }
    for (const std::string& file : files) {
        ModelFileContents model;
        // The complete file must load first; otherwise the refusals below could have a cause other
        // than the cut.
        ASSERT_EQ(parse(file, &model), ModelReadResult::Loaded);
        // Stops one byte short of the full size, so even a file that lacks only its last byte has
        // to be refused. Length 0 is the empty file.
        for (std::size_t length = 0; length < file.size(); ++length) {
            // A heap copy of exactly the prefix, so reading past it is caught.
            std::vector<unsigned char> prefix(file.begin(), file.begin() + length);
            EXPECT_EQ(parseModelFile(prefix.data(), prefix.size(), &model), ModelReadResult::Corrupted)
                << "prefix of " << length << " bytes";
        }
    }
}

// The file reader takes a dense model's records straight from the file and
// reads anything else whole; either way it must load what the core parses
// and refuse what the core refuses, on every cut of the file.
TEST(ModelFileReader, ReadsFromDiskWhatTheCoreParses)
{
    ScratchDir dir;
    const std::string worked = readFile(kModels + "worked_linear.model");
    std::vector<std::string> files = {
        worked,
        // Header lines beyond the first bytes that the reader looks at.
        [] {
            std::string lines;
            // 80 lines of 1 + 998 + 1 = 1000 bytes put the body 80,000 bytes into the file.
            for (int k = 0; k < 80; ++k)
                lines += "#" + std::string(998, 'h') + "\n";
            return lines;
        }() + worked.substr(kWorkedHeader.size()),
    };
    {
        HandModel model;
        model.setSparse({{{3, 1.0}, {10, -2.0}}, {}}, 11);
        model.setSupport({0, 1}, {0.5, -0.25}, 0, 1.0);
        model.setKernel(new DotKernel(&model.svm));
        ASSERT_EQ(model.svm.saveModel(dir.file("m"), nullptr, nullptr), 0);
        files.push_back(readFile(dir.file("m")));
    }
    const std::string path = dir.file("cut.model");
    for (const std::string& file : files) {
        // Tries each length up to 200 and then every 97th, which keeps the long file affordable.
        // The two short files are below 200 bytes and so are tried at full length too; the long
        // one can be stepped over there, and the write after the loop covers it.
        for (std::size_t length = 0; length <= file.size(); length += length < 200 ? 1 : 97) {
            SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
            const std::string prefix = file.substr(0, length);
            writeFile(path, prefix);
            ModelFileContents expected;
            const ModelReadResult parsed = parse(prefix, &expected);
            StandardSVM svm;
            ASSERT_EQ(readModelFile(path, &svm), parsed);
            // A refused file must leave the solver without a ready model, so the flag and the
            // result have to agree on each cut.
            ASSERT_EQ(svm.model_ready, parsed == ModelReadResult::Loaded);
            if (parsed != ModelReadResult::Loaded)
                continue;
            ASSERT_EQ(svm.support_count, expected.support_count);
            EXPECT_EQ(svm.input_dim, expected.input_dim);
            EXPECT_EQ(svm.bias, expected.bias);
            for (int k = 0; k < svm.support_count; ++k) {
                EXPECT_EQ(svm.support_index[k], k);
                EXPECT_EQ(svm.support_coef[k], expected.coefficients[k]);
                // Only the coefficients are compared for sparse models here; the row comparison
                // below reads dense rows, which such a model does not have.
                if (expected.sparse)
                    continue;
                EXPECT_EQ(std::vector<double>(svm.dense_rows[k], svm.dense_rows[k] + svm.input_dim),
                          expected.dense_rows[k]);
            }
        }
        // The whole file, with bytes after the last record, loads as well.
        writeFile(path, file + "trailing");
        StandardSVM svm;
        EXPECT_EQ(readModelFile(path, &svm), ModelReadResult::Loaded);
    }
}

// Every degree within the bounds keeps the repeated multiplication, bit for
// bit; one below or above makes the file corrupted.  The writer saves
// whatever degree the kernel holds.
TEST(ModelFileReader, PolynomialDegreeHasBounds)
{
    ScratchDir dir;
    HandModel model;
    model.setDense({{0.25, 0.5}, {-0.5, 0.125}});
    model.setSupport({0, 1}, {1.0, -1.0}, 0, 0.0);
    // The raw pointer stays usable after setKernel takes ownership, because the model lives to the
    // end of the test; the loop uses it to change the degree in place.
    auto* polynomial = new PolynomialKernel(&model.svm);
    model.setKernel(polynomial);
    double probe[2] = {1.0, 0.75};
    // Covers both limits with their neighbours and the extremes of int. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int literal.
    for (int degree : {-2147483647 - 1, -3, 0, kMinPolynomialDegree, 2, 77,
                       kMaxPolynomialDegree - 1, kMaxPolynomialDegree, kMaxPolynomialDegree + 1,
                       2147483647}) {
        SCOPED_TRACE(degree);
        polynomial->setParameters(degree, 1.0, 0.875);
        const std::string path = dir.file("poly.model");
        // Succeeds for degrees out of range as well, so the files that the reader must refuse come
        // from the ordinary writer.
        ASSERT_EQ(model.svm.saveModel(path, nullptr, nullptr), 0);
        ModelFileContents parsed;
        StandardSVM loaded;
        if (degree < kMinPolynomialDegree || degree > kMaxPolynomialDegree) {
            EXPECT_EQ(parse(readFile(path), &parsed), ModelReadResult::Corrupted);
            EXPECT_EQ(readModelFile(path, &loaded), ModelReadResult::Corrupted);
            EXPECT_FALSE(loaded.model_ready);
            continue;
        }
        ASSERT_EQ(parse(readFile(path), &parsed), ModelReadResult::Loaded);
        EXPECT_EQ(parsed.degree, degree);
        ASSERT_EQ(readModelFile(path, &loaded), ModelReadResult::Loaded);
        EXPECT_EQ(loaded.decisionValue(probe), model.svm.decisionValue(probe));
    }
}

TEST(ModelFileReader, EndsTheProcessOnFilesItCannotUse)
{
    ScratchDir dir;
    const std::string cannot_open = "$ File error. Arg.\n\n";
    const std::string unknown_kernel = "$ C'est quoi ce foutu kernel, bordel d'ostie ?!?\n\n";
    const std::string corrupted = "$ The model file is corrupted.\n";
    // A named pipe without a writer would block an ordinary open for ever.
    const std::string pipe = dir.file("pipe.model");
    // Nothing opens the other end of this pipe, so the reader has to recognise the file type
    // without waiting for one.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        int status;
        std::string message;
    } cases[] = {
        {dir.file("missing.model"), 18, cannot_open},
        // No regular file: refused before a byte is read.
        {dir.path(), 18, cannot_open},
        {pipe, 18, cannot_open},
        {"/dev/zero", 18, cannot_open},  // would never end
        {"/dev/null", 18, cannot_open},
        {kModels + "kernel_type_5.model", 24, unknown_kernel},
        {kModels + "kernel_type_negative.model", 24, unknown_kernel},
        {kModels + "empty.model", 20, corrupted},
        {kModels + "header_only.model", 20, corrupted},
        {kModels + "header_line_without_end.model", 20, corrupted},
        {kModels + "long_header_line.model", 20, corrupted},
        {kModels + "truncated_body.model", 20, corrupted},
        {kModels + "negative_support_count.model", 20, corrupted},
        {kModels + "huge_support_count.model", 20, corrupted},
        {kModels + "negative_input_dim.model", 20, corrupted},
        {kModels + "huge_input_dim.model", 20, corrupted},
        {kModels + "polynomial_huge_degree.model", 20, corrupted},
        {kModels + "polynomial_zero_degree.model", 20, corrupted},
        {kModels + "polynomial_negative_degree.model", 20, corrupted},
        {kModels + "user_text_without_line_feed.model", 20, corrupted},
        {kModels + "user_text_too_long.model", 20, corrupted},
        {kModels + "sparse_negative_entry_count.model", 20, corrupted},
        {kModels + "sparse_entry_count_too_large.model", 20, corrupted},
        {kModels + "sparse_record_cut.model", 20, corrupted},
        {kModels + "sparse_indices_descending.model", 20, corrupted},
        {kModels + "sparse_negative_index.model", 20, corrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // If loadModel returns, the child ends with kReturned, which differs from each expected
        // status; a refusal that fails to end the process therefore cannot pass.
        const RunResult outcome = runInChild(
            [&] {
                StandardSVM svm;
                std::printf("before\n");  // still printed: the exit flushes
                svm.loadModel(c.path);
            },
            kReturned);
        EXPECT_EQ(outcome.status, c.status);
        // The whole output is compared, so the message must appear once and after the text that
        // was still buffered when the process ended.
        EXPECT_EQ(outcome.output, "before\n" + c.message);

        // The core underneath reports the same refusal and leaves no model.
        const ModelReadResult expected = c.status == 18   ? ModelReadResult::CannotOpen
                                         : c.status == 24 ? ModelReadResult::UnknownKernel
                                                          : ModelReadResult::Corrupted;
        StandardSVM svm;
        // A good model is loaded first, so the checks below show that a refused file also clears
        // what the solver held and does not merely leave a new solver empty.
        svm.loadModel(kModels + "worked_linear.model");
        EXPECT_EQ(readModelFile(c.path, &svm), expected);
        EXPECT_FALSE(svm.model_ready);
        EXPECT_EQ(svm.support_count, 0);
    }
    // The well-formed file beside them loads.
    EXPECT_EQ(runInChild(
                  [] {
                      StandardSVM svm;
                      svm.loadModel(kModels + "worked_linear.model");
                  },
                  kReturned)
                  .status,
              kReturned);
}

}  // namespace
