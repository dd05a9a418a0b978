#include "training_call.h"

#include "kernel_matrix.h"
#include "matrix_copies.h"
#include "standard_svm.h"
#include "test_support.h"
#include "zeroed_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

// Sample rows as the programs hold them: row pointers into longer rows, of
// which the training reads only the first geneCount values.
struct Samples {
    std::vector<std::vector<double>> values;
    std::vector<double*> rows;
    explicit Samples(std::vector<std::vector<double>> v) : values(std::move(v))
    {
        for (auto& row : values)
            rows.push_back(row.data());
    }
    int count() const { return static_cast<int>(values.size()); }
};

// The fields of a saved linear model that show what the training was set to.
struct SavedModel {
    std::vector<std::string> header;
    bool regression = true;
    bool sparse = true;
    std::int32_t kernelType = -1;
    std::int32_t supportCount = -1;
    std::int32_t inputDim = -1;
    double bias = 0;
    std::vector<double> coefficients;
    std::size_t bodyBytes = 0;
};

SavedModel parseModel(const std::string& bytes)
{
    SavedModel model;
    std::size_t at = 0;
    for (int line = 0; line < 4; ++line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return model;
        model.header.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    const std::string body = bytes.substr(at);
    model.bodyBytes = body.size();
    if (body.size() < 22)
        return model;
    model.regression = body[0] != 0;
    model.sparse = body[1] != 0;
    std::memcpy(&model.kernelType, body.data() + 2, 4);
    std::memcpy(&model.supportCount, body.data() + 6, 4);
    std::memcpy(&model.inputDim, body.data() + 10, 4);
    std::memcpy(&model.bias, body.data() + 14, 8);
    const std::size_t record = 8 + 8 * static_cast<std::size_t>(model.inputDim);
    for (std::size_t offset = 22; offset + record <= body.size(); offset += record) {
        double coefficient = 0;
        std::memcpy(&coefficient, body.data() + offset, 8);
        model.coefficients.push_back(coefficient);
    }
    return model;
}

TEST(TrainLinearModel, RefusesALabelOtherThanPlusOrMinusOneWithoutTouchingTheModelFile)
{
    ScratchDir dir;
    Samples samples({{1, 0}, {-1, 0}, {2, 0}, {-2, 0}});
    const std::vector<std::vector<int>> labelSets = {
        {1, -1, 2, -1}, {0, 1, -1, 1}, {1, -1, 1, 5}, {-1, 1, -1, -2}};
    const std::string existing = dir.file("kept.model");
    writeFile(existing, "previous model");
    for (const auto& labels : labelSets) {
        std::vector<int> l = labels;
        for (const std::string& path : {dir.file("new.model"), existing}) {
            double* weights = nullptr;
            EXPECT_EQ(21, trainLinearModel(samples.rows.data(), l.data(), 4, 2, path.c_str(),
                                           &weights));
            EXPECT_EQ(nullptr, weights);
        }
        EXPECT_FALSE(fileExists(dir.file("new.model")));
        EXPECT_EQ("previous model", readFile(existing));
    }
}

TEST(TrainLinearModel, SingleClassDoesNotConvergeAndLeavesTheModelFileAlone)
{
    ScratchDir dir;
    Samples samples({{1, 0}, {-1, 0}, {2, 1}});
    const std::string existing = dir.file("kept.model");
    writeFile(existing, "previous model");
    for (int label : {1, -1}) {
        std::vector<int> labels(3, label);
        double sentinel = 0;
        double* weights = &sentinel;
        EXPECT_EQ(22, trainLinearModel(samples.rows.data(), labels.data(), 3, 2,
                                       dir.file("new.model").c_str(), &weights));
        EXPECT_EQ(&sentinel, weights);
        EXPECT_FALSE(fileExists(dir.file("new.model")));
        EXPECT_EQ(22, trainLinearModel(samples.rows.data(), labels.data(), 3, 2,
                                       existing.c_str(), &weights));
        EXPECT_EQ("previous model", readFile(existing));
    }
}

TEST(TrainLinearModel, SavesALinearModelAndReturnsOneWeightPerGene)
{
    ScratchDir dir;
    // The third column is not part of the training: were it read, the
    // separating direction would change.
    Samples samples({{2, 0, 500}, {1, 1, -900}, {-2, 0, 700}, {-1, -1, -300}});
    std::vector<int> labels = {1, 1, -1, -1};
    const std::string path = dir.file("2g.model");
    double* weights = nullptr;
    ASSERT_EQ(0, trainLinearModel(samples.rows.data(), labels.data(), 4, 2, path.c_str(),
                                  &weights));
    ASSERT_NE(nullptr, weights);

    const SavedModel model = parseModel(readFile(path));
    ASSERT_EQ(4u, model.header.size());
    EXPECT_EQ("# Zephrane V1.77 [Pravonel]", model.header[0]);
    EXPECT_FALSE(model.regression);
    EXPECT_FALSE(model.sparse);
    EXPECT_EQ(0, model.kernelType);
    EXPECT_EQ(2, model.inputDim);
    ASSERT_GE(model.supportCount, 1);
    EXPECT_EQ(static_cast<std::size_t>(22 + model.supportCount * 24), model.bodyBytes);

    // The weights are those of the saved decision function and separate the
    // training samples.
    for (int j = 0; j < samples.count(); ++j) {
        const double value = weights[0] * samples.values[j][0] + weights[1] * samples.values[j][1] +
                             model.bias;
        EXPECT_GT(value * labels[j], 0) << "sample " << j;
    }
    std::free(weights);
}

TEST(TrainLinearModel, BoundsTheMultipliersAtOneHundred)
{
    ScratchDir dir;
    // Two identical samples with opposite labels cannot both be classified:
    // their multipliers end at the upper bound, whose value the model shows
    // as their coefficients.
    Samples samples({{1}, {1}, {3}, {-3}, {2}, {-2}});
    std::vector<int> labels = {1, -1, 1, -1, 1, -1};
    double* weights = nullptr;
    const std::string path = dir.file("1g.model");
    ASSERT_EQ(0, trainLinearModel(samples.rows.data(), labels.data(), samples.count(), 1,
                                  path.c_str(), &weights));
    const SavedModel model = parseModel(readFile(path));
    int atBound = 0;
    for (double coefficient : model.coefficients)
        if (coefficient == 100.0 || coefficient == -100.0)
            ++atBound;
    EXPECT_GE(atBound, 2);
    EXPECT_EQ("# With " + std::to_string(atBound) + " support vectors at C", model.header[3]);
    std::free(weights);
}

TEST(TrainLinearModel, SecondCallOnTheSamePathRewritesTheFile)
{
    ScratchDir dir;
    const std::string path = dir.file("permute.model");
    Samples wide({{2, 0, 1, 5}, {1, 1, 0, 4}, {-2, 0, 1, -5}, {-1, -1, 0, -4}});
    Samples narrow({{2}, {-2}});
    std::vector<int> labels = {1, 1, -1, -1};
    std::vector<int> pair = {1, -1};
    double* weights = nullptr;
    ASSERT_EQ(0, trainLinearModel(wide.rows.data(), labels.data(), 4, 4, path.c_str(), &weights));
    std::free(weights);
    weights = nullptr;
    ASSERT_EQ(0, trainLinearModel(narrow.rows.data(), pair.data(), 2, 1, path.c_str(), &weights));
    const SavedModel model = parseModel(readFile(path));
    EXPECT_EQ(1, model.inputDim);
    EXPECT_EQ(static_cast<std::size_t>(22 + model.supportCount * 16), model.bodyBytes);
    EXPECT_EQ(0.5, weights[0]);  // w = 1/2 separates +2 and -2 with margin 1
    std::free(weights);
}

TEST(TrainLinearModel, ModelFileThatCannotBeCreatedGivesNineteen)
{
    ScratchDir dir;
    Samples samples({{2}, {-2}});
    std::vector<int> labels = {1, -1};
    double* weights = nullptr;
    EXPECT_EQ(19, trainLinearModel(samples.rows.data(), labels.data(), 2, 1,
                                   dir.file("missing/1g.model").c_str(), &weights));
    EXPECT_EQ(nullptr, weights);
}

// Samples as a leave-one-out run loads them: rowLength values each, a class
// signal in the first few genes among noise, labels alternating.  Values
// beyond `genes` (the genes a training is given) are not a number or huge,
// so that any use of them would change the model.
struct Expression {
    std::vector<std::vector<double>> values;
    std::vector<double*> rows;
    std::vector<int> labels;

    Expression(int samples, int genes, int rowLength, unsigned seed)
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (int s = 0; s < samples; ++s) {
            const int label = s % 2 == 0 ? 1 : -1;
            std::vector<double> row(static_cast<std::size_t>(rowLength));
            for (int d = 0; d < rowLength; ++d) {
                if (d >= genes)
                    row[d] = d % 2 == 0 ? std::numeric_limits<double>::quiet_NaN() : 1e300;
                else
                    row[d] = normal(random) + (d < 3 ? 0.8 * label : 0.0);
            }
            values.push_back(std::move(row));
            labels.push_back(label);
        }
        for (auto& row : values)
            rows.push_back(row.data());
    }
    int count() const { return static_cast<int>(rows.size()); }
};

