// Tolvaric with standard streams closed, under a file-size limit, and with
// named pipes where its files go (run_environment.h).

#include "run_environment.h"

namespace {

class TolvaricRunEnvironment : public run_environment::RunEnvironmentTest {
protected:
    void SetUp() override
    {
        testing_support::writeFourSampleSet(inputs_);
        use(TOLVARIC_BIN, {inputs_.file("data.txt"), inputs_.file("labels.idx"), "stats.txt"});
    }
};

// A closed input used to end the run with 19 at the first "errors.note".
TEST_F(TolvaricRunEnvironment, AClosedStandardStreamChangesNoFile)
{
    expectClosedStreamsChangeNoFile();
}

// The first case's "errors.note" is cut at its start and inside its header
// line, then its model at two places.  The run used to die of SIGXFSZ.
TEST_F(TolvaricRunEnvironment, AFileSizeLimitEndsTheRunWith16)
{
    expectLimitsEndWith16({0, 1, 100, 150}, 4096);
}

TEST_F(TolvaricRunEnvironment, APipeAmongTheOutputNamesIsRefusedAtOnce)
{
    expectPipesRefused({{"stats.txt", 19}, {"Progress.txt", 0}});
}

}  // namespace
