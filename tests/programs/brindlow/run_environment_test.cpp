// Brindlow with standard streams closed, under a file-size limit, and with
// named pipes where its files go (run_environment.h).

#include "run_environment.h"

namespace {

class BrindlowRunEnvironment : public run_environment::RunEnvironmentTest {
protected:
    void SetUp() override
    {
        testing_support::writeFourSampleSet(inputs_);
        use(BRINDLOW_BIN,
            {inputs_.file("data.txt"), inputs_.file("labels.idx"), "perms.txt", "2", "-seed", "1"});
    }
};

// A closed output used to hand descriptor 1 to the StatFile, and the
// progress bar was written into it.
TEST_F(BrindlowRunEnvironment, AClosedStandardStreamChangesNoFile)
{
    expectClosedStreamsChangeNoFile();
}

// The StatFile's seed line is cut at its start and inside it; then
// "permute.model", and last the StatFile one byte short of its 243.  At 0
// and inside the model the run used to die of SIGXFSZ without a word.
TEST_F(BrindlowRunEnvironment, AFileSizeLimitEndsTheRunWith16)
{
    expectLimitsEndWith16({0, 1, 100, 242}, 243);
}

TEST_F(BrindlowRunEnvironment, APipeAmongTheOutputNamesIsRefusedAtOnce)
{
    expectPipesRefused({{"permute.model", 19}, {"perms.txt", 19}, {"Progress.txt", 0}});
}

}  // namespace