// What a training left: its code, the model file's bytes and the weights.
struct Trained {
    ErrorCode code = -1;
    std::string model;
    std::vector<double> weights;
};

template <typename Train>
Trained trained(const std::string& path, int genes, Train train)
{
    Trained result;
    double* weights = nullptr;
    result.code = train(path.c_str(), &weights);
    if (fileExists(path))
        result.model = readFile(path);
    if (weights != nullptr)
        result.weights.assign(weights, weights + genes);
    std::free(weights);
    std::remove(path.c_str());
    return result;
}

void expectSameBytes(const Trained& want, const Trained& got, const std::string& label)
{
    EXPECT_EQ(want.code, got.code) << label;
    EXPECT_TRUE(want.model == got.model) << label << ": model files differ";
    ASSERT_EQ(want.weights.size(), got.weights.size()) << label;
    EXPECT_EQ(0, std::memcmp(want.weights.data(), got.weights.data(),
                             want.weights.size() * sizeof(double)))
        << label << ": weights differ";
}

// Rows of which the training reads the first geneCount values: the caller
// may pass a case's rows as they are instead of a copy of their first genes,
// and score a held-out row as it is instead of a copy of its head.
TEST(TrainLinearModel, RowsLongerThanTheGeneCountTrainAndScoreAsTheirFirstGenes)
{
    struct Shape {
        int samples, genes, rowLength;
    };
    for (const Shape& shape : {Shape{6, 1, 2}, Shape{24, 20, 100}, Shape{40, 5, 12625},
                               Shape{127, 30, 31}}) {
        ScratchDir dir;
        const std::string label = std::to_string(shape.samples) + "x" +
                                  std::to_string(shape.genes) + " of " +
                                  std::to_string(shape.rowLength);
        Expression data(shape.samples + 1, shape.genes, shape.rowLength, 3);
        const int count = shape.samples;
        double** heads = nullptr;
        ASSERT_EQ(0, copyFirstGenes(data.rows.data(), count, shape.genes, &heads));
        const std::string path = dir.file("model");
        const Trained copied = trained(path, shape.genes, [&](const char* at, double** w) {
            return trainLinearModel(heads, data.labels.data(), count, shape.genes, at, w);
        });
        const Trained direct = trained(path, shape.genes, [&](const char* at, double** w) {
            return trainLinearModel(data.rows.data(), data.labels.data(), count, shape.genes, at,
                                    w);
        });
        ASSERT_EQ(0, copied.code) << label;
        expectSameBytes(copied, direct, label);
        releaseRows(count, &heads);

        // The last sample, held out: its whole row against its head.
        writeFile(path, direct.model);
        StandardSVM scorer;
        scorer.loadModel(path);
        double* heldOut = data.rows[count];
        std::vector<double> head(heldOut, heldOut + shape.genes);
        const double whole = scorer.decisionValue(heldOut);
        const double fromHead = scorer.decisionValue(head.data());
        EXPECT_EQ(0, std::memcmp(&whole, &fromHead, sizeof whole)) << label;
        EXPECT_FALSE(std::isnan(whole)) << label;
    }
}

