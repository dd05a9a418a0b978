// A model that Kestrane wrote, applied by Osmery to an expression file that
// lists the step's genes first in the step's training order, classifies
// every sample by the sign of dot(w, x) + bias, with w the weights of the
// step's "%dg.genes" table and the bias of its model file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> splitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

// The bias of a linear model file: after the four "#" lines, two flags, the
// kernel type, the support-vector count and the input dimension.
double modelBias(const std::string& model)
{
    std::size_t at = 0;
    for (int line = 0; line < 4; ++line)
        at = model.find('\n', at) + 1;
    int32_t kernelType;
    std::memcpy(&kernelType, model.data() + at + 2, 4);
    EXPECT_EQ(kernelType, 0);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(model[at + 14 + static_cast<std::size_t>(i)]);
    double bias;
    std::memcpy(&bias, &bits, sizeof bias);
    return bias;
}

TEST(PredictorConsistency, StepModelsReproduceTheLinearDecision)
{
    ScratchDir dir;
    const std::string examples = EXAMPLES_DIR;
    const auto trained = runProgram(
        KESTRANE_BIN, {examples + "/expression.txt", examples + "/index.txt"}, dir.path());
    ASSERT_EQ(trained.status, 0) << trained.output;

    const std::vector<std::string> original = splitLines(readFile(examples + "/expression.txt"));
    std::map<std::string, std::vector<double>> values;  // gene name -> value per sample
    for (std::size_t i = 1; i < original.size(); ++i) {
        const std::vector<std::string> cells = splitCells(original[i]);
        std::vector<double>& row = values[cells[0]];
        for (std::size_t j = 1; j < cells.size(); ++j)
            row.push_back(std::strtod(cells[j].c_str(), nullptr));
    }
    const std::size_t sampleCount = splitCells(original[0]).size() - 1;
    const std::size_t geneCount = original.size() - 1;

    for (int n : {1500, 200, 20, 5}) {
        SCOPED_TRACE(std::to_string(n) + " genes");
        const std::string stem = dir.file(std::to_string(n) + "g");
        const std::vector<std::string> table = splitLines(readFile(stem + ".genes"));

        // The step's genes first, in its training order, then all others.
        // The first step trains on the file as it stands (its control rows
        // have no line in the table).
        std::vector<std::string> reordered;
        std::vector<std::pair<std::string, double>> weights;
        if (static_cast<std::size_t>(n) == geneCount) {
            reordered = original;
        } else {
            ASSERT_EQ(table.size(), static_cast<std::size_t>(n) + 1);
            reordered.push_back(original[0]);
            std::set<std::string> chosen;
            for (std::size_t i = 1; i < table.size(); ++i)
                chosen.insert(splitCells(table[i])[0]);
            for (std::size_t i = 1; i < table.size(); ++i)
                for (std::size_t r = 1; r < original.size(); ++r)
                    if (original[r].compare(0, original[r].find('\t'), splitCells(table[i])[0]) == 0)
                        reordered.push_back(original[r]);
            for (std::size_t r = 1; r < original.size(); ++r)
                if (chosen.count(original[r].substr(0, original[r].find('\t'))) == 0)
                    reordered.push_back(original[r]);
        }
        for (std::size_t i = 1; i < table.size(); ++i) {
            const std::vector<std::string> cells = splitCells(table[i]);
            weights.emplace_back(cells[0], std::strtod(cells[1].c_str(), nullptr));
        }
        std::string text;
        for (const std::string& line : reordered)
            text += line + "\n";
        writeFile(dir.file("reordered.txt"), text);

        const auto predicted = runProgram(
            OSMERY_BIN, {stem + ".model", "reordered.txt", "predicted.txt"}, dir.path());
        ASSERT_EQ(predicted.status, 0) << predicted.output;
        const std::vector<std::string> lines = splitLines(readFile(dir.file("predicted.txt")));
        ASSERT_EQ(lines.size(), sampleCount);

        const double bias = modelBias(readFile(stem + ".model"));
        const std::vector<std::string> sampleNames = splitCells(original[0]);
        for (std::size_t j = 0; j < sampleCount; ++j) {
            double decision = 0.0;
            for (const auto& weight : weights)
                decision += weight.second * values[weight.first][j];
            decision += bias;
            const int expected = decision > 0.0 ? 1 : (decision < 0.0 ? -1 : 0);
            EXPECT_EQ(lines[j], sampleNames[j + 1] + "\t" + std::to_string(expected))
                << "decision value " << decision;
        }
    }
}

}  // namespace
