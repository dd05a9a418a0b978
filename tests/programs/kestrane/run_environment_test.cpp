// Kestrane with standard streams closed, under a file-size limit, and with
// named pipes where its files go (run_environment.h).

#include "run_environment.h"

namespace {

class KestraneRunEnvironment : public run_environment::RunEnvironmentTest {
protected:
    void SetUp() override
    {
        testing_support::writeFourSampleSet(inputs_);
        use(KESTRANE_BIN, {inputs_.file("data.txt"), inputs_.file("labels.idx")});
    }
};

// A closed input used to hand descriptor 0 to the first gene table, which
// was refused: 16, and empty tables left behind.
TEST_F(KestraneRunEnvironment, AClosedStandardStreamChangesNoFile)
{
    expectClosedStreamsChangeNoFile();
}

// The model (174 bytes) is written first: the limits cut it at its start,
// inside its header, inside its body and at its last byte.  The run used to
// die of SIGXFSZ without a word.
TEST_F(KestraneRunEnvironment, AFileSizeLimitEndsTheRunWith16)
{
    expectLimitsEndWith16({0, 1, 100, 173}, 174);
}

TEST_F(KestraneRunEnvironment, APipeAmongTheOutputNamesIsRefusedAtOnce)
{
    expectPipesRefused({{"3g.model", 19}, {"3g.genes", 16}, {"3g.sort", 16}, {"Progress.txt", 0}});
}

}  // namespace