// A training through the matrix against the one it replaces, on the case's
// own rows (all samples, or all but the held-out one, longer than the genes
// trained on where a selection's first step trains on fewer genes than were
// loaded), with the labels in file order and shuffled.  The larger sets
// train long enough to shrink their active set, so that rows of active
// subsets are served too.
TEST(TrainLinearModelWithMatrix, GivesTheModelFileAndWeightsOfTheTrainingItReplaces)
{
    struct Case {
        int samples, genes, rowLength, heldOut;
        bool shuffled;
    };
    const Case cases[] = {
        {20, 50, 50, -1, false},   {20, 50, 80, 0, false},    {21, 30, 30, 10, true},
        {21, 30, 45, 20, false},   {130, 40, 60, 129, false}, {130, 40, 40, 64, true},
        {128, 200, 1000, -1, true}, {12, 1, 1, 3, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string label = std::to_string(c.samples) + "x" + std::to_string(c.genes) +
                                  " of " + std::to_string(c.rowLength) + " held out " +
                                  std::to_string(c.heldOut) + (c.shuffled ? " shuffled" : "");
        Expression data(c.samples, c.genes, c.rowLength, 17u + static_cast<unsigned>(c.samples));
        KernelMatrix matrix;
        ASSERT_EQ(0, computeKernelMatrix(data.rows.data(), c.samples, c.genes, &matrix));

        // The case's rows and labels, as a leave-one-out split makes them.
        std::vector<double*> caseRows;
        std::vector<int> caseLabels;
        for (int s = 0; s < c.samples; ++s) {
            if (s == c.heldOut)
                continue;
            caseRows.push_back(data.rows[s]);
            caseLabels.push_back(data.labels[s]);
        }
        if (c.shuffled)
            std::shuffle(caseLabels.begin(), caseLabels.end(), std::mt19937(5));
        const int count = static_cast<int>(caseRows.size());
        double** caseCopies = nullptr;
        ASSERT_EQ(0, copyFirstGenes(caseRows.data(), count, c.rowLength, &caseCopies));

        const std::string path = dir.file("model");
        const Trained summed = trained(path, c.genes, [&](const char* at, double** w) {
            return trainLinearModel(caseCopies, caseLabels.data(), count, c.genes, at, w);
        });
        const Trained served = trained(path, c.genes, [&](const char* at, double** w) {
            return trainLinearModelWithMatrix(caseCopies, caseLabels.data(), count, c.genes, at,
                                              w, &matrix, c.heldOut);
        });
        ASSERT_EQ(0, summed.code) << label;
        expectSameBytes(summed, served, label);

        // The values do come from the matrix: those of rows twice as large
        // train another model.
        for (long long e = 0; e < static_cast<long long>(c.samples) * c.samples; ++e)
            matrix.values[e] *= 4;
        const Trained scaled = trained(path, c.genes, [&](const char* at, double** w) {
            return trainLinearModelWithMatrix(caseCopies, caseLabels.data(), count, c.genes, at,
                                              w, &matrix, c.heldOut);
        });
        EXPECT_FALSE(scaled.code == 0 && scaled.model == summed.model) << label;

        releaseRows(count, &caseCopies);
        releaseKernelMatrix(&matrix);
    }
}

TEST(TrainLinearModelWithMatrix, WithoutAMatrixOrWithoutASolutionTrainsAsTheCallItStandsFor)
{
    ScratchDir dir;
    Expression data(10, 4, 6, 9);
    const std::string path = dir.file("model");
    const Trained plain = trained(path, 4, [&](const char* at, double** w) {
        return trainLinearModel(data.rows.data(), data.labels.data(), 10, 4, at, w);
    });
    const Trained none = trained(path, 4, [&](const char* at, double** w) {
        return trainLinearModelWithMatrix(data.rows.data(), data.labels.data(), 10, 4, at, w,
                                          nullptr, 3);
    });
    ASSERT_EQ(0, plain.code);
    expectSameBytes(plain, none, "no matrix");

    // One class only: no solution either way, and the file stays as it was.
    KernelMatrix matrix;
    ASSERT_EQ(0, computeKernelMatrix(data.rows.data(), 10, 4, &matrix));
    std::vector<int> ones(10, 1);
    writeFile(path, "previous");
    double* weights = nullptr;
    EXPECT_EQ(kNoConvergence, trainLinearModelWithMatrix(data.rows.data(), ones.data(), 10, 4,
                                                         path.c_str(), &weights, &matrix, -1));
    EXPECT_EQ(nullptr, weights);
    EXPECT_EQ("previous", readFile(path));
    // A bad label is still refused as by the plain call.
    std::vector<int> bad = data.labels;
    bad[4] = 0;
    EXPECT_EQ(kIndexFileCorrupted, trainLinearModelWithMatrix(data.rows.data(), bad.data(), 10, 4,
                                                              path.c_str(), &weights, &matrix, -1));
    releaseKernelMatrix(&matrix);
}

TEST(TrainLinearModelWithMatrix, AMatrixOfOtherCountsIsRefusedBeforeAnythingIsTouched)
{
    ScratchDir dir;
    Expression data(10, 4, 6, 9);
    KernelMatrix matrix;
    ASSERT_EQ(0, computeKernelMatrix(data.rows.data(), 10, 4, &matrix));
    struct Breach {
        int sampleCount, geneCount, heldOut;
        const char* what;
    };
    const Breach breaches[] = {
        {10, 3, -1, "fewer genes than the matrix"},
        {10, 5, -1, "more genes than the matrix"},
        {9, 4, -1, "all samples but one without a held-out sample"},
        {10, 4, 0, "all samples with a held-out sample"},
        {9, 4, 10, "a held-out sample past the matrix"},
        {9, 4, -2, "a held-out index below -1"},
        {8, 4, 2, "two samples fewer"},
    };
    const std::string path = dir.file("model");
    for (const Breach& b : breaches) {
        writeFile(path, "previous");
        double* weights = nullptr;
        EXPECT_EQ(kInternalError,
                  trainLinearModelWithMatrix(data.rows.data(), data.labels.data(), b.sampleCount,
                                             b.geneCount, path.c_str(), &weights, &matrix,
                                             b.heldOut))
            << b.what;
        EXPECT_EQ(nullptr, weights) << b.what;
        EXPECT_EQ("previous", readFile(path)) << b.what;
    }
    KernelMatrix empty;
    double* weights = nullptr;
    EXPECT_EQ(kInternalError, trainLinearModelWithMatrix(data.rows.data(), data.labels.data(), 0,
                                                         0, path.c_str(), &weights, &empty, -1));
    releaseKernelMatrix(&matrix);
}

}  // namespace
