// Every case starts from the gene order of the expression file: its first
// weight table equals what a single Kestrane run on that case's training
// samples writes for its first step.

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

struct Sample {
    std::string name;
    int label;
    std::vector<double> values;
};

std::string expressionText(const std::vector<Sample>& samples, int geneCount)
{
    std::string text = "Genes";
    for (const Sample& s : samples)
        text += "\t" + s.name;
    text += "\n";
    for (int i = 0; i < geneCount; ++i) {
        text += "gene" + std::to_string(i);
        for (const Sample& s : samples) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "\t%.4f", s.values[i]);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

std::string indexText(const std::vector<Sample>& samples)
{
    std::string text;
    for (const Sample& s : samples)
        text += std::to_string(s.label) + "\n";
    return text;
}

TEST(TolvaricFileOrder, EveryCaseStartsFromTheFileOrder)
{
    // Genes of different strength, so that every ranking moves them.
    const int geneCount = 8;
    std::vector<Sample> samples;
    unsigned state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) % 2000) / 1000.0 - 1.0;
    };
    for (int j = 0; j < 6; ++j) {
        Sample s;
        s.name = "S" + std::to_string(j);
        s.label = j % 2 == 0 ? 1 : -1;
        for (int i = 0; i < geneCount; ++i)
            s.values.push_back(next() + s.label * 0.3 * ((i * 5) % geneCount));
        samples.push_back(s);
    }

    ScratchDir dir;
    writeFile(dir.file("expr.txt"), expressionText(samples, geneCount));
    writeFile(dir.file("index.txt"), indexText(samples));
    const auto validation = runProgram(TOLVARIC_BIN, {"expr.txt", "index.txt", "stats.txt"}, dir.path());
    ASSERT_EQ(validation.status, 0) << validation.output;

    const std::string firstTable = std::to_string(geneCount) + "g.genes";
    for (size_t k = 0; k < samples.size(); ++k) {
        std::vector<Sample> training = samples;
        training.erase(training.begin() + static_cast<long>(k));
        ScratchDir single;
        writeFile(single.file("expr.txt"), expressionText(training, geneCount));
        writeFile(single.file("index.txt"), indexText(training));
        const auto trainer = runProgram(KESTRANE_BIN, {"expr.txt", "index.txt"}, single.path());
        ASSERT_EQ(trainer.status, 0) << trainer.output;
        EXPECT_EQ(readFile(dir.file("LeaveOut_" + samples[k].name + "/" + firstTable)),
                  readFile(single.file(firstTable)))
            << samples[k].name;
        // The case's ranking moved its genes, so a case that ranked the
        // loaded data would hand the next case another order.
        const std::string sorted =
            readFile(dir.file("LeaveOut_" + samples[k].name + "/" + std::to_string(geneCount) + "g.sort"));
        std::string rankedNames;
        for (size_t at = sorted.find('\n'); at + 1 < sorted.size(); at = sorted.find('\n', at + 1))
            rankedNames += sorted.substr(at + 1, sorted.find('\t', at) - at - 1) + " ";
        EXPECT_NE(rankedNames, "gene0 gene1 gene2 gene3 gene4 gene5 gene6 gene7 ") << samples[k].name;
    }
}

}  // namespace
