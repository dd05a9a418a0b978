/*
 * Reads an expression file together with an index file of labels and checks which code comes back
 * when either is missing or their sizes disagree. Each case starts from null pointers, makes one
 * call and releases whatever that call left behind.
 */
#include "labelled_samples.h"

#include <gtest/gtest.h>

#include <string>

#include "expression_file.h"
#include "test_support.h"

namespace {

using testing_support::ScratchDir;
using testing_support::writeFile;

// The readers' codes come first, in file order; the label count is compared
// only once both files were read.
TEST(LabelledSamples, CodesInTheOrderOfTheSteps)
{
    ScratchDir dir;
    // Two samples and two genes: two.idx fits them, while three.idx is readable but has one label
    // too many and so gives 21.
    writeFile(dir.file("data.txt"), "ID\ts1\ts2\ng1\t1\t2\ng2\t3\t4\n");
    writeFile(dir.file("two.idx"), "1\n-1\n");
    writeFile(dir.file("three.idx"), "1\n-1\n1\n");
    const struct {
        const char* expression;
        const char* index;
        ErrorCode code;
    } cases[] = {
        {"missing.txt", "two.idx", 18},
        {"data.txt", "missing.idx", 18},
        {"data.txt", "three.idx", 21},
        {"data.txt", "two.idx", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " " + c.index);
        double** data = nullptr;
        char** sampleNames = nullptr;
        char** geneNames = nullptr;
        int sampleCount = 0;
        int geneCount = 0;
        int* labels = nullptr;
        int labelCount = 0;
        EXPECT_EQ(readLabelledSamples(dir.file(c.expression).c_str(), dir.file(c.index).c_str(),
                                      &data, &sampleNames, &geneNames, &sampleCount, &geneCount,
                                      &labels, &labelCount),
                  c.code);
        if (c.code == 0) {
            EXPECT_EQ(sampleCount, 2);
            EXPECT_EQ(geneCount, 2);
            // This one is an ASSERT because the next line reads labels[1].
            ASSERT_EQ(labelCount, 2);
            EXPECT_EQ(labels[1], -1);
        }
        // The release runs after failed reads too, so it has to accept pointers that are still
        // null and zero counts.
        releaseExpressionData(geneCount, sampleCount, &data, &sampleNames, &geneNames, &labels);
        EXPECT_EQ(labels, nullptr);
    }
}

}  // namespace
