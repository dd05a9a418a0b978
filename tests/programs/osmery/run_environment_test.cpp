// Osmery with standard streams closed, under a file-size limit, and with a
// named pipe as its ResultFile (run_environment.h).

#include "run_environment.h"

namespace {

class OsmeryRunEnvironment : public run_environment::RunEnvironmentTest {
protected:
    void SetUp() override
    {
        testing_support::writeFourSampleSet(inputs_);
        testing_support::writeFile(
            inputs_.file("m.model"),
            testing_support::readFile(std::string(TEST_DATA_DIR) + "/engine/models/worked_linear.model"));
        use(OSMERY_BIN, {inputs_.file("m.model"), inputs_.file("data.txt"), "result.txt"});
    }
};

// A closed input used to hand descriptor 0 to the ResultFile: 19.
TEST_F(OsmeryRunEnvironment, AClosedStandardStreamChangesNoFile)
{
    expectClosedStreamsChangeNoFile();
}

// The result's 22 bytes go out in one batch: a limit of 0 used to end the
// run by SIGXFSZ, one inside the line leaves the file empty.
TEST_F(OsmeryRunEnvironment, AFileSizeLimitEndsTheRunWith16)
{
    expectLimitsEndWith16({0, 1, 21}, 22);
}

TEST_F(OsmeryRunEnvironment, APipeAsTheResultFileIsRefusedAtOnce)
{
    expectPipesRefused({{"result.txt", 19}});
}

}  // namespace
