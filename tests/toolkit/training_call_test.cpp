#include "training_call.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

}  // namespace
